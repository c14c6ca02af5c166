#include "COPFaxEndAudit.h"

#include "CDBFaxRec.h"
#include "COPFaxFile.h"
#include "FaxRecordMoves.h"
#include "NotStored.h"
#include "ServerFax.h"
#include "ServerFaxFiling.h"

namespace {

using Filing = ServerFaxFiling;

// A flow returned ("11") keeps that state; every other end counts as passed. Both texts read
// "有新完成的申请流程。".
const Filing kFlowEnded = {
    {{11, 14, 14, nullptr, 0}, {Filing::ANY_CODE, 14, 14, "10", 0}},
    Filing::AS_NAMED, -1, 1, false, 0, 1983, 1984, Filing::PRINT_NEVER};

} // namespace

void COPFaxEndAudit::HandleAuditEnd(Packet* packet)
{
    ServerFax fax;
    if (!ReadServerFax(packet, fax))
        return;
    Record_s waiting;
    bool read = true;
    if (!CDBFaxRec::GetFaxRecByFaxFolderID(waiting, 11, fax.record.FaxID, &read)) {
        // The approver's copy may be there unread: filing the fax would list it twice.
        if (!read) {
            COPFaxFile::DiscardOneFaxFile(fax.file);
            TellNotStored(NOTSTORED_FAX_CHANGES, NOTSTORED_PUSHED);
            return;
        }
        FileServerFax(fax, kFlowEnded);
        return;
    }
    // The approver's copy moves and keeps its own file; the one received is not attached to it,
    // unless the copy's own pages could not be stored: then it takes these.
    const bool takesPages = (waiting.SubType & SUBTYPE_PAGES_NOT_STORED) != 0 && fax.file;
    FaxRecChange pages;
    if (takesPages)
        pages.Set(&Record_s::StorePath, fax.record.StorePath).ClearSubTypeBits(SUBTYPE_PAGES_NOT_STORED);
    const bool returned = fax.record.Status == QLatin1String("11");
    RefileRecord(waiting, 14, returned ? waiting.Status : QStringLiteral("10"), true, pages);
    if (takesPages)
        COPFaxFile::FreeOneFaxFile(fax.file);
    else
        COPFaxFile::DiscardOneFaxFile(fax.file);
    ShowStatusText(fax.record.Type == QLatin1String("01") ? kFlowEnded.faxText : kFlowEnded.voiceText);
}
