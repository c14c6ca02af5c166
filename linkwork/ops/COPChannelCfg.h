#pragma once
// The configuration of the server's fax lines (opcode 186): request and reply.
class Packet;

class COPChannelCfg
{
public:
    static void SendFetchChCfg();
    // Each entry changes the stored line of the same card and channel, or is added; no line is
    // deleted. Entries after a cut one are not read.
    static void HandleChCfg(Packet* packet);
};
