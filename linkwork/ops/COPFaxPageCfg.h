#pragma once
// The user's page allowance (opcode 185): request and reply.
class Packet;

class COPFaxPageCfg
{
public:
    static void SendFaxPageCfg(unsigned int userId);
};
