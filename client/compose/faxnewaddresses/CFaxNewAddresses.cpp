/*
 * Holds the recipients, CC, approval flow and seal flow of a fax being composed, as display text.
 * Init loads the users, contacts, seals and codes that the later conversions look up, so it has to
 * run before InitOwnFlows and LoadRecord. Each flow is kept twice: the part chosen for this fax,
 * which the builder edits, and the box text, in which the logged-on user's own flow is joined to
 * it.
 */
#include "CFaxNewAddresses.h"

#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBUser.h"
#include "CDlgSelBadge.h"
#include "CDlgSelCheckor.h"
#include "CEditEx.h"
#include "COPFaxPageCfg.h"
#include "CServer.h"
#include "ComposeAddresses.h"
#include "ContactsServices.h"
#include "RecipientList.h"
#include "UiString.h"

#include <memory>

namespace {
constexpr unsigned int IDS_RECIPIENT_TIP = 2228;
constexpr unsigned int IDS_CC_TIP = 2249;
} // namespace

bool CFaxNewAddresses::Init(CEditEx* recipients, CEditEx* cc, CEditEx* auditExp, CEditEx* badgeExp)
{
    CDBBadge::GetBadges(m_vecBadges);
    CDBUser::GetLocalUsers(m_vecUsers);
    QStringList users;
    QStringList holders;
    // One entry per seal: a user with two seals is offered twice for the seal flow, a user without
    // seals not at all.
    for (const UserInfo_s& user : m_vecUsers) {
        users << MakeRecipient(user.SUserName, user.FaxTel, user.FaxExt);
        QStringList seals;
        BadgeIdsToNames(user.BadgeList, m_vecBadges, seals);
        for (const QString& seal : seals)
            holders << MakeBadgeHolderItem(user.SUserName, user.FaxTel, user.FaxExt, seal);
    }
    // Each box gets its own copy of the list. This one is taken before the contacts are appended
    // below, so approvers are offered from the local users only.
    auditExp->SetWordList(std::make_unique<QStringList>(users));
    badgeExp->SetWordList(std::make_unique<QStringList>(holders));
    // On failure the approval and seal boxes already have their word lists, but the recipient and
    // CC boxes get none and the code tables are not loaded.
    if (!CDBContact::GetContact(m_vecContacts, QUERY_ALL))
        return false;
    for (const ContactInfo_s& contact : m_vecContacts)
        users << MakeRecipient(contact.SName, contact.FaxTel, contact.FaxExt);
    cc->SetWordList(std::make_unique<QStringList>(users));
    cc->SetTipText(LoadUiString(IDS_CC_TIP));
    recipients->SetWordList(std::make_unique<QStringList>(users));
    recipients->SetTipText(LoadUiString(IDS_RECIPIENT_TIP));
    CDBInternalCode::GetInternalCodes(m_vecInternalCodes);
    CDBInternationalCode::GetInternationalCodes(m_vecInternationalCodes);
    return true;
}

void CFaxNewAddresses::InitOwnFlows()
{
    m_bHideCC = ReadComposeGlobalCfg().HideCC;
    const UserInfo_s user = CServer::GetUserInfo();
    // Taken before the defaults below can replace the CC text, so the text found here is not lost.
    m_strLoadedCC = m_strCC;
    for (bool bBadge : {false, true})
        TakeFlow(bBadge, FlowBoxOf(bBadge));
    if (!user.SendCC.isEmpty() && m_bHideCC)
        m_strCC = NumberListToRecipients(m_vecUsers, m_vecContacts, user.SendCC);
    COPFaxPageCfg::SendFaxPageCfg(unsigned(user.SUserID));
    FillDefaultCC(user.SendCC);
}

void CFaxNewAddresses::FillDefaultCC(const QString& defaultCC)
{
    // The :: is needed: the plain name would find this method instead of the free function.
    // Entries are appended, so a further call adds to the defaults already held.
    m_arrDefaultCC << ::FillDefaultCC(defaultCC, m_vecUsers, m_vecContacts);
}

void CFaxNewAddresses::KeepDefaultCC()
{
    // With the CC not hidden the text stays as edited, even where a default was removed.
    if (m_bHideCC)
        m_strCC = ReAddDefaultCC(m_strCC, m_arrDefaultCC);
}

