#include "COPFaxSend.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CLinkwork.h"
#include "CMFaxRec.h"
#include "COPFaxFile.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

namespace {

constexpr uint8_t OP_FAXREC = 143;
// "A fax waits for your approval or seal." / "A recording waits for your approval."
constexpr unsigned int TEXT_FAX_TO_APPROVE = 1987;
constexpr unsigned int TEXT_RECORDING_TO_APPROVE = 1988;

} // namespace

void COPFaxSend::SendFaxRec(const Record_s& record, const unsigned char* hash, unsigned int group)
{
    if (!hash)
        return;
    CSafeMemFile body(512);
    body.WriteHash16(hash);
    body.WriteUInt32(static_cast<unsigned int>(record.RecID));
    CMFaxRec::WriteFaxRec(body, record);
    QueueRequest(OP_FAXREC, body, group);
}

void COPFaxSend::ReceiveFaxRec(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    if (!TagCodec::Fits(body))
        return;
    CPartFile* file = COPFaxFile::FindPartFile(hash);
    Record_s record;
    CMFaxRec::ReadFaxRec(body, record);
    const int code = CodeToType(record.Status);
    if (code == 8 || code == 9) {
        FolderInf_s folder;
        record.FolderID = CDBFolder::GetFolder(11, folder) ? folder.FolderID : 0;
        record.SubType &= ~2;
        record.RecType = 2;
        record.StorePath = file ? PartFilePath(*file) : QString();
        CDBFaxRec::AddFaxRec(record);
        CLinkwork::UpdateTreeNum(record.FolderID);
        CLinkwork::InsertRec(record);
    }
    COPFaxFile::FreeOneFaxFile(file);
    ShowStatusText(record.Type == QLatin1String("01") ? TEXT_FAX_TO_APPROVE : TEXT_RECORDING_TO_APPROVE);
}
