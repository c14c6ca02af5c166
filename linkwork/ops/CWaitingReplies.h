#pragma once
// Every request the client sends the server, from the moment it is queued until it is answered or
// its connection ends. The server answers a request only on the connection it came by, and one
// connection keeps the order of requests and answers: an answer is that of the oldest waiting
// request it answers, and when a connection ends every request asked on it (or on one before it)
// will never be answered. What the loss of each kind of request means is written in one table
// (RuleOf): asked again once the server accepts the next log-on, where asking twice does no harm
// and what the user wanted is plain; otherwise the window that asked (or the main window, for a
// request no window waits for) is told whether the request was dropped before any of it left
// (nothing was done) or left unanswered (the server may have carried it out). The changes made here
// that the server is to make too outlive the run: the file of kept requests names them until the
// server has been seen to make them.
#include "WndMessages.h"

#include <cstdint>

class Packet;

class CWaitingReplies {
public:
    // What became of a request lost with its connection (lParam of its lost message).
    enum : LParam {
        // Dropped before any of it left: the server never saw it, nothing was done.
        REQUEST_NOT_SENT = 0,
        // It left (or may have) and no answer came: the server may have carried it out.
        REQUEST_UNANSWERED = 1,
    };

    // What the loss of a request means.
    enum Loss : int {
        // Asked again once the server accepts the next log-on of the same user (a log-on of the
        // user's own asks for these itself where it asks for the same).
        ASK_AGAIN,
        // A part of the synchronisation: the whole synchronisation is asked again, once, after the
        // next accepted log-on.
        SYNC_AGAIN,
        // The window that asked (the main window when none did) is told, with REQUEST_NOT_SENT or
        // REQUEST_UNANSWERED.
        TELL,
    };
    struct Rule {
        uint8_t kind;     // the request's opcode
        // The opcode of its answer, or the time request (165) sent right behind it when the
        // request has no single answer of its own; 0: none, the request counts as handled once
        // the answer to a request queued after it on its connection came.
        uint8_t answer;
        Loss loss;
        // The user's own log-on asks for it anyway: not asked again after one.
        bool partOfLogOn;
        // A change already made here: while the server has not been seen to make it, it is named
        // in the user's file of kept requests (CKeptRequests), and asked again after the next
        // accepted log-on of a later run too.
        bool keptAcrossRuns = false;
    };
    // The rule of a request kind; null for what is no request (a keep-alive, a reply of the
    // client's, the frames of an upload, whose fate the outbox follows).
    static const Rule* RuleOf(int kind);

    // Queues a copy of request, which waits for its answer on the connection up now (or the next
    // one, while a connection is being made); target (0: none) is sent lostMessage should the
    // request be lost. A request of a kind without a rule is queued as it is.
    static void Ask(Packet* request, WndHandle target = 0, unsigned int lostMessage = 0);
    // A packet of that opcode came: the oldest request it answers is answered and taken out (and
    // the requests without an answer of their own asked before it with it); the window that
    // asked (possibly closed since), or 0 when none did or none of that kind waits.
    static WndHandle TakeAnswered(int answer);
    // Whether target waits for an answer to a request of kind.
    static bool IsWaiting(int kind, WndHandle target);
    // The connection of that number ended: the requests asked on it or before it are taken out
    // and each is lost by its rule. Requests asked on a later connection (the end may be told
    // while a newer one is up) wait on.
    static void ConnectionLost(unsigned long long connection);
    // A synchronisation is being asked: one lost before it is asked with it.
    static void SyncAsked();
    // Whether a synchronisation lost with an earlier connection was asked again on the connection
    // up now, and one asked on it still waits for its closing answer.
    static bool SyncAskedAgainWaits();
    // The server accepted a log-on of the user logged on now: what was lost is asked again, and
    // at the first of a session what the user's file of kept requests names for him.
    // ownLogOn: the user's own log-on, which asks for the synchronisation and the log-on's
    // requests itself; else the log-on a connect sent again.
    static void LogOnAccepted(bool ownLogOn);
    // The session ends: nothing lost is asked again, nothing waits; the changes kept across runs
    // stay named in the user's file for his next log-on.
    static void Forget();
};
