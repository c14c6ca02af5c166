#pragma once
// The seal-use history the server keeps (opcode 166 out; the server sends no reply).
#include "Records.h"

class COPSealHis
{
public:
    // group: the connection's group the frame goes in (0: none).
    static void SendSealHis(const SealHis_s& history, unsigned int group = 0);
};
