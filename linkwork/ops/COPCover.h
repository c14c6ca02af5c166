#pragma once
// The cover page list request (opcode 183); the reply is CClientSocket::PacketGetCovers.
class COPCover
{
public:
    // Sends the id of every public cover page stored locally.
    static void SendCover();
};
