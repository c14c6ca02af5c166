#pragma once
// The header/footer template list request (opcode 182); the reply is
// CClientSocket::PacketGetFooters.
class COPFooter
{
public:
    // Sends the id of every public template stored locally.
    static void SendFooter();
};
