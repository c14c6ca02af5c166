#pragma once
// The seal-use history the server keeps (opcode 166 out; the server sends no reply).
#include "Records.h"

class COPSealHis
{
public:
    static void SendSealHis(const SealHis_s& history);
};
