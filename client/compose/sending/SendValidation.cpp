/*
 * Decides whether a composed fax may be sent, going from the pane's content through number
 * permissions to the page allowance and the times. Recipients and copies are pooled into one
 * address list, so the permissions hold for copies as well. The page figures are read through the
 * two allowance functions, while the code tables and users come from the caller. The first refusal
 * ends the run; declining to add a subject lets it go on.
 */
#include "SendValidation.h"

#include "CDBFaxPageCfg.h"
#include "MsgBox.h"
#include "RecipientList.h"
#include "ShellText.h"
#include "UiString.h"

namespace {

enum : unsigned int {
    IDS_NO_SEND_PERMISSION = 1893,
    IDS_NO_RECIPIENT = 1887,
    IDS_BAD_RECIPIENT = 1888,
    IDS_BAD_CC = 1889,
    IDS_ASK_SUBJECT = 1890,
    IDS_NO_FILE = 1891,
    IDS_MERGE_FIRST = 1892,
    IDS_NO_INTERNAL = 1895,
    IDS_NO_INTERNATIONAL = 1896,
    IDS_NO_INSIDE = 1897,
    IDS_NO_OUTSIDE = 1898,
    IDS_NO_MULTISEND = 1894,
    IDS_PAGES_LEFT = 1903,
    IDS_NO_PAGES = 1904,
    IDS_AUDIT_TIME_PAST = 1899,
    IDS_SEND_TIME_PAST = 1901,
    IDS_SEND_BEFORE_AUDIT = 1902,
    IDS_NO_FAX_PAGE = 40540,
};

constexpr unsigned int kWarning = MB_OK | MB_ICONWARNING;

} // namespace

int GetTotalPageAllowance(int userId)
{
    FaxPageCfg_s cfg;
    if (!CDBFaxPageCfg::GetFaxPageCfg(userId, cfg) || cfg.TotalPage < 0)
        return -1;
    return cfg.TotalPage;
}

// The result can be negative: a total of 100 with 120 pages sent gives -20. CheckSend calls this
// only after it has read a positive total.
int GetRemainingPages(int userId)
{
    FaxPageCfg_s cfg;
    return CDBFaxPageCfg::GetFaxPageCfg(userId, cfg) ? cfg.TotalPage - cfg.SentPage : 0;
}

bool IsInternalNumber(const std::vector<UserInfo_s>& users, const QString& address)
{
    // The joined text must match exactly, so the extension counts: a line with extension 12 is not
    // matched by its number alone.
    for (const UserInfo_s& user : users)
        if (JoinColonPair(user.FaxTel, user.FaxExt) == address)
            return true;
    return false;
}

bool CheckSend(const SendCheckInput& in, const SendMessageBox& show)
{
    // Gives false each time, so a check can show its message and leave in one statement.
    const auto fail = [&show](unsigned int textId) {
        show(LoadUiString(textId), kWarning);
        return false;
    };
    const CPermission& perm = in.permission;
    if (!perm.EnableSendFax())
        return fail(IDS_NO_SEND_PERMISSION);
    if (in.recipients.isEmpty())
        return fail(IDS_NO_RECIPIENT);
    if (!CheckRecipientList(in.recipients))
        return fail(IDS_BAD_RECIPIENT);
    if (!in.cc.isEmpty() && !CheckRecipientList(in.cc))
        return fail(IDS_BAD_CC);
    // Yes: the user goes back to add a subject.
    if (in.subject.isEmpty() && show(LoadUiString(IDS_ASK_SUBJECT), MB_YESNO | MB_ICONQUESTION) == IDYES)
        return false;
    if (in.fileCount == 0)
        return fail(IDS_NO_FILE);
    if (in.fileCount > 1)
        return fail(IDS_MERGE_FIRST);
    // The server sends the file's bytes as fax pages: a document that was never converted (or a
    // damaged file) would go out as a fax of no page and be counted as sent.
    if (in.pages <= 0 && !in.voice)
        return fail(IDS_NO_FAX_PAGE);

    std::vector<StringPair> addresses;
    RecipientsToNumberList(in.recipients, addresses);
    std::vector<StringPair> copies;
    RecipientsToNumberList(in.cc, copies);
    // Counted before the insert below, after which addresses holds the copies too. One recipient
    // and one copy make 2, which already needs the multi-send permission.
    const size_t count = addresses.size() + copies.size();
    addresses.insert(addresses.end(), copies.begin(), copies.end());
    // The test gets the bare number and the number joined with its extension: the code tables are
    // searched by the first, the users by the second.
    const auto any = [&addresses](auto test) {
        for (const StringPair& address : addresses)
            if (test(address.first, JoinColonPair(address.first, address.second)))
                return true;
        return false;
    };
    // A null list counts as empty. Without users, every address is then an outside one.
    static const std::vector<UserInfo_s> noUsers;
    static const std::vector<InternalCode_s> noInternal;
    static const std::vector<InternationalCode_s> noInternational;
    const std::vector<UserInfo_s>& users = in.users ? *in.users : noUsers;
    const std::vector<InternalCode_s>& internal = in.internalCodes ? *in.internalCodes : noInternal;
    const std::vector<InternationalCode_s>& international = in.internationalCodes ? *in.internationalCodes : noInternational;
    if (!perm.EnableInternal()
        && any([&](const QString& number, const QString&) { return FindInternalCode(internal, number) != -1; }))
        return fail(IDS_NO_INTERNAL);
    if (!perm.EnableInternational()
        && any([&](const QString& number, const QString&) { return FindInternationalCode(international, number) != -1; }))
        return fail(IDS_NO_INTERNATIONAL);
    if (!perm.EnableInsideTrans()
        && any([&](const QString&, const QString& address) { return IsInternalNumber(users, address); }))
        return fail(IDS_NO_INSIDE);
    // One address is enough to refuse, so a fax to a local line and an outside line needs both
    // permissions.
    if (!perm.EnableOutsideTrans()
        && any([&](const QString&, const QString& address) { return !IsInternalNumber(users, address); }))
        return fail(IDS_NO_OUTSIDE);
    if (!perm.EnableMultiSend() && count > 1)
        return fail(IDS_NO_MULTISEND);

    // With a total of 100 and 97 pages sent, 3 remain: a fax of 3 pages passes, one of 4 is
    // refused. A total of -1 enters neither branch.
    const int total = GetTotalPageAllowance(in.userId);
    if (total > 0) {
        const int remaining = GetRemainingPages(in.userId);
        if (in.pages > remaining) {
            show(FillUiText(LoadUiString(IDS_PAGES_LEFT), {QString::number(remaining)}), kWarning);
            return false;
        }
    } else if (total == 0) {
        return fail(IDS_NO_PAGES);
    }

    if (!in.haveTimes)
        return false;
    // The approval's expiry matters only when there is a flow to approve, and a time equal to the
    // server's present second already counts as past.
    if (in.auditTime && in.hasFlow && in.auditAt <= in.serverNow)
        return fail(IDS_AUDIT_TIME_PAST);
    if (in.sendTime && in.sendAt <= in.serverNow)
        return fail(IDS_SEND_TIME_PAST);
    // Approval must expire strictly before sending: 999 against 1000 passes, 1000 against 1000
    // does not.
    if (in.auditTime && in.hasFlow && in.sendTime && in.auditAt >= in.sendAt)
        return fail(IDS_SEND_BEFORE_AUDIT);
    return true;
}
