#include "COPFaxPageCfg.h"

#include "OpQueue.h"

void COPFaxPageCfg::SendFaxPageCfg(unsigned int userId)
{
    CSafeMemFile body(512);
    body.WriteUInt32(userId);
    QueueRequest(185, body);
}
