/*
 * Serialises one blocked number into a request body and queues it.
 */
#include "COPBlackList.h"

#include "CMBlackList.h"
#include "OpQueue.h"

void COPBlackList::SendBlack(const BlackInf_s& black)
{
    CSafeMemFile body(512);
    CMBlackList::WriteBlackList(body, black);
    QueueRequest(150, body);
}
