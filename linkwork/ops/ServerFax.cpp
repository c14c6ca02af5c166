#include "ServerFax.h"

#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "CMFaxRec.h"
#include "COPFaxFile.h"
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
    if (!TagCodec::Fits(body))
        return false;
    CMFaxRec::ReadFaxRec(body, fax.record);
    fax.file = COPFaxFile::FindPartFile(hash);
    fax.record.StorePath = fax.file ? PartFilePath(*fax.file) : QString();
    if (!fax.file && COPFaxFile::TakeLostFile(hash, fax.lost))
        fax.record.SubType |= SUBTYPE_PAGES_NOT_STORED;
    return true;
}

bool AddShownRecord(Record_s& record)
{
    if (CDBFaxRec::AddFaxRec(record) <= 0)
        return false;
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
    return true;
}

bool FindRecordWithoutPages(const Record_s& record, Record_s& held)
{
    if (record.FaxID == 0 || record.StorePath.isEmpty() || (record.SubType & SUBTYPE_PAGES_NOT_STORED) != 0)
        return false;
    std::vector<Record_s> same;
    CDBFaxRec::GetFaxRecByFaxID(same, record.FaxID);
    for (const Record_s& candidate : same)
        if (candidate.FolderID == record.FolderID && (candidate.SubType & SUBTYPE_PAGES_NOT_STORED) != 0) {
            held = candidate;
            return true;
        }
    return false;
}

bool ReplaceShownRecord(const Record_s& held, Record_s& record)
{
    record.RecID = held.RecID;
    if (!CDBFaxRec::ModiFaxRec(record))
        return false;
    CLinkwork::ListRemoveRec(held);
    CLinkwork::UpdateTreeNum(record.FolderID);
    CLinkwork::InsertRec(record);
    return true;
}
