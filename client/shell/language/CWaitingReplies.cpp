#include "CWaitingReplies.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct WaitingRequest {
    int kind;
    WndHandle target;
    unsigned long long connection;
    unsigned int lostMessage;
};

// Oldest first.
std::deque<WaitingRequest>& Waiting()
{
    static std::deque<WaitingRequest> requests;
    return requests;
}

} // namespace

void CWaitingReplies::Wait(int kind, WndHandle target, unsigned long long connection, unsigned int lostMessage)
{
    Waiting().push_back({kind, target, connection, lostMessage});
}

WndHandle CWaitingReplies::TakeAnswered(int kind)
{
    std::deque<WaitingRequest>& waiting = Waiting();
    const auto found = std::find_if(waiting.begin(), waiting.end(), [kind](const WaitingRequest& w) { return w.kind == kind; });
    if (found == waiting.end())
        return 0;
    const WndHandle target = found->target;
    waiting.erase(found);
    return target;
}

bool CWaitingReplies::IsWaiting(int kind, WndHandle target)
{
    const std::deque<WaitingRequest>& waiting = Waiting();
    return std::any_of(waiting.begin(), waiting.end(),
                       [kind, target](const WaitingRequest& w) { return w.kind == kind && w.target == target; });
}

void CWaitingReplies::ConnectionLost(unsigned long long connection)
{
    // Connections are numbered in the order they were made. Taken out first: a window told may
    // ask again (on the connection up now) before the others are told.
    std::deque<WaitingRequest>& waiting = Waiting();
    const auto stays = std::stable_partition(waiting.begin(), waiting.end(),
                                             [connection](const WaitingRequest& w) { return w.connection > connection; });
    const std::vector<WaitingRequest> lost(stays, waiting.end());
    waiting.erase(stays, waiting.end());
    // A window closed since has a stale handle, which takes no message.
    for (const WaitingRequest& request : lost)
        SendMessage(request.target, request.lostMessage, WParam(request.kind), 0);
}
