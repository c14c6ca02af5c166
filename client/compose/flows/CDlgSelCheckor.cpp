/*
 * Supplies the approver-specific parts of the flow dialog: a plain sortable list of users in which
 * one row stands for one possible flow item. The users found by SearchUsers become rows in
 * FillList and words in MakeWords, and both forms lead to the same kind of item, built by
 * MakeRecipient from name, fax number and extension. UserColumns and UserCells are also used by
 * CDlgSelBadge, so a change to them alters both dialogs.
 */
#include "CDlgSelCheckor.h"

#include "ApprovalFlow.h"
#include "CDBUser.h"
#include "MsgBox.h"
#include "CSortListCtrl.h"
#include "RecipientText.h"

#include <QHeaderView>

namespace {

enum {
    IDC_GROUP_EXPRESSION = 1371,
    IDC_STATIC_KEYWORD = 1372,
    IDC_STATIC_ATTRIBUTE = 1374,
};

// Matched by position to the fields of CFlowBuilderDialog::Ids, so an entry put out of order would
// tie a control to the wrong role.
const CFlowBuilderDialog::Ids kIds{
    CDlgSelCheckor::IDC_EDIT_EXPRESSION, CDlgSelCheckor::IDC_EDIT_KEYWORD, CDlgSelCheckor::IDC_COMBO_ATTRIBUTE,
    CDlgSelCheckor::IDC_BUTTON_SEARCH, CDlgSelCheckor::IDC_LIST_USER, CDlgSelCheckor::IDC_BUTTON_AND,
    CDlgSelCheckor::IDC_BUTTON_OR, CDlgSelCheckor::IDC_BUTTON_OPEN, CDlgSelCheckor::IDC_BUTTON_CLOSE,
    CDlgSelCheckor::IDC_BUTTON_NEXT, CDlgSelCheckor::IDC_BUTTON_ADD,
    1869, 1870, 1871,
    13,
};

} // namespace

const DialogTemplate& CDlgSelCheckor::Template()
{
    static const DialogTemplate tmpl = MakeTemplate(
        kIds, {IDD, 1625, IDC_GROUP_EXPRESSION, IDC_STATIC_KEYWORD, IDC_STATIC_ATTRIBUTE, 1375, 1378, 1379, 1380, 1381,
               1382, 1383, 1376, 1377, &CSortListCtrl::New, {}});
    return tmpl;
}

// Pairs a field name with the string id of its heading. The order is a contract: UserCells returns
// its values in the same order, RowItem expects name, fax number and extension in the first three
// places, and CDlgSelBadge replaces the first entry with two columns of its own.
const std::vector<CFlowBuilderDialog::ColumnDesc>& CDlgSelCheckor::UserColumns()
{
    static const std::vector<ColumnDesc> columns{
        {QStringLiteral("SUserName"), 1823}, {QStringLiteral("FaxTel"), 1827},   {QStringLiteral("FaxExt"), 1828},
        {QStringLiteral("SPosition"), 1826}, {QStringLiteral("OfficeTel"), 1829}, {QStringLiteral("OfficeExt"), 1830},
        {QStringLiteral("MobileTel"), 1831}, {QStringLiteral("Email"), 1832},     {QStringLiteral("MSN"), 1833},
        {QStringLiteral("QQ"), 1834},        {QStringLiteral("Province"), 1835},  {QStringLiteral("City"), 1837},
        {QStringLiteral("SSection"), 1824},  {QStringLiteral("Remark"), 1836},
    };
    return columns;
}

// Fourteen values, one for each entry of UserColumns and in the same order. A field added to one
// must be added at the same place in the other, or the texts appear under the wrong headings.
QStringList CDlgSelCheckor::UserCells(const UserInfo_s& user)
{
    return {user.SUserName, user.FaxTel,   user.FaxExt, user.SPosition, user.OfficeTel,
            user.OfficeExt, user.MobileTel, user.Email,  user.MSN,       user.QQ,
            user.Province,  user.City,      user.SSection, user.Remark};
}

// Qt emits itemDoubleClicked only for an item, so a double click on the empty part of the list
// adds nothing and no row has to be checked.
CDlgSelCheckor::CDlgSelCheckor(QWidget* parent) : CFlowBuilderDialog(Template(), kIds, parent)
{
    m_pListUser = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST_USER));
    connect(m_pListUser, &QTreeWidget::itemDoubleClicked, this, &CDlgSelCheckor::OnAdd);
}

// Returns the columns in the order they were inserted, so a position in the result is also a
// column index of the list.
std::vector<CFlowBuilderDialog::ColumnDesc> CDlgSelCheckor::MakeColumns()
{
    const std::vector<ColumnDesc>& columns = UserColumns();
    InsertColumns(columns, [this](const QString& header) { return m_pListUser->CalcColumnWidth(header); });
    m_pListUser->header()->setSortIndicatorShown(true);
    return columns;
}

bool CDlgSelCheckor::SearchUsers(const QString& column, const QString& pattern, const CDBCondition& eligible,
                                 std::vector<UserInfo_s>& users)
{
    return CDBUser::GetLocalUsersByPermission(users, column, pattern, eligible);
}

void CDlgSelCheckor::FillList()
{
    m_pListUser->clear();
    for (const UserInfo_s& user : m_vecUsers) {
        const QStringList cells = UserCells(user);
        // The row is created with the name as its first cell, which is why the loop below starts
        // at column 1.
        const int row = m_pListUser->InsertItem(m_pListUser->GetItemCount(), cells.front());
        m_pListUser->SetItemDataEx(row, user.SUserID);
        for (int column = 1; column < cells.size(); ++column)
            m_pListUser->SetItemText(row, column, cells[column]);
    }
}

// One word per user found, in the same form that RowItem gives for a row.
QStringList CDlgSelCheckor::MakeWords() const
{
    QStringList words;
    for (const UserInfo_s& user : m_vecUsers)
        words << MakeRecipient(user.SUserName, user.FaxTel, user.FaxExt);
    return words;
}

// Takes the texts from the row itself, so the right user is added even after sorting has moved the
// rows away from the order of m_vecUsers.
QString CDlgSelCheckor::RowItem(int row) const
{
    return MakeRecipient(m_pListUser->GetItemText(row, 0), m_pListUser->GetItemText(row, 1),
                         m_pListUser->GetItemText(row, 2));
}

// The expression is checked against the users passed in, not against m_vecUsers, which holds just
// the users of the list.
bool CDlgSelCheckor::CheckExpression(const std::vector<UserInfo_s>& users) const
{
    return CheckAuditFlow(m_strExpression, users);
}
