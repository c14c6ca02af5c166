#include "COPEndSend.h"

#include "CDBFaxRec.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "CMFaxRec.h"
#include "COutbox.h"
#include "CommonFiles.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "Linkwork.h"
#include "Packet.h"
#include "TagCodec.h"
#include "UploadReply.h"

#include <QStringList>

namespace {

QString Remaining(const QStringList& numbers, const QStringList& removed)
{
    QStringList left;
    SubtractStrings(left, numbers, removed);
    return JoinWithBar(left);
}

} // namespace

void COPEndSend::PacketSendEnd(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // A cut record would pass for one without numbers.
    if (!TagCodec::Fits(body))
        return;
    Record_s server;
    CMFaxRec::ReadFaxRec(body, server);
    Record_s local;
    // The server has ended this fax, so its upload arrived: neither the record nor a copy of it may
    // go to the server again, whenever the outbox settles the upload. Its id and the time it was
    // sent are the fax's own from now on, also where no 144 came before (the program ended in
    // between), and one fax shows its time in the same column whichever way its end came.
    FaxRecChange uploaded = FaxRecChange().ClearSubTypeBits(COutbox::UPLOAD_FLAG | SUBTYPE_HANDED);
    if (server.FaxID != 0)
        uploaded.Set(&Record_s::FaxID, server.FaxID);
    if (!server.SendTime.isEmpty())
        uploaded.Set(&Record_s::SendTime, server.SendTime);
    // The end names the fax by the upload's RecID and the server's id, and by the uploaded file's
    // name when it echoes it.
    UploadReply reply;
    reply.what = "The end of sending";
    reply.recId = server.RecID;
    reply.faxId = server.FaxID;
    if (!server.StorePath.isEmpty())
        reply.uploadedName = GetFileName(server.StorePath);
    const UploadRow found = FindUploadRow(reply, local);
    if (found != UploadRow::FOUND) {
        // An end for a fax this client did not upload has nothing to split: a failure copy made
        // from an empty record would be a fax without numbers, subject or file, and the fax of
        // this database the RecID names would be shown sent with a foreign id. Nothing is kept on
        // a row that cannot be read now, which may not be this upload: one that is stays handed,
        // and the history the next log-on asks for brings its end.
        if (found == UploadRow::UNREAD)
            qWarning("The end of fax %d (record %d) is not filed: the record cannot be read", server.FaxID, server.RecID);
        return;
    }
    const Record_s asRead = local;
    uploaded.ApplyTo(local);
    const QString reached = server.SuccessNum.trimmed();
    const QString failed = server.FailedNum.trimmed();
    QStringList targets, copies, ok, no;
    SplitString(local.TargetNum, targets, QLatin1Char('|'), false);
    SplitString(local.CCNum, copies, QLatin1Char('|'), false);
    SplitString(reached, ok, QLatin1Char('|'), false);
    SplitString(failed, no, QLatin1Char('|'), false);

    const QString reachedTargets = Remaining(targets, no).trimmed();
    const QString reachedCopies = Remaining(copies, no).trimmed();
    if (!failed.isEmpty() && reachedTargets.isEmpty() && reachedCopies.isEmpty()) {
        // No number was reached: the fax itself is what failed, filed where 重发 sends it again,
        // with the numbers to retry. One change of its own row, which a full disk keeps (and the
        // reserve file names across an exit) as it keeps any other end.
        Record_s shown = asRead;
        local.TargetNum = Remaining(targets, ok);
        local.CCNum = Remaining(copies, ok);
        FaxRecChange ended = FaxRecChange::Between(asRead, local);
        ended.Then(uploaded);
        RefileRecord(shown, 20, QStringLiteral("14"), true, ended);
        NotifyFaxEvent(LW_NOTIFY_FAILEDFOR, server.RecID, server.FaxID, failed, shown, server.SendTime);
        return;
    }
    if (!failed.isEmpty()) {
        // Every number of the fax that was not reached is retried from this copy.
        Record_s copy = local;
        copy.SubType &= ~1;
        copy.FolderID = FolderOr(20, 0);
        copy.TargetNum = Remaining(targets, ok);
        copy.CCNum = Remaining(copies, ok);
        copy.Status = QStringLiteral("14");
        // The server will not say again which numbers failed: a refused copy is kept and added
        // once there is room, before the end of its fax lands.
        CKeptWrites::AddFaxRec(copy);
        NotifyFaxEvent(LW_NOTIFY_FAILEDFOR, server.RecID, server.FaxID, failed, local, server.SendTime);
    }

    local.TargetNum = reachedTargets;
    local.CCNum = reachedCopies;
    if (local.TargetNum.isEmpty() && local.CCNum.isEmpty()) {
        // A refused deletion is kept and made later; the record is read nowhere meanwhile.
        CKeptWrites::ChangeFaxRec(local.RecID, uploaded);
        if (CKeptWrites::DeleteFaxRec(local.RecID) == CDBFaxRec::CHANGE_NO_RECORD)
            return;
        CLinkwork::ListRemoveRec(local);
        CLinkwork::UpdateTreeNum(local.FolderID);
        CLinkwork::UpdateTreeNum(FolderOr(19, 0));
        return;
    }
    // The end clears the upload flag whatever the row holds by then (the outbox may have stored it
    // cleared already): kept, it is one of an upload, which the reserve file names across an exit.
    Record_s shown = asRead;
    FaxRecChange ended = FaxRecChange::Between(asRead, local);
    ended.Then(uploaded);
    RefileRecord(shown, 19, QStringLiteral("13"), true, ended);
    local = shown;
    NotifyFaxEvent(LW_NOTIFY_SENTTO, server.RecID, server.FaxID, reached, local, server.SendTime);
}
