#include "COPGlobalCfg.h"

#include "OpQueue.h"

void COPGlobalCfg::SendGlobalCfg()
{
    QueueRequest(188);
}
