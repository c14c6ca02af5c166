#include "COPSTime.h"

#include "CClientSocket.h"
#include "CLinkwork.h"
#include "OpQueue.h"

namespace {

// The connection the counts are of, the requests queued on it and the answers come by it.
uint64_t g_connection = 0;
uint64_t g_asked = 0;
uint64_t g_answered = 0;

// Counts start again with every connection.
uint64_t Current()
{
    const uint64_t up = CLinkwork::Connection().ConnectionUp();
    if (up != g_connection) {
        g_connection = up;
        g_asked = 0;
        g_answered = 0;
    }
    return up;
}

} // namespace

uint64_t COPSTime::SendReqTime()
{
    const bool up = Current() != 0;
    QueueRequest(165);
    return up ? ++g_asked : 0;
}

void COPSTime::Queued()
{
    if (Current() != 0)
        ++g_asked;
}

uint64_t COPSTime::AnswerCame()
{
    return Current() != 0 ? ++g_answered : 0;
}
