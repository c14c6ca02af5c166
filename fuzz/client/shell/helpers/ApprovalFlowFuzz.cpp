// Arbitrary text (UTF-8) as the approval and seal flows of a server record, in both forms, against
// three users and two seals: through AuditFlowToDisplay, BadgeFlowToDisplay, the checks and the
// conversions to ids, and each term through SplitSealTerm and ParseBadgeHolderItem. A seal term
// splits into two pieces without its letters; a seal-holder item read whole ends in its seal
// bracket; without users a flow is shown as it stands; replacing a term by itself changes nothing;
// an approval flow the check takes converts to ids and nothing else. Any read outside a buffer,
// leak, crash or difference is a finding.
#include "ApprovalFlow.h"
#include "CommonText.h"
#include "FuzzCheck.h"
#include "RecipientList.h"

#include <cstdint>
#include <vector>

namespace {

UserInfo_s User(int id, const char* name, const char* number, const char* ext)
{
    UserInfo_s user;
    user.SUserID = id;
    user.SUserName = QString::fromUtf8(name);
    user.FaxTel = QString::fromLatin1(number);
    user.FaxExt = QString::fromLatin1(ext);
    return user;
}

BadgeList_s Badge(int id, const char* name)
{
    BadgeList_s badge;
    badge.BadgeID = id;
    badge.BadgeName = QString::fromUtf8(name);
    return badge;
}

const std::vector<UserInfo_s>& Users()
{
    static const std::vector<UserInfo_s> users{User(12, "Sales", "5566", "1"), User(13, "Office", "7788", ""),
                                               User(20, "Front Desk", "9911", "3")};
    return users;
}

const std::vector<BadgeList_s>& Badges()
{
    static const std::vector<BadgeList_s> badges{Badge(5, "Finance"), Badge(6, "Legal")};
    return badges;
}

// Only what the id form is made of.
bool IsIdForm(const QString& text)
{
    for (QChar c : text)
        if (!(c == u'U' || (c >= u'0' && c <= u'9') || c == u'&' || c == u'|' || c == u'(' || c == u')'
              || c == QChar(FlowArrow)))
            return false;
    return true;
}

void FuzzTerm(const QString& term)
{
    QString userId, sealId;
    if (SplitSealTerm(term, userId, sealId)) {
        check(!userId.isEmpty() && !sealId.isEmpty());
        for (const QString& piece : {userId, sealId})
            check(!piece.contains(u'U') && !piece.contains(u'B'));
    }
    QString name, number, ext, seal = QStringLiteral("(kept)");
    if (ParseBadgeHolderItem(term, name, number, ext, seal)) {
        check(term.isEmpty() || term.endsWith(u']'));
        check(term.isEmpty() == (seal == QStringLiteral("(kept)")));
    }
    check(ReplaceFlowItem(term, term, term) == term);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString flow = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    check(AuditFlowToDisplay({}, flow) == flow);
    check(BadgeFlowToDisplay(Badges(), {}, flow) == flow);
    AuditFlowToDisplay(Users(), flow);
    BadgeFlowToDisplay(Badges(), Users(), flow);
    const QString ids = AuditFlowToIds(flow, Users());
    BadgeFlowToIds(flow, Users(), Badges());
    if (CheckAuditFlow(flow, Users()))
        check(IsIdForm(ids) && ids.isEmpty() == RemoveSpaces(flow).isEmpty());
    CheckBadgeFlow(flow, Users(), Badges());

    QStringList terms;
    SplitStringBy(flow, terms, u"\u2192&|()", false);
    for (const QString& term : terms)
        FuzzTerm(term);
    FuzzTerm(flow);
    return 0;
}
