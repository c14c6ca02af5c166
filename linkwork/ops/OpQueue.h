#pragma once
// How every request of the library leaves: its body, written into a growable memory file, goes
// out as one packet (protocol 0xF3) queued as a copy on the connection. While the connection is
// closed the packet is dropped.
#include "CSafeMemFile.h"

#include <cstdint>

void QueueRequest(uint8_t opcode, CSafeMemFile& body);
// A request with an empty body.
void QueueRequest(uint8_t opcode);
// The same as a frame of a group of the connection (CPacketSocket::BeginGroup; 0: none).
void QueueRequest(uint8_t opcode, CSafeMemFile& body, unsigned int group);
void QueueRequest(uint8_t opcode, unsigned int group);
