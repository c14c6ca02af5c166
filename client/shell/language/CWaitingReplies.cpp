#include "CWaitingReplies.h"

#include "Linkwork.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct WaitingRequest {
    int kind;
    WndHandle target;
    unsigned long long connection;
    unsigned int lostMessage;
    unsigned int group;
};

// Oldest first.
std::deque<WaitingRequest>& Waiting()
{
    static std::deque<WaitingRequest> requests;
    return requests;
}

} // namespace

void CWaitingReplies::Ask(int kind, WndHandle target, Packet* request, unsigned int lostMessage)
{
    // The connection up, even while the last messages of one that ended are handled: its end is
    // the one that loses this request.
    const unsigned long long connection = ConnectionUp();
    Wait(kind, target, connection, lostMessage, SendRequestPacket(request));
}

void CWaitingReplies::Wait(int kind, WndHandle target, unsigned long long connection, unsigned int lostMessage,
                           unsigned int group)
{
    Waiting().push_back({kind, target, connection, lostMessage, group});
}

WndHandle CWaitingReplies::TakeAnswered(int kind)
{
    std::deque<WaitingRequest>& waiting = Waiting();
    const auto found = std::find_if(waiting.begin(), waiting.end(), [kind](const WaitingRequest& w) { return w.kind == kind; });
    if (found == waiting.end())
        return 0;
    const WndHandle target = found->target;
    if (found->group)
        TakeGroupFate(found->group);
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
    // The connection's end has settled every frame asked on it: written whole, or dropped. Only a
    // request none of which left is known not to have been done. A window closed since has a
    // stale handle, which takes no message.
    for (const WaitingRequest& request : lost) {
        const bool dropped = request.group && TakeGroupFate(request.group) == LW_GROUP_DROPPED;
        SendMessage(request.target, request.lostMessage, WParam(request.kind), dropped ? REQUEST_NOT_SENT : REQUEST_UNANSWERED);
    }
}
