#include "COPFaxUntreadedAudit.h"

#include "ApprovalResult.h"
#include "Linkwork.h"

namespace {

using Filing = ServerFaxFiling;

// The user's copy fails from whatever folder; the server's copy is filed as returned.
// "您申请发送的传真被签审退回。" (1985) / "您申请发送的留言被签审退回。" (1986).
const ApprovalResult kReturned = {
    20, "14", true,
    {{{Filing::ANY_CODE, 17, 17, "11", 0}}, Filing::AS_NAMED, -1, 1, false, LW_NOTIFY_AUDITWAITING, 1985, 1986,
     Filing::PRINT_NEVER}};

} // namespace

void COPFaxUntreadedAudit::HandleAuditUntreaded(Packet* packet)
{
    HandleApprovalResult(packet, kReturned);
}
