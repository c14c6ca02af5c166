#pragma once
// The requests that wait for the server's answer, each with the connection it went out on. The
// server answers a request only on the connection it came by, and one connection keeps the order
// of requests and answers: an answer is the oldest waiting request's of its kind, and when a
// connection ends every request asked on it (or on one before it) will never be answered. Each such
// request is then taken out and the window that asked is told (its own message, the kind as wParam,
// and as lParam what became of the request), so that it says what was or may have been done and
// can be used again. One place for every kind of request, so that no window waits for ever after
// its connection is gone.
#include "WndMessages.h"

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

    // Queues a copy of request for target, on the connection up now, and waits for its answer
    // (Wait); whether it left whole is known should that connection end first.
    static void Ask(int kind, WndHandle target, Packet* request, unsigned int lostMessage);
    // A request of kind (its opcode) went out for target on connection (ConnectionUp as it was
    // queued); lostMessage is sent to target should that connection end first. group: the frames
    // of the request (SendRequestPacket), 0 when they are not known (told as unanswered).
    static void Wait(int kind, WndHandle target, unsigned long long connection, unsigned int lostMessage,
                     unsigned int group = 0);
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
