#include "OpQueue.h"

#include "CPacketSocket.h"
#include "Linkwork.h"
#include "Packet.h"

void QueueRequest(uint8_t opcode, CSafeMemFile& body)
{
    Packet packet(&body, CPacketSocket::PROTOCOL, opcode);
    SendPacket(&packet, false);
}

void QueueRequest(uint8_t opcode)
{
    CSafeMemFile empty(512);
    QueueRequest(opcode, empty);
}
