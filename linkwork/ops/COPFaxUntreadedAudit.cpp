#include "COPFaxUntreadedAudit.h"

#include "ApprovalResult.h"
#include "Linkwork.h"

void COPFaxUntreadedAudit::HandleAuditUntreaded(Packet* packet)
{
    // "您申请发送的传真被签审退回。" / "您申请发送的留言被签审退回。"
    HandleApprovalResult(packet, {20, "14", true, 17, "11", LW_NOTIFY_AUDITWAITING, 1985, 1986});
}
