#include "COPFaxSend.h"

#include "CMFaxRec.h"
#include "OpQueue.h"
#include "ServerFaxFiling.h"

namespace {

constexpr uint8_t OP_FAXREC = 143;

using Filing = ServerFaxFiling;

// A fax waiting for approval ("08", "09") goes to folder 11; any other is not kept. The user is
// told in either case: "有传真需要您签审或签章。" (1987) or "有留言需要您签审。" (1988).
const Filing kToApprove = {
    {{8, 11, 11, nullptr, 0}, {9, 11, 11, nullptr, 0}, {Filing::ANY_CODE, Filing::NOT_STORED, Filing::NOT_STORED, nullptr, 0}},
    Filing::ROW_OR_NONE, 2, 2, false, 0, 1987, 1988, Filing::PRINT_NEVER};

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
    FileServerFax(packet, kToApprove);
}
