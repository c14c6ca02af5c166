/*
 * Builds the record of a composed fax from the pane's display texts and the logged-on user.
 * Addresses and flows are converted to numbers and ids first, because the test for a fax to
 * oneself, the folder and the status depend on the converted values. Seal history items are sent
 * out on the way, so building has an effect beyond the record passed in.
 */
#include "SendRecord.h"

#include "ApprovalFlow.h"
#include "CDBFolder.h"
#include "COPSealHis.h"
#include "COutbox.h"
#include "CServer.h"
#include "CommonText.h"
#include "DateTimeText.h"
#include "RecipientList.h"

namespace {

// The conversion also fills a vector of address pairs; the record needs only the returned list.
QString NumberList(const QString& display)
{
    std::vector<StringPair> addresses;
    return RecipientsToNumberList(display, addresses);
}

} // namespace

int RecordModeFolder(int mode, bool hasFlow)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return hasFlow ? 15 : 8;
    case 3:
        return 21;
    case 4:
        return 22;
    case 5:
        return 23;
    default:
        return 0;
    }
}

void BuildSendRecord(int mode, const ComposeRecordInput& in, const QString& path, bool isAudio,
                     const std::vector<UserInfo_s>& users, const std::vector<BadgeList_s>& badges, Record_s& record)
{
    const UserInfo_s user = CServer::GetUserInfo();
    QString auditIds = AuditFlowToIds(in.auditExp, users);
    QString badgeIds = BadgeFlowToIds(in.badgeExp, users, badges);
    record.TargetNum = NumberList(in.recipients);
    record.CCNum = NumberList(in.cc);
    // The sender goes through the same conversion as the recipients, so the two lists can be
    // compared as texts below.
    record.SendNum = NumberList(MakeRecipient(user.SUserName, user.FaxTel, user.FaxExt));
    // A fax to oneself needs nobody's approval; any other takes the user's own flows at least.
    const bool toSelf = record.SendNum == record.TargetNum && (record.CCNum.isEmpty() || record.CCNum == record.SendNum);
    if (!toSelf) {
        // The two flows fall back separately: a chosen approval flow stays while an empty seal
        // flow takes the user's own.
        if (auditIds.isEmpty())
            auditIds = user.CheckExp;
        if (badgeIds.isEmpty())
            badgeIds = user.BadgeExp;
    }
    record.Type = isAudio ? QStringLiteral("02") : QStringLiteral("01");
    record.OPType = QStringLiteral("02");
    record.Title = in.subject;
    record.CheckExp = auditIds;
    record.BadgeExp = badgeIds;
    record.Remark = in.remark;
    record.StorePath = path;
    record.RecType = mode;

    // A record that already has a folder keeps it, along with its Status and DefaultCC. Otherwise
    // mode 1 with a flow looks up folder 15 and gets status type 8; without a flow it looks up
    // folder 8 and gets type 0. FolderID stays 0 when the lookup fails.
    if (record.FolderID == 0) {
        const bool flow = !auditIds.trimmed().isEmpty() || !badgeIds.trimmed().isEmpty();
        FolderInf_s folder;
        const int folderId = RecordModeFolder(mode, flow);
        if (folderId != 0 && CDBFolder::GetFolder(folderId, folder))
            record.FolderID = folder.FolderID;
        if (mode == 1) {
            record.Status = TypeToCode(flow ? 8 : 0);
            if (!user.SendCC.isEmpty() && !in.hideCC)
                record.DefaultCC = user.SendCC;
        }
    }

    record.SubType |= COutbox::UPLOAD_FLAG;
    record.FaxID = 0;
    record.FaxServerID = 0;
    record.UserID = user.SUserID;
    record.PageNum = in.pages;
    if (in.hasPreview) {
        record.SealExp = in.sealExp;
        for (const QString& item : in.sealHistory.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            SealHis_s history;
            history.FaxID = 0;
            history.UserBadge = item;
            history.Kind = QStringLiteral("02");
            COPSealHis::SendSealHis(history);
        }
    }
    record.Cost = 0.0;
    record.ResendTime = 0;
    record.SpaceTime = 0;
    record.SendOnTime = in.sendTime;
    record.SendTime = in.sendTime ? FormatDateTime(in.sendAt) : QString();
    record.AutoPrint = false;
    record.AuditAlwaysEnable = !in.auditTime;
    // CheckTime is written whenever there is a flow, even if the approval does not expire;
    // AuditAlwaysEnable above carries that difference.
    if (in.hasFlow)
        record.CheckTime = FormatDateTime(in.auditAt);
    if (in.setChannel) {
        record.SendCh = in.sendCh;
        record.CardID = in.cardID;
    } else {
        record.SendCh = -1;
        record.CardID.clear();
    }
}
