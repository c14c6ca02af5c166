#include "COPChannelCfg.h"

#include "OpQueue.h"

void COPChannelCfg::SendFetchChCfg()
{
    QueueRequest(186);
}