bool CFaxNewAddresses::PickRecipients(int target)
{
    const auto& pick = GetContactsServices().pickRecipients;
    // The picker works on copies, so a cancelled or unavailable picker leaves both fields
    // untouched.
    QString recipients = m_strRecipients;
    QString cc = m_strCC;
    if (!pick || !pick(target, recipients, cc))
        return false;
    m_strRecipients = recipients;
    m_strCC = cc;
    // The picked CC may lack the defaults, so they are put back after it is stored.
    KeepDefaultCC();
    return true;
}

QString& CFaxNewAddresses::FlowBoxOf(bool bBadge)
{
    // Returned by reference, as TakeFlow and RunFlowBuilder write through it.
    return bBadge ? m_strBadgeExp : m_strAuditExp;
}

QString& CFaxNewAddresses::FlowExtraOf(bool bBadge)
{
    return bBadge ? m_strBadgeExtra : m_strAuditExtra;
}

QString CFaxNewAddresses::OwnFlowDisplay(bool bBadge) const
{
    const UserInfo_s user = CServer::GetUserInfo();
    if (bBadge)
        return user.BadgeExp.isEmpty() ? QString() : BadgeFlowToDisplay(m_vecBadges, m_vecUsers, user.BadgeExp);
    return user.CheckExp.isEmpty() ? QString() : AuditFlowToDisplay(m_vecUsers, user.CheckExp);
}

bool CFaxNewAddresses::OwnFlowLast(bool bBadge)
{
    const GlobalCfg_s cfg = ReadComposeGlobalCfg();
    return bBadge ? cfg.BadgeExpLast : cfg.CheckExpLast;
}

void CFaxNewAddresses::TakeFlow(bool bBadge, QString flow)
{
    const QString own = OwnFlowDisplay(bBadge);
    // The chosen part is what the builder edits: a flow saved with the own flow joined in gives
    // that flow back without it, so that confirming the builder joins the own flow once.
    QString& extra = FlowExtraOf(bBadge);
    extra = StripOwnFlow(flow, own);
    QString& box = FlowBoxOf(bBadge);
    box = flow;
    if (own.isEmpty())
        return;
    // Nothing was stripped, so the own flow is not in the text yet and is joined now. With own
    // flow A, a flow of B alone becomes B joined with A, while one that already holds both is kept
    // as written.
    if (extra == flow)
        box = JoinOwnFlow(extra, own, OwnFlowLast(bBadge));
    m_bHasFlow = true;
}

bool CFaxNewAddresses::RunFlowBuilder(bool bBadge)
{
    QString& extra = FlowExtraOf(bBadge);
    // Edited as a copy of the chosen part only; cancelling changes neither that part nor the box.
    QString expression = extra;
    if (!(bBadge ? RunFlowDialog<CDlgSelBadge>(expression) : RunFlowDialog<CDlgSelCheckor>(expression)))
        return false;
    extra = expression;
    FlowBoxOf(bBadge) = JoinOwnFlow(extra, OwnFlowDisplay(bBadge), OwnFlowLast(bBadge));
    // Both boxes count: clearing one flow leaves the flag set while the other still has text.
    m_bHasFlow = !m_strAuditExp.isEmpty() || !m_strBadgeExp.isEmpty();
    return true;
}

void CFaxNewAddresses::LoadRecord(const Record_s& record)
{
    m_strRecipients = NumberListToRecipients(m_vecUsers, m_vecContacts, record.TargetNum);
    m_strCC = NumberListToRecipients(m_vecUsers, m_vecContacts, record.CCNum);
    m_strLoadedCC = m_strCC;
    TakeFlow(false, AuditFlowToDisplay(m_vecUsers, record.CheckExp));
    TakeFlow(true, BadgeFlowToDisplay(m_vecBadges, m_vecUsers, record.BadgeExp));
    const UserInfo_s user = CServer::GetUserInfo();
    // Built from the record's CC together with the defaults, where InitOwnFlows takes the defaults
    // alone. It starts from m_strLoadedCC, which keeps the record's CC without them.
    if (!user.SendCC.isEmpty() && m_bHideCC)
        m_strCC = LoadedCCWithDefaults(m_strLoadedCC, user.SendCC, m_arrDefaultCC, m_vecUsers, m_vecContacts);
}
