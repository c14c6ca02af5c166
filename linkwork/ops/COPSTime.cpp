#include "COPSTime.h"

#include "OpQueue.h"

void COPSTime::SendReqTime()
{
    QueueRequest(165);
}
