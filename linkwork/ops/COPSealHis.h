#pragma once
// The seal-use history the server keeps (opcode 166 out; the server sends no reply).
#include "Records.h"

class COPSealHis
{
public:
    // A seal used on a fax: it waits in the request list like every request, and is asked again
    // should its connection end before the server was seen to take it.
    static void SendSealHis(const SealHis_s& history);
    // A seal of an approval's decision: it goes with the decision, in the decision's group (0:
    // none), whose fate the approval window follows and tells.
    static void SendDecisionSealHis(const SealHis_s& history, unsigned int group);
};
