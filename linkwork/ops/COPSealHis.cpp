/*
 * Writes a seal-use record into a memory body through CMSealHis and queues it as opcode 166, with
 * or without a group.
 */
#include "COPSealHis.h"

#include "CMSealHis.h"
#include "OpQueue.h"

void COPSealHis::SendSealHis(const SealHis_s& history)
{
    CSafeMemFile body(512);
    CMSealHis::WriteSealHis(body, history);
    QueueRequest(166, body);
}

void COPSealHis::SendDecisionSealHis(const SealHis_s& history, unsigned int group)
{
    CSafeMemFile body(512);
    CMSealHis::WriteSealHis(body, history);
    QueueRequest(166, body, group);
}
