#pragma once
// The server-wide settings (opcode 188): request and reply.
class Packet;

class COPGlobalCfg
{
public:
    static void SendGlobalCfg();
};
