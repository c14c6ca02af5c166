#pragma once
// The address side of the compose pane: the texts of the recipient, CC, approval and seal boxes
// (display form), the user's own flows and default copies that join every fax, the address book
// and flow builders that change them, and the addresses and flows of a record the window opens.
// The caches it reads at set-up (seals, users, contacts, dialling codes) serve the send checks.
#include "Records.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class CEditEx;

class CFaxNewAddresses {
public:
    // The boxes' texts; the pane exchanges them with its edits.
    QString m_strRecipients;
    QString m_strCC;
    QString m_strAuditExp;
    QString m_strBadgeExp;
    // The fax carries an approval or seal flow.
    bool m_bHasFlow = false;

    // The caches and the edits' word lists and tips; false when the contacts cannot be read,
    // which ends the set-up.
    bool Init(CEditEx* recipients, CEditEx* cc, CEditEx* auditExp, CEditEx* badgeExp);
    // The user's own flows and default copies in the boxes, and the request for the user's page
    // allowance.
    void InitOwnFlows();
    // The display items of a '|'-separated default CC list, appended to DefaultCC.
    void FillDefaultCC(const QString& defaultCC);
    // Puts the default copies missing from the CC box back at its end (when they are shown).
    void KeepDefaultCC();
    // The address book on the recipients (target 0) or the CC (1); false when it is cancelled or
    // there is none.
    bool PickRecipients(int target);
    // The builder of the approval (bBadge false) or seal flow on its chosen part; false when
    // cancelled.
    bool RunFlowBuilder(bool bBadge);
    // The addresses and flows of a record, with the own flows and default copies joined in.
    void LoadRecord(const Record_s& record);

    bool HideCC() const { return m_bHideCC; }
    const QStringList& DefaultCC() const { return m_arrDefaultCC; }
    const std::vector<UserInfo_s>& Users() const { return m_vecUsers; }
    const std::vector<BadgeList_s>& Badges() const { return m_vecBadges; }
    const std::vector<InternalCode_s>& InternalCodes() const { return m_vecInternalCodes; }
    const std::vector<InternationalCode_s>& InternationalCodes() const { return m_vecInternationalCodes; }

private:
    // The approval (bBadge false) or seal flow: its box, its chosen part, the user's own flow in
    // display form and whether the own flow comes last.
    QString& FlowBoxOf(bool bBadge);
    QString& FlowExtraOf(bool bBadge);
    QString OwnFlowDisplay(bool bBadge) const;
    static bool OwnFlowLast(bool bBadge);
    // Takes a flow (display form) into the box with the user's own flow joined in once, and its
    // chosen part into the part the builder edits.
    void TakeFlow(bool bBadge, QString flow);
    template <class Dialog>
    static bool RunFlowDialog(QString& expression)
    {
        Dialog dialog;
        dialog.m_strExpression = expression;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        expression = dialog.m_strExpression;
        return true;
    }

    QString m_strLoadedCC;
    QString m_strAuditExtra;
    QString m_strBadgeExtra;
    QStringList m_arrDefaultCC;
    bool m_bHideCC = false;
    std::vector<BadgeList_s> m_vecBadges;
    std::vector<UserInfo_s> m_vecUsers;
    std::vector<ContactInfo_s> m_vecContacts;
    std::vector<InternalCode_s> m_vecInternalCodes;
    std::vector<InternationalCode_s> m_vecInternationalCodes;
};
