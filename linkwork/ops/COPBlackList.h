#pragma once
// A number the user blocks, reported to the server (opcode 150; the server answers with the
// block list, 151). Nothing is stored locally.
#include "Records.h"

class COPBlackList
{
public:
    static void SendBlack(const BlackInf_s& black);
};
