#include "COPFaxStatus.h"

#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "ListReply.h"
#include "NotStored.h"
#include "CSafeMemFile.h"
#include "Packet.h"
#include "UploadReply.h"

void COPFaxStatus::PacketFaxStatus(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    if (!ListReply::HasBytes(body, 4))
        return;
    const auto recId = static_cast<int>(body.ReadUInt32());
    Record_s record;
    UploadReply reply;
    reply.what = "The state of a fax";
    reply.recId = recId;
    const UploadRow found = FindUploadRow(reply, record);
    if (found != UploadRow::FOUND) {
        // Unread is not gone: whether the state may move cannot be told, so it is said.
        if (found == UploadRow::UNREAD)
            TellNotStored(NOTSTORED_FAX_CHANGES, NOTSTORED_PUSHED);
        return;
    }
    if (record.Status == QLatin1String("13") || record.Status == QLatin1String("14"))
        return;
    QString status;
    QString sentTime;
    // A cut state or time must not move the record or store half a time.
    if (!ListReply::HasString(body))
        return;
    body.ReadString(status);
    if (!ListReply::HasString(body))
        return;
    body.ReadString(sentTime);
    int folder = 0;
    int code = 0;
    switch (CodeToType(status)) {
    case 0:
        folder = 8;
        code = LW_NOTIFY_WAITSEND;
        break;
    case 1:
        folder = 9;
        code = LW_NOTIFY_SENDING;
        break;
    default:
        return;
    }
    RefileRecord(record, folder, status, true, FaxRecChange().Set(&Record_s::SentTime, sentTime));
    NotifyFaxEvent(code, record.RecID, record.FaxID, QString(), record, record.SendTime);
}
