#include "COPFaxSend.h"

#include "CMFaxRec.h"
#include "OpQueue.h"

namespace {

constexpr uint8_t OP_FAXREC = 143;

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
