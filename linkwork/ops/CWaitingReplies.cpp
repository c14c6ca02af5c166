#include "CWaitingReplies.h"

#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CKeptRequests.h"
#include "CLinkwork.h"
#include "COPDBSync.h"
#include "COPSTime.h"
#include "CServer.h"
#include "Linkwork.h"
#include "Packet.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t OP_TIME = 165;
constexpr uint8_t OP_DBSYNC = 139;

using Rule = CWaitingReplies::Rule;
constexpr CWaitingReplies::Loss ASK_AGAIN = CWaitingReplies::ASK_AGAIN;
constexpr CWaitingReplies::Loss SYNC_AGAIN = CWaitingReplies::SYNC_AGAIN;
constexpr CWaitingReplies::Loss TELL = CWaitingReplies::TELL;

// What the loss of each request means. Asked again: what the log-on asks for, the lists of the
// synchronisation, changes already written here that the server is to make too (a subject, a
// final delete, a blocked number), which would otherwise part the two for good, and the fetches of
// what arrived (the new faxes, the hall's), which bring what did not come and never a fax twice,
// and the record of a seal used on a fax, which the server's history would otherwise lack for
// good (one sent with an approval's decision goes in the decision's group, whose fate the approval
// window tells).
// Told: what may have been done on the server while nothing here shows it (a cancel, the hall's
// faxes taken, a fetch by transaction id whose faxes may have come in part), so that the user can
// look and give it again. A change the server never answers is ended by the time request behind
// it: without one it would go out again after every later end of its connection, until the user
// asked something else.
constexpr Rule kRules[] = {
    {129, 130, TELL, false},        // log-on of the log-on window
    {133, 133, TELL, false},        // user information
    {134, 134, TELL, false},        // password change
    {135, 135, SYNC_AGAIN, true},   // public contacts
    {136, 136, SYNC_AGAIN, true},   // users
    {137, 137, SYNC_AGAIN, true},   // seals
    {139, 139, SYNC_AGAIN, true},   // the synchronisation's marker
    {141, OP_TIME, ASK_AGAIN, false}, // the faxes that arrived
    {150, OP_TIME, ASK_AGAIN, false, true}, // a blocked number
    {156, OP_TIME, TELL, false},    // cancel a fax
    {157, OP_TIME, TELL, false},    // the history
    {160, 160, ASK_AGAIN, true},    // the advertisement list
    {161, 0, ASK_AGAIN, false},     // one advertisement
    {162, 162, TELL, false},        // registration
    {163, OP_TIME, ASK_AGAIN, false, true}, // final delete
    {165, 165, ASK_AGAIN, true},    // the server's time
    {166, OP_TIME, ASK_AGAIN, false}, // a seal used on a fax, for the server's history of it
    {167, OP_TIME, TELL, false},    // cut faxes from the hall
    {168, OP_TIME, TELL, false},    // copy faxes from the hall
    {169, OP_TIME, ASK_AGAIN, false}, // the hall's new faxes
    {171, OP_TIME, ASK_AGAIN, false, true}, // a subject
    {175, 175, TELL, false},        // may the fax be approved
    {182, 182, SYNC_AGAIN, true},   // templates
    {183, 183, SYNC_AGAIN, true},   // cover pages
    {185, 185, ASK_AGAIN, true},    // page settings
    {186, 186, ASK_AGAIN, true},    // channel settings
    {187, OP_TIME, TELL, false},    // faxes by transaction id
    {188, 188, SYNC_AGAIN, true},   // global settings
    {189, 189, SYNC_AGAIN, true},   // channel states
    {190, 190, SYNC_AGAIN, true},   // properties
    {191, OP_TIME, TELL, false},    // a fax's result by transaction id
};

struct WaitingRequest {
    const Rule* rule;
    WndHandle target;
    unsigned int lostMessage;
    unsigned long long connection;
    unsigned int group;
    // What is asked again: the body, for the user who asked.
    std::vector<char> body;
    int user;
};

// Oldest first.
std::deque<WaitingRequest>& Waiting()
{
    static std::deque<WaitingRequest> requests;
    return requests;
}

// Lost, to be asked again after the next accepted log-on, oldest first.
std::vector<WaitingRequest>& AskAgain()
{
    static std::vector<WaitingRequest> requests;
    return requests;
}

// The user's file of kept requests read this session (empty: none read, nothing written), what of it
// is not the logged-on user's to ask (another user's requests, lines this build cannot read),
// written back as it was, and the file's content as last read or written.
QString g_keptPath;
CKeptRequests::Contents g_keptOthers;
QByteArray g_keptWritten;

// A part of a synchronisation was lost since the last one was asked.
bool g_syncLost = false;
// The connection the last lost synchronisation was asked again on.
unsigned long long g_syncAgainOn = 0;

