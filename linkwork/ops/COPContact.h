#pragma once
// The public contact list request (opcode 135); the reply is CClientSocket::PacketGetContacts.
#include <string>

class COPContact
{
public:
    // Sends the synchronisation text; with no public contact stored the caller's text is emptied
    // first, so that the server sends the whole list (and so do the requests after this one).
    static void SendContactInf(std::string& sync);
};
