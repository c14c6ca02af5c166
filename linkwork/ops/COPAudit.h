#pragma once
// The approver's decisions: an approval step (opcode 146) and a seal step (opcode 147), each
// with the seals the user placed on the fax; and the approval entries the server sends (172).
#include "Records.h"

#include <QStringList>

#include <vector>

class Packet;

class COPAudit
{
public:
    // The decision, then per seal: a date seal's picture uploaded first (opcode 132), a flag
    // byte, the picture's hash (zeros when nothing went up), the seal's placement, and one
    // seal-use history message (166); the decision goes last. Every frame goes in the
    // connection's group given (0: none), so that the caller learns whether all of it was written.
    static void SendAudit(const Audit_s& decision, const std::vector<SealBadge_s*>& seals, const UserInfo_s& user,
                          unsigned int group = 0);
    // The seals placed as in SendAudit, agreed, at the record's seal step; then one disagreeing
    // entry for each required seal id that no placed seal matches. The ids of the placed seals
    // are removed from requiredSealIds. The frames go in the group as in SendAudit.
    static void SendBadgeAudit(const Record_s& record, const QString& remark, const UserInfo_s& user,
                               const std::vector<SealBadge_s*>& seals, QStringList& requiredSealIds,
                               unsigned int group = 0);
    // Stores every entry not held yet (same fax, user, seal and Data); a body cut short stores
    // nothing.
    static void HandleAudit(Packet* packet);
};
