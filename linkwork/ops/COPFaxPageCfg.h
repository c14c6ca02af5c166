#pragma once
// The user's page allowance (opcode 185): request and reply.
class Packet;

class COPFaxPageCfg
{
public:
    static void SendFaxPageCfg(unsigned int userId);
    // Stores the allowance of the user the reply names (changing the stored row, or added).
    static void HandleFaxPageCfg(Packet* packet);
};
