/*
 * Requests leave by two routes: those without a group pass through AskFor into the list of waiting
 * requests, while those given a group go straight to the connection's SendPacket.
 */
#include "OpQueue.h"

#include "CClientSocket.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "CWaitingReplies.h"
#include "CPacketSocket.h"
#include "Linkwork.h"
#include "Packet.h"

void AskFor(uint8_t opcode, CSafeMemFile& body, WndHandle target, unsigned int lostMessage)
{
    Packet packet(&body, CPacketSocket::PROTOCOL, opcode);
    // Dropped while the connection is closed: then no answer comes.
    if (CLinkwork::Connection().GetState() != CPacketSocket::STATE_CLOSED)
        COPFaxFile::AnswerAwaited(opcode);
    CWaitingReplies::Ask(&packet, target, lostMessage);
}

void QueueRequest(uint8_t opcode, CSafeMemFile& body)
{
    // Zero for both window and message names no window to be told of a loss.
    AskFor(opcode, body, 0, 0);
}

void QueueRequest(uint8_t opcode)
{
    CSafeMemFile empty(512);
    QueueRequest(opcode, empty);
}

// Even group 0 bypasses AskFor here, so neither COPFaxFile nor CWaitingReplies is told of the
// request.
void QueueRequest(uint8_t opcode, CSafeMemFile& body, unsigned int group)
{
    Packet packet(&body, CPacketSocket::PROTOCOL, opcode);
    CLinkwork::Connection().SendPacket(&packet, false, group);
}

void QueueRequest(uint8_t opcode, unsigned int group)
{
    CSafeMemFile empty(512);
    QueueRequest(opcode, empty, group);
}

void QueueText(uint8_t opcode, const std::string& text)
{
    CSafeMemFile body(512);
    body.WriteString(text.c_str());
    QueueRequest(opcode, body);
}
