#pragma once
#include <cstdint>

// The server time request (opcode 165); the reply is handled by the connection. The server answers
// the requests of one connection in order, so the answer to one comes after the answers to every
// request sent before it: the requests and answers of the connection up are counted.
class COPSTime
{
public:
    // Which request of the connection up this is (1 for the first), 0 while none is up.
    static uint64_t SendReqTime();
    // A time request queued with another request (the one that marks the end of a request without
    // an answer of its own) is counted all the same: its answer comes too.
    static void Queued();
    // An answer came: which one of the connection it came on (1 for the first), 0 while none is up.
    static uint64_t AnswerCame();
};
