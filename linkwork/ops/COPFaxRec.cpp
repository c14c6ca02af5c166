/*
 * Answers a request for the local fax records. GetFaxRecInfByID reads the table and passes control
 * to one of two senders, which build the body and hand it to Answer to go out on the requesting
 * socket.
 */
#include "COPFaxRec.h"

#include "CClientSocket.h"
#include "CDBFaxRec.h"
#include "CMFaxRec.h"
#include "CPacketSocket.h"
#include "CSafeMemFile.h"
#include "Packet.h"

namespace {

constexpr uint8_t OP_FAXRECS = 140;

// Uses the socket without a test, so both senders check it before they call.
void Answer(CClientSocket* socket, CSafeMemFile& body)
{
    Packet packet(&body, CPacketSocket::PROTOCOL, OP_FAXRECS);
    socket->SendPacket(&packet, false);
}

} // namespace

void COPFaxRec::GetFaxRecInfByID(CClientSocket* socket, Packet* request)
{
    if (!socket || !request)
        return;
    std::vector<Record_s> records;
    // No row is an empty answer; a table that could not be read is a failure.
    bool read = false;
    CDBFaxRec::GetFaxRecs(records, &read);
    if (!read)
        SendGetFailed(socket, 1);
    else
        SendGetSuccess(socket, records);
}

void COPFaxRec::SendGetFailed(CClientSocket* socket, int code)
{
    if (!socket)
        return;
    CSafeMemFile body(512);
    body.WriteUInt8(static_cast<unsigned char>(code));
    Answer(socket, body);
}

void COPFaxRec::SendGetSuccess(CClientSocket* socket, const std::vector<Record_s>& records)
{
    if (!socket)
        return;
    CSafeMemFile body(512);
    // This byte tells the two answers apart: an empty table goes out as five bytes, a 0 and a
    // count of 0, a failed read as the single byte 1.
    body.WriteUInt8(0);
    body.WriteUInt32(static_cast<unsigned int>(records.size()));
    for (const Record_s& record : records)
        CMFaxRec::WriteFaxRec(body, record);
    Answer(socket, body);
}
