#include "COPFaxID.h"

#include "CKeptWrites.h"
#include "COPSealHis.h"
#include "COutbox.h"
#include "CSafeMemFile.h"
#include "ListReply.h"
#include "Packet.h"
#include "UploadReply.h"

void COPFaxID::PacketFaxID(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // A cut id would give the record another fax's id.
    if (!ListReply::HasBytes(body, 8))
        return;
    const auto recId = static_cast<int>(body.ReadUInt32());
    const auto faxId = static_cast<int>(body.ReadUInt32());
    Record_s record;
    UploadReply reply;
    reply.what = "The server's id of a fax";
    reply.recId = recId;
    reply.faxId = faxId;
    const UploadRow found = FindUploadRow(reply, record);
    if (found == UploadRow::UNREAD) {
        // Nothing is kept on a row that may not be this upload: it stays handed, and the history
        // the next log-on asks for settles it.
        qWarning("The server's id %d of fax record %d is not stored: the record cannot be read", faxId, recId);
        return;
    }
    if (found == UploadRow::NONE)
        return;
    // The server's word: the fax has its id, by which it can be cancelled and asked about; a
    // refused save is kept. Of a fax whose upload is settled already, the change says so (the flag
    // it clears is clear): kept, it is one of an upload, which the reserve file names across an
    // exit. One still being settled leaves the flag to the outbox.
    FaxRecChange given = FaxRecChange().Set(&Record_s::FaxID, faxId).ClearSubTypeBits(SUBTYPE_HANDED);
    if (!(record.SubType & COutbox::UPLOAD_FLAG))
        given.ClearSubTypeBits(COutbox::UPLOAD_FLAG);
    CKeptWrites::ChangeFaxRec(recId, given);
    if (record.SealExp.isEmpty())
        return;
    SealHis_s history;
    history.FaxID = faxId;
    history.UserBadge = record.SealExp;
    history.Kind = QStringLiteral("02");   // seals on a fax the user sends
    COPSealHis::SendSealHis(history);
}
