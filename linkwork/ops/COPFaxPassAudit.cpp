#include "COPFaxPassAudit.h"

#include "ApprovalResult.h"
#include "Linkwork.h"

void COPFaxPassAudit::HandleAuditPass(Packet* packet)
{
    // "您申请发送的传真被签审通过。" / "您申请发送的留言被签审通过。"
    HandleApprovalResult(packet, {8, "00", false, 16, "10", LW_NOTIFY_AUDITPASSED, 1976, 1977});
}
