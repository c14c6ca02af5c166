#pragma once
// How every request of the library leaves: its body, written into a growable memory file, goes
// out as one packet (protocol 0xF3) queued as a copy on the connection. While the connection is
// closed the packet is dropped.
#include "CSafeMemFile.h"
#include "WndMessages.h"

#include <cstdint>
#include <string>
#include <vector>

// A request the server answers, or that is to be done on the server, goes into the one list of
// waiting requests (CWaitingReplies), which says what its loss means.
void QueueRequest(uint8_t opcode, CSafeMemFile& body);
// The same for a window that waits for its answer: target is sent lostMessage should it be lost.
void AskFor(uint8_t opcode, CSafeMemFile& body, WndHandle target, unsigned int lostMessage);
// A request with an empty body.
void QueueRequest(uint8_t opcode);
// A request whose body is one string (uint16 byte count and the multibyte bytes).
void QueueText(uint8_t opcode, const std::string& text);

// A request whose body is uint32 n and the n keys of the rows, as uint32.
template <typename R>
void QueueKeys(uint8_t opcode, const std::vector<R>& rows, int R::*key)
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(rows.size()));
    for (const R& row : rows)
        body.WriteUInt32(static_cast<unsigned int>(row.*key));
    QueueRequest(opcode, body);
}
// The same as a frame of a group of the connection (CPacketSocket::BeginGroup; 0: none).
void QueueRequest(uint8_t opcode, CSafeMemFile& body, unsigned int group);
void QueueRequest(uint8_t opcode, unsigned int group);
