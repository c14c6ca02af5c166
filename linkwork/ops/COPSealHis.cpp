#include "COPSealHis.h"

#include "CMSealHis.h"
#include "OpQueue.h"

void COPSealHis::SendSealHis(const SealHis_s& history)
{
    CSafeMemFile body(512);
    CMSealHis::WriteSealHis(body, history);
    QueueRequest(166, body);
}
