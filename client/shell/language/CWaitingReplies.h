#pragma once
// The requests that wait for the server's answer, each with the connection it went out on. The
// server answers a request only on the connection it came by, and one connection keeps the order
// of requests and answers: an answer is the oldest waiting request's of its kind, and when a
// connection ends every request asked on it (or on one before it) will never be answered. Each such
// request is then taken out and the window that asked is told (its own message, the kind as wParam),
// so that it says what was not done and can be used again. One place for every kind of request, so
// that no window waits for ever after its connection is gone.
#include "WndMessages.h"

class CWaitingReplies {
public:
    // A request of kind (its opcode) went out for target on connection (ConnectionUp as it was
    // queued); lostMessage is sent to target should that connection end first.
    static void Wait(int kind, WndHandle target, unsigned long long connection, unsigned int lostMessage);
    // An answer of kind came: the oldest request of that kind is answered and taken out; the window
    // that asked (possibly closed since), or 0 when none of that kind waits.
    static WndHandle TakeAnswered(int kind);
    // Whether target waits for an answer of kind.
    static bool IsWaiting(int kind, WndHandle target);
    // The connection of that number ended: the requests asked on it or before it are taken out,
    // then each one's window is told. Requests asked on a later connection (the end may be told
    // while a newer one is up) wait on.
    static void ConnectionLost(unsigned long long connection);
};
