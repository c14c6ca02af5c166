#pragma once
// The request for the users of the organisation (opcode 136); the reply is
// CClientSocket::PacketGetUsers.
#include <string>

class COPUser
{
public:
    // Sends the synchronisation text; with fewer than two local users (only the logged-on one)
    // the caller's text is emptied first, so that the server sends every user.
    static void SendGetUsr(std::string& sync);
};
