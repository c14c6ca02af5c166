#include "COPFaxSend.h"

#include "CDBFaxRec.h"
#include "CLinkwork.h"
#include "CMFaxRec.h"
#include "COPFaxFile.h"
#include "CommonText.h"
#include "FaxRecordMoves.h"
#include "OpQueue.h"
#include "ServerFax.h"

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
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s& record = fax.record;
    const int code = CodeToType(record.Status);
    if (code == 8 || code == 9) {
        record.FolderID = FolderOr(11, 0);
        record.SubType &= ~2;
        record.RecType = 2;
        CDBFaxRec::AddFaxRec(record);
        CLinkwork::UpdateTreeNum(record.FolderID);
        CLinkwork::InsertRec(record);
    }
    COPFaxFile::FreeOneFaxFile(fax.file);
    ShowStatusText(record.Type == QLatin1String("01") ? TEXT_FAX_TO_APPROVE : TEXT_RECORDING_TO_APPROVE);
}
