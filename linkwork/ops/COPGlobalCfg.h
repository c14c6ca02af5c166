#pragma once
// The server-wide settings (opcode 188): request and reply.
class Packet;

class COPGlobalCfg
{
public:
    static void SendGlobalCfg();
    // Stores the three flags (a flag the reply leaves out counts as: HideCC off, the other two on).
    static void ReceiveGlobalCfg(Packet* packet);
};
