/*
 * Builds the bodies of the two decisions and stores the approval entries that come in. SendAudit
 * and SendBadgeAudit differ in what they write around the seals; both pass each seal to WriteSeal,
 * which appends to the caller's body and queues the seal's own requests in the same group. The
 * body itself is queued after the loop, behind everything its seals have queued. HandleAudit reads
 * its whole reply into memory first and only then turns to the database.
 */
#include "COPAudit.h"

#include "CDBAudit.h"
#include "CMAudit.h"
#include "CMFaxFile.h"
#include "COPSealHis.h"
#include "CommonText.h"
#include "ListReply.h"
#include "NotStored.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

namespace {

// What both decisions write for one seal: the upload of a date seal, its bytes in the body, and
// its history message.
void WriteSeal(CSafeMemFile& body, const SealBadge_s& seal, Audit_s placement, const UserInfo_s& user,
               unsigned int group)
{
    // The server does not hold the picture of a date seal (composed here with its date); a failed
    // upload still marks the seal as a date seal, with a zero hash.
    unsigned char hash[17] = {};
    if (seal.DateBadge)
        CMFaxFile::SendFaxFile(seal.BadeFile, hash, group);
    body.WriteUInt8(seal.DateBadge ? 1 : 0);
    body.WriteHash16(hash);
    placement.UserID = user.SUserID;
    placement.BadgeID = seal.BadgeID;
    placement.Angle = seal.Angle;
    placement.StartX = seal.StartX;
    placement.StartY = seal.StartY;
    placement.Factor = seal.Factor;
    placement.Page = seal.Page;
    placement.Data.clear();
    placement.DateBadge = seal.DateBadge;
    placement.BadeFile = seal.BadeFile;
    CMAudit::WriteAudit(body, placement);

    SealHis_s history;
    history.FaxID = placement.FaxID;
    // User 12 placing seal 5 gives "U12B5".
    history.UserBadge = QStringLiteral("U%1B%2").arg(user.SUserID).arg(seal.BadgeID);
    history.Kind = QStringLiteral("01");
    COPSealHis::SendDecisionSealHis(history, group);
}

} // namespace

void COPAudit::SendAudit(const Audit_s& decision, const std::vector<SealBadge_s*>& seals, const UserInfo_s& user,
                         unsigned int group)
{
    CSafeMemFile body(512);
    CMAudit::WriteAudit(body, decision);
    // The number of seal blocks goes ahead of them and must match what the loop writes: one flag,
    // hash and placement for each seal.
    body.WriteUInt16(static_cast<unsigned short>(seals.size()));
    for (const SealBadge_s* seal : seals) {
        Audit_s placement;
        placement.FaxID = decision.FaxID;
        // A seal's entry says false here whatever was decided; the decision's own Agree went out
        // in the entry written first.
        placement.Agree = false;
        placement.StepNum = decision.StepNum;
        placement.Remark = decision.Remark;
        WriteSeal(body, *seal, placement, user, group);
    }
    QueueRequest(146, body, group);
}

void COPAudit::SendBadgeAudit(const Record_s& record, const QString& remark, const UserInfo_s& user,
                              const std::vector<SealBadge_s*>& seals, QStringList& requiredSealIds,
                              unsigned int group)
{
    CSafeMemFile body(512);
    body.WriteUInt16(static_cast<unsigned short>(seals.size()));
    for (const SealBadge_s* seal : seals) {
        Audit_s placement;
        placement.FaxID = record.FaxID;
        placement.Agree = true;
        placement.StepNum = record.BadgeStepNum;
        placement.Remark = remark;
        WriteSeal(body, *seal, placement, user, group);
        // What remains after the loop are the required seals that were not placed: with 3, 5 and 8
        // required and seal 5 placed, 3 and 8 remain and get one entry each below. The match is by
        // text, against the id in plain decimal form, and removeAll also takes out repeated ids.
        requiredSealIds.removeAll(QString::number(seal->BadgeID));
    }
    body.WriteUInt16(static_cast<unsigned short>(requiredSealIds.size()));
    for (const QString& id : requiredSealIds) {
        Audit_s missing;
        missing.FaxID = record.FaxID;
        missing.UserID = user.SUserID;
        missing.BadgeID = ReadLeadingInt(id);
        missing.Agree = false;
        missing.StepNum = record.BadgeStepNum;
        missing.Remark = remark;
        CMAudit::WriteAudit(body, missing);
    }
    QueueRequest(147, body, group);
}

void COPAudit::HandleAudit(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const unsigned int count = body.ReadUInt16();
    std::vector<Audit_s> audits;
    for (unsigned int n = 0; n < count; ++n) {
        if (!TagCodec::Fits(body))
            return;
        Audit_s audit;
        CMAudit::ReadAudit(body, audit);
        // Nothing is written while reading, so that the return above can drop the reply as a
        // whole.
        audits.push_back(audit);
    }
    for (Audit_s& audit : audits) {
        Audit_s held;
        // The check runs just before each write, so an entry that comes twice in one reply is
        // found held the second time.
        if (CDBAudit::GetAudit(audit.FaxID, audit.UserID, audit.BadgeID, audit.Data, held))
            continue;
        // The server hands these entries over once: the database refuses the rest as well.
        if (!CDBAudit::AddAudit(audit)) {
            TellNotStored(NOTSTORED_AUDITS, NOTSTORED_PUSHED);
            return;
        }
    }
}
