#include "COPFaxStatus.h"

#include "CDBFaxRec.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COutbox.h"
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
    const bool finished = record.Status == QLatin1String("13") || record.Status == QLatin1String("14");
    // A finished record is not moved back; one without the time its sending began takes it below.
    if (finished && !record.SentTime.isEmpty())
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
    // Of a fax whose upload is settled already, the change says so (the flag it clears is clear):
    // kept, it is one of an upload, which the reserve file names across an exit. One still being
    // settled leaves the flag to the outbox.
    FaxRecChange began = FaxRecChange().Set(&Record_s::SentTime, sentTime);
    if (!(record.SubType & COutbox::UPLOAD_FLAG))
        began.ClearSubTypeBits(COutbox::UPLOAD_FLAG);
    if (finished) {
        // Filed as failed when the program ended in its upload (the server's id unknown), or ended
        // before this report came: it stays where it is, and shows when its sending began.
        if (sentTime.isEmpty())
            return;
        const Record_s was = record;
        if (CKeptWrites::ChangeFaxRec(record.RecID, began) == CDBFaxRec::CHANGE_NO_RECORD)
            return;
        began.ApplyTo(record);
        CLinkwork::ListRemoveRec(was);
        CLinkwork::InsertRec(record);
        return;
    }
    RefileRecord(record, folder, status, true, began);
    NotifyFaxEvent(code, record.RecID, record.FaxID, QString(), record, record.SendTime);
}
