#pragma once
// The seal list request (opcode 137); the reply is CClientSocket::PacketGetBadges.
class COPBadge
{
public:
    // Sends the id of every seal stored locally.
    static void SendBadge();
};
