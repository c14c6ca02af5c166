#include "UploadReply.h"

#include "CDBFaxRec.h"
#include "COutbox.h"
#include "CommonFiles.h"

namespace {

bool IsTheUpload(const Record_s& row, const UploadReply& reply)
{
    if (row.FaxID != 0 && reply.faxId)
        return *reply.faxId == row.FaxID;
    if (row.RecType != 1)
        return false;
    if (row.FaxID != 0)
        return true;
    // Without the server's id, only a fax handed to it and waiting for its word.
    if (!COutbox::AwaitsWord(row))
        return false;
    return !reply.uploadedName || (!reply.uploadedName->isEmpty() && GetFileName(row.StorePath) == *reply.uploadedName);
}

} // namespace

UploadRow FindUploadRow(const UploadReply& reply, Record_s& row)
{
    Record_s held;
    bool read = true;
    const bool found = reply.recId > 0 && CDBFaxRec::GetFaxRecByRecID(held, reply.recId, &read);
    if (!read)
        return UploadRow::UNREAD;
    if (found && IsTheUpload(held, reply)) {
        row = held;
        return UploadRow::FOUND;
    }
    // Ids only: the log may travel with a report.
    if (reply.what)
        qWarning("%s for record %d (fax %d) is not placed: %s", reply.what, reply.recId, reply.faxId.value_or(0),
                 found ? "that record here is not this upload (another database's?)" : "no such record here");
    return UploadRow::NONE;
}
