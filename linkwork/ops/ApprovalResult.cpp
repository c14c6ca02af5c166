#include "ApprovalResult.h"

#include "CKeptWrites.h"
#include "COutbox.h"
#include "FaxRecordMoves.h"
#include "NotStored.h"
#include "ServerFax.h"

void HandleApprovalResult(Packet* packet, const ApprovalResult& result)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    // The server names the user's copy by its local RecID; without such a copy there is nothing
    // to refile (an empty record must not be saved or shown). A RecID alone may name another
    // fax (a row of a database made afresh, say): the copy must be the fax's own upload as well.
    Record_s own;
    const UploadRow found = FindUploadRow(UploadReplyOf(fax, "An approval result"), own);
    // Unread is not gone: the move the server made is said rather than dropped unseen.
    if (found == UploadRow::UNREAD)
        TellNotStored(NOTSTORED_FAX_CHANGES, NOTSTORED_PUSHED);
    if (found == UploadRow::FOUND) {
        // The server's word about the upload: it has the fax, under its id.
        FaxRecChange word = FaxRecChange().ClearSubTypeBits(SUBTYPE_HANDED);
        if (fax.record.FaxID != 0)
            word.Set(&Record_s::FaxID, fax.record.FaxID);
        const int folder = own.FolderID;
        const bool settled = folder == 8 || folder == 9 || folder == 19 || folder == 20;
        if (result.moveFromAnyFolder || !settled)
            RefileRecord(own, result.ownFolder, QString::fromLatin1(result.ownStatus), true, word);
        else if (COutbox::AwaitsWord(own))
            CKeptWrites::ChangeFaxRec(own.RecID, word);
    }
    FileServerFax(fax, result.copy);
}