// Whether requests hold the same request of the same user.
template <class Requests>
bool IsKnown(const Requests& requests, const WaitingRequest& request)
{
    return std::any_of(requests.begin(), requests.end(), [&request](const WaitingRequest& kept) {
        return kept.rule == request.rule && kept.body == request.body && kept.user == request.user;
    });
}

// posted: told once the asker's own step is over (the request was lost as it was asked, and the
// asker would take the news for that of an earlier request).
void Lose(WaitingRequest request, LParam fate, bool posted = false)
{
    switch (request.rule->loss) {
    case SYNC_AGAIN:
        g_syncLost = true;
        return;
    case ASK_AGAIN: {
        // Once, however often it was lost.
        if (!IsKnown(AskAgain(), request))
            AskAgain().push_back(std::move(request));
        return;
    }
    case TELL: {
        // A window closed since has a stale handle, which takes no message.
        const WndHandle target = request.target ? request.target : CLinkwork::MainWnd();
        const unsigned int message = request.target ? request.lostMessage : WM_LW_REQUESTLOST;
        if (posted)
            PostMessage(target, message, WParam(request.rule->kind), fate);
        else
            SendMessage(target, message, WParam(request.rule->kind), fate);
        return;
    }
    }
}

// Makes the file of kept requests name what the list holds of the changes kept across runs, those
// lost first; a refused write is said in the log and tried again at the next change.
void KeepChanges()
{
    if (g_keptPath.isEmpty())
        return;
    CKeptRequests::Contents contents = g_keptOthers;
    const auto add = [&contents](const WaitingRequest& request) {
        if (request.rule->keptAcrossRuns)
            contents.requests.push_back({request.user, request.rule->kind, request.body});
    };
    std::for_each(AskAgain().begin(), AskAgain().end(), add);
    std::for_each(Waiting().begin(), Waiting().end(), add);
    const QByteArray bytes = CKeptRequests::Encode(contents);
    if (bytes == g_keptWritten)
        return;
    QString reason;
    if (!CKeptRequests::Write(g_keptPath, contents, reason)) {
        qWarning("The kept requests cannot be written to %s: %s; tried again at the next change",
                 qUtf8Printable(g_keptPath), qUtf8Printable(reason));
        return;
    }
    g_keptWritten = bytes;
}

// At the first accepted log-on of a session: the changes an earlier run kept for this user are to
// be asked again. A file that cannot be read is left as it is, and none is written this session.
void TakeKeptChanges()
{
    const QString database = CClientDBManager::m_strDBPath;
    if (database.isEmpty())
        return;
    const QString path = CKeptRequests::PathFor(database);
    if (path == g_keptPath)
        return;
    CKeptRequests::Contents contents;
    QString reason;
    if (!CKeptRequests::Read(path, contents, reason)) {
        qWarning("The kept requests in %s cannot be read: %s; the file is left as it is", qUtf8Printable(path),
                 qUtf8Printable(reason));
        return;
    }
    g_keptPath = path;
    g_keptWritten = CKeptRequests::Encode(contents);
    g_keptOthers = CKeptRequests::Contents();
    g_keptOthers.otherLines = contents.otherLines;
    const int user = CServer::GetUserInfo().SUserID;
    for (CKeptRequests::Request& kept : contents.requests) {
        const Rule* rule = CWaitingReplies::RuleOf(kept.kind);
        if (kept.user != user || !rule || !rule->keptAcrossRuns) {
            g_keptOthers.requests.push_back(std::move(kept));
            continue;
        }
        WaitingRequest request{rule, 0, 0, 0, 0, std::move(kept.body), kept.user};
        if (!IsKnown(Waiting(), request) && !IsKnown(AskAgain(), request))
            AskAgain().push_back(std::move(request));
    }
}

// Queues a request with its body, as a group of its own, so that its fate tells whether any of
// it left.
void Queue(WaitingRequest request)
{
    CClientSocket& socket = CLinkwork::Connection();
    // The connection up, even while the last messages of one that ended are handled: its end is
    // the one that loses this request.
    request.connection = socket.ConnectionUp();
    if (socket.GetState() == CPacketSocket::STATE_CLOSED) {
        // Nothing leaves while no connection is being made.
        Lose(std::move(request), CWaitingReplies::REQUEST_NOT_SENT, true);
        return;
    }
    request.group = socket.BeginGroup();
    Packet packet(request.rule->kind, static_cast<uint32_t>(request.body.size()), CPacketSocket::PROTOCOL, true);
    if (!request.body.empty())
        std::memcpy(packet.pBuffer, request.body.data(), request.body.size());
    socket.SendPacket(&packet, false, request.group);
    // A request without a single answer of its own is followed by a time request: the server
    // answers in order, so that answer comes after everything the request brings.
    if (request.rule->answer == OP_TIME && request.rule->kind != OP_TIME) {
        Packet time(OP_TIME, 0, CPacketSocket::PROTOCOL, true);
        socket.SendPacket(&time, false, request.group);
        COPSTime::Queued();
    }
    Waiting().push_back(std::move(request));
}

} // namespace

