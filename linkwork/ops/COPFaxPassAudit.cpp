#include "COPFaxPassAudit.h"

#include "ApprovalResult.h"
#include "Linkwork.h"

namespace {

using Filing = ServerFaxFiling;

// The user's copy goes to the outbox unless it is there or sent already; the server's copy is
// filed as passed. "您申请发送的传真被签审通过。" (1976) / "您申请发送的留言被签审通过。" (1977).
const ApprovalResult kPassed = {
    8, "00", false,
    {{{Filing::ANY_CODE, 16, 16, "10", 0}}, Filing::AS_NAMED, -1, 1, false, LW_NOTIFY_AUDITPASSED, 1976, 1977,
     Filing::PRINT_NEVER}};

} // namespace

void COPFaxPassAudit::HandleAuditPass(Packet* packet)
{
    HandleApprovalResult(packet, kPassed);
}
