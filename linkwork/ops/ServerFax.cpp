/*
 * Turns a fax message into a record tied to its received file, and brings the list and folder
 * counts in line with records already written.
 */
#include "ServerFax.h"

#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "CMFaxRec.h"
#include "COPFaxFile.h"
#include "CommonFiles.h"
#include "ListReply.h"
#include "Packet.h"
#include "TagCodec.h"

bool ReadServerFax(Packet* packet, ServerFax& fax)
{
    if (!packet)
        return false;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    if (!ListReply::HasBytes(body, 16))
        return false;
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    // Checked before ReadFaxRec, so a body cut short after the hash leaves fax untouched.
    if (!TagCodec::Fits(body))
        return false;
    CMFaxRec::ReadFaxRec(body, fax.record);
    // Must precede the StorePath assignment below, which overwrites the name the server sent.
    fax.uploadedName = GetFileName(fax.record.StorePath);
    fax.file = COPFaxFile::FindPartFile(hash);
    fax.record.StorePath = fax.file ? PartFilePath(*fax.file) : QString();
    // A lost file is looked up only when no part file answers to the hash; with neither, StorePath
    // just stays empty.
    if (!fax.file && COPFaxFile::TakeLostFile(hash, fax.lost))
        fax.record.SubType |= SUBTYPE_PAGES_NOT_STORED;
    return true;
}

void ShowWrittenRecord(const Record_s& record, const Record_s* held)
{
    if (held) {
        CLinkwork::ListRemoveRec(*held);
        // Moving from folder 3 to 5 refreshes 3, then 5; staying in 5 refreshes it once.
        if (held->FolderID != record.FolderID)
            CLinkwork::UpdateTreeNum(held->FolderID);
    }
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
}

bool AddShownRecord(Record_s& record)
{
    if (CDBFaxRec::AddFaxRec(record) <= 0)
        return false;
    ShowWrittenRecord(record, nullptr);
    return true;
}

UploadReply UploadReplyOf(const ServerFax& fax, const char* what)
{
    UploadReply reply;
    reply.what = what;
    reply.recId = fax.record.RecID;
    reply.faxId = fax.record.FaxID;
    reply.uploadedName = fax.uploadedName;
    return reply;
}

bool HasPages(const Record_s& record)
{
    return !record.StorePath.isEmpty() && (record.SubType & SUBTYPE_PAGES_NOT_STORED) == 0;
}