const CWaitingReplies::Rule* CWaitingReplies::RuleOf(int kind)
{
    const auto found = std::find_if(std::begin(kRules), std::end(kRules), [kind](const Rule& rule) { return rule.kind == kind; });
    return found == std::end(kRules) ? nullptr : found;
}

void CWaitingReplies::Ask(Packet* request, WndHandle target, unsigned int lostMessage)
{
    if (!request)
        return;
    const Rule* rule = RuleOf(request->opcode);
    if (!rule) {
        CLinkwork::Connection().SendPacket(request, false);
        return;
    }
    WaitingRequest waiting{rule, target, lostMessage, 0, 0, {}, CServer::GetUserInfo().SUserID};
    if (request->size)
        waiting.body.assign(request->pBuffer, request->pBuffer + request->size);
    Queue(std::move(waiting));
    KeepChanges();
}

WndHandle CWaitingReplies::TakeAnswered(int answer)
{
    std::deque<WaitingRequest>& waiting = Waiting();
    if (answer == 0)
        return 0;
    const auto found = std::find_if(waiting.begin(), waiting.end(), [answer](const WaitingRequest& w) { return w.rule->answer == answer; });
    if (found == waiting.end())
        return 0;
    const WndHandle target = found->target;
    // The server handled the requests before it in the order they came: those without an answer
    // of their own were handled too, and so were the lists of a synchronisation its closing answer
    // (139) ends.
    const bool closesSync = found->rule->kind == OP_DBSYNC;
    const auto handledBefore = [closesSync](const WaitingRequest& w) {
        return w.rule->answer == 0 || (closesSync && w.rule->loss == SYNC_AGAIN);
    };
    CClientSocket& socket = CLinkwork::Connection();
    std::deque<WaitingRequest> stay;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it == found || (it < found && handledBefore(*it)))
            socket.TakeGroupFate(it->group);
        else
            stay.push_back(std::move(*it));
    }
    waiting.swap(stay);
    KeepChanges();
    return target;
}

bool CWaitingReplies::IsWaiting(int kind, WndHandle target)
{
    const std::deque<WaitingRequest>& waiting = Waiting();
    return std::any_of(waiting.begin(), waiting.end(),
                       [kind, target](const WaitingRequest& w) { return w.rule->kind == kind && w.target == target; });
}

void CWaitingReplies::ConnectionLost(unsigned long long connection)
{
    // Connections are numbered in the order they were made. Taken out first: a window told may
    // ask again (on the connection up now) before the others are told.
    std::deque<WaitingRequest>& waiting = Waiting();
    const auto stays = std::stable_partition(waiting.begin(), waiting.end(),
                                             [connection](const WaitingRequest& w) { return w.connection > connection; });
    std::vector<WaitingRequest> lost(std::make_move_iterator(stays), std::make_move_iterator(waiting.end()));
    waiting.erase(stays, waiting.end());
    // The connection's end has settled every frame asked on it: written whole, or dropped. Only a
    // request none of which left is known not to have been done.
    CClientSocket& socket = CLinkwork::Connection();
    for (WaitingRequest& request : lost) {
        const bool dropped = socket.TakeGroupFate(request.group) == CPacketSocket::GROUP_DROPPED;
        Lose(std::move(request), dropped ? REQUEST_NOT_SENT : REQUEST_UNANSWERED);
    }
    KeepChanges();
}

void CWaitingReplies::SyncAsked()
{
    g_syncLost = false;
}

bool CWaitingReplies::SyncAskedAgainWaits()
{
    const unsigned long long connection = CLinkwork::Connection().ConnectionUp();
    const std::deque<WaitingRequest>& waiting = Waiting();
    return g_syncAgainOn == connection && std::any_of(waiting.begin(), waiting.end(), [connection](const WaitingRequest& w) {
        return w.rule->kind == OP_DBSYNC && w.connection == connection;
    });
}

void CWaitingReplies::LogOnAccepted(bool ownLogOn)
{
    TakeKeptChanges();
    std::vector<WaitingRequest> again = std::exchange(AskAgain(), {});
    // The user's own log-on asks for a whole synchronisation itself.
    if (std::exchange(g_syncLost, false) && !ownLogOn) {
        std::string sync = DBSyncMarker();
        COPDBSync::SendDBSync(sync);
        g_syncAgainOn = CLinkwork::Connection().ConnectionUp();
    }
    const int user = CServer::GetUserInfo().SUserID;
    for (WaitingRequest& request : again) {
        // Another user's requests are not this one's to make.
        if (request.user != user || (ownLogOn && request.rule->partOfLogOn))
            continue;
        Queue(std::move(request));
    }
    KeepChanges();
}

void CWaitingReplies::Forget()
{
    Waiting().clear();
    AskAgain().clear();
    g_syncLost = false;
    g_syncAgainOn = 0;
    g_keptPath.clear();
    g_keptOthers = CKeptRequests::Contents();
    g_keptWritten.clear();
}
