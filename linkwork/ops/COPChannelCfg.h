#pragma once
// The configuration of the server's fax lines (opcode 186): request and reply.
class Packet;

class COPChannelCfg
{
public:
    static void SendFetchChCfg();
};
