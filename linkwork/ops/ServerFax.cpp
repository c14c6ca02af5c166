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
    COPFaxFile::LostFile lost;
    if (!fax.file && COPFaxFile::TakeLostFile(hash, lost))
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
