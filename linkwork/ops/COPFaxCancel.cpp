#include "COPFaxCancel.h"

#include "CDBFaxRec.h"
#include "CSafeMemFile.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "ListReply.h"
#include "NotStored.h"
#include "Packet.h"

void COPFaxCancel::SendUserCancel(int faxId)
{
    CSafeMemFile body(512);
    body.WriteUInt32(static_cast<unsigned int>(faxId));
    QueueRequest(156, body);
}

void COPFaxCancel::HandleUserCancel(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // A cut id could name another fax and cancel it.
    if (!ListReply::HasBytes(body, 4))
        return;
    const auto faxId = static_cast<int>(body.ReadUInt32());
    Record_s record;
    // Found where the server's earlier answers put it, also while the database refuses them. A
    // fax that could not be looked for may be there: the cancel is told, not dropped unseen.
    bool sending = true;
    bool waiting = true;
    if (!CDBFaxRec::GetFaxRecByFaxFolderID(record, 9, faxId, &sending)
        && !CDBFaxRec::GetFaxRecByFaxFolderID(record, 8, faxId, &waiting)) {
        if (!sending || !waiting)
            TellNotStored(NOTSTORED_FAX_CHANGES, NOTSTORED_PUSHED);
        return;
    }
    // The read flag stays as the user left it.
    RefileRecord(record, 20, QStringLiteral("04"), false);
}
