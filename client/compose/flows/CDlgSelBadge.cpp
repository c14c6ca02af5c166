/*
 * Supplies the seal-specific parts of the flow dialog: its columns, search, rows and expression
 * items. A search result in m_vecUsers becomes rows through FillList, where column 0 shows one
 * seal of the user and can be switched in place to another. RowItem then builds the flow item from
 * the cells, so the seal picked there is the one added. The seal names come from m_vecBadges,
 * except during an in-cell edit, which reads them from the database again.
 */
#include "CDlgSelBadge.h"

#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBUser.h"
#include "CDlgSelCheckor.h"
#include "MsgBox.h"
#include "CListCtrlCell.h"

#include <QComboBox>

namespace {

enum {
    IDC_GROUP_EXPRESSION = 1342,
    IDC_STATIC_KEYWORD = 1343,
    IDC_STATIC_ATTRIBUTE = 1344,
};

// The seal-name column searched through the seal table rather than a column of the users.
const QString kBadgeColumn = QStringLiteral("BadgeID");

// Rows 20 pixels high, as tall as the in-cell seal box.
constexpr int kRowHeight = 20;
// Sorted on a header click, the direction changing with each click; numbers before texts.
constexpr int kSortToggle = 4;
constexpr int kSortNumbersThenTexts = 6;

// Filled by position, so the entries must keep the order of the fields in CFlowBuilderDialog::Ids.
// The template and the base class both get this one set, which keeps the controls created and the
// controls looked up the same.
const CFlowBuilderDialog::Ids kIds{
    CDlgSelBadge::IDC_EDIT_EXPRESSION, CDlgSelBadge::IDC_EDIT_KEYWORD, CDlgSelBadge::IDC_COMBO_ATTRIBUTE,
    CDlgSelBadge::IDC_BUTTON_SEARCH, CDlgSelBadge::IDC_LIST_USER, CDlgSelBadge::IDC_BUTTON_AND,
    CDlgSelBadge::IDC_BUTTON_OR, CDlgSelBadge::IDC_BUTTON_OPEN, CDlgSelBadge::IDC_BUTTON_CLOSE,
    CDlgSelBadge::IDC_BUTTON_NEXT, CDlgSelBadge::IDC_BUTTON_ADD,
    1874, 1875, 1876,
    14,
};

// The names of the user's seals, in the order of the user's seal list.
QStringList UserBadgeNames(const UserInfo_s& user, const std::vector<BadgeList_s>& badges)
{
    QStringList names;
    BadgeIdsToNames(user.BadgeList, badges, names);
    return names;
}

} // namespace

const DialogTemplate& CDlgSelBadge::Template()
{
    static const DialogTemplate tmpl = MakeTemplate(
        kIds, {IDD, 1622, IDC_GROUP_EXPRESSION, IDC_STATIC_KEYWORD, IDC_STATIC_ATTRIBUTE, 1345, 1348, 1349, 1350, 1351,
               1352, 1353, 1346, 1347, &CListCtrlCell::New,
               // The in-cell seal box of column 0.
               {{IDC_COMBO_BADGE, DlgKind::ComboDropList, 0, 0, 0, 80, 14, DlgStyle::Hidden}}});
    return tmpl;
}

// The cast holds because the template makes the list with CListCtrlCell::New. A double click adds
// the row's item, and one reported with a negative row is ignored.
CDlgSelBadge::CDlgSelBadge(QWidget* parent) : CFlowBuilderDialog(Template(), kIds, parent)
{
    m_pListUser = static_cast<CListCtrlCell*>(GetDlgItem(IDC_LIST_USER));
    connect(m_pListUser, &CListCtrlCell::DblClick, this, [this](int row, int) {
        if (row >= 0)
            OnAdd();
    });
}

// The seals are read before the base class starts up, because FillList, MakeWords and
// CheckExpression all need them to turn seal ids into names.
bool CDlgSelBadge::OnInitDialog()
{
    CDBBadge::GetBadges(m_vecBadges);
    return CFlowBuilderDialog::OnInitDialog();
}

// Column 0 is the seal and column 1 the user name under a heading of its own, so the shared user
// columns are taken from their second entry on. Fax number and extension thus land in columns 2
// and 3, where RowItem reads them. The sort types and the edit callbacks refer to columns by index
// and are set after InsertColumns has made them.
std::vector<CFlowBuilderDialog::ColumnDesc> CDlgSelBadge::MakeColumns()
{
    std::vector<ColumnDesc> columns{{kBadgeColumn, 1872}, {QStringLiteral("SUserName"), 1873}};
    const std::vector<ColumnDesc>& users = CDlgSelCheckor::UserColumns();
    columns.insert(columns.end(), users.begin() + 1, users.end());
    InsertColumns(columns, [this](const QString& header) { return m_pListUser->CalcColumnWidth(header); });
    for (int i = 0; i < int(columns.size()); ++i)
        m_pListUser->SetColumnType(i, kSortToggle, kSortNumbersThenTexts);
    m_pListUser->SetColumnEditCallbacks(0, &CDlgSelBadge::OnBeginBadgeEdit, &CDlgSelBadge::OnEndBadgeEdit,
                                        GetDlgItem(IDC_COMBO_BADGE));
    return columns;
}

// A seal name is not stored with the user, so it is looked up in two steps: first the seals
// matching the pattern, then the users holding one of their ids. If the pattern matches seals 3
// and 7, users are searched for the ids "3" and "7".
bool CDlgSelBadge::SearchUsers(const QString& column, const QString& pattern, const CDBCondition& eligible,
                               std::vector<UserInfo_s>& users)
{
    if (column != kBadgeColumn)
        return CDBUser::GetLocalUserWithBadges(users, column, pattern, eligible);
    std::vector<BadgeList_s> badges;
    if (!CDBBadge::GetBadge(badges, pattern))
        return false;
    // No matching seal is a search that found nobody, not a failure: the old users are dropped and
    // true is returned, without querying for an empty list of ids.
    if (badges.empty()) {
        users.clear();
        return true;
    }
    QStringList ids;
    for (const BadgeList_s& badge : badges)
        ids << QString::number(badge.BadgeID);
    return CDBUser::GetLocalUsersByPermission(users, QStringLiteral("BadgeList"), ids, eligible);
}

void CDlgSelBadge::FillList()
{
    m_pListUser->DeleteAllItems();
    for (const UserInfo_s& user : m_vecUsers) {
        // value(0) gives an empty text when none of the user's seals has a name in m_vecBadges,
        // where indexing an empty list would be out of range.
        const int row = m_pListUser->InsertItem(m_pListUser->GetItemCount(), UserBadgeNames(user, m_vecBadges).value(0));
        m_pListUser->topLevelItem(row)->setSizeHint(0, QSize(0, kRowHeight));
        // The user id comes back as userId in OnBeginBadgeEdit, which uses it to find the seals to
        // offer for this row.
        m_pListUser->SetRowData(row, quintptr(user.SUserID));
        const QStringList cells = CDlgSelCheckor::UserCells(user);
        // UserCells begins with the user name, and the seal occupies column 0, so each cell moves
        // one column to the right.
        for (int column = 0; column < cells.size(); ++column)
            m_pListUser->SetItemText(row, column + 1, cells[column]);
    }
}

// Gives one word for each pair of user and seal: a user with two seals yields two words, and one
// without a named seal yields none.
QStringList CDlgSelBadge::MakeWords() const
{
    QStringList words;
    for (const UserInfo_s& user : m_vecUsers)
        for (const QString& seal : UserBadgeNames(user, m_vecBadges))
            words << MakeBadgeHolderItem(user.SUserName, user.FaxTel, user.FaxExt, seal);
    return words;
}

// Reads the cells rather than m_vecUsers, because the seal chosen in the row exists only in its
// cell and sorting can put a row at another position than its user has in the vector.
QString CDlgSelBadge::RowItem(int row) const
{
    return MakeBadgeHolderItem(m_pListUser->GetItemText(row, 1), m_pListUser->GetItemText(row, 2),
                               m_pListUser->GetItemText(row, 3), m_pListUser->GetItemText(row, 0));
}

bool CDlgSelBadge::CheckExpression(const std::vector<UserInfo_s>& users) const
{
    return CheckBadgeFlow(m_strExpression, users, m_vecBadges);
}

int CDlgSelBadge::OnBeginBadgeEdit(QWidget** editor, int, int, QString* text, quintptr userId, CListCtrlCell*, int)
{
    auto* combo = static_cast<QComboBox*>(*editor);
    // Read afresh: the seals may have changed since the list was filled.
    UserInfo_s user;
    std::vector<BadgeList_s> badges;
    CDBUser::GetLocalUser(int(userId), user);
    CDBBadge::GetBadges(badges);
    combo->clear();
    combo->addItems(UserBadgeNames(user, badges));
    // A seal the user no longer holds is not found, which leaves the box with nothing selected;
    // OnEndBadgeEdit then keeps the cell's text unless the user picks one.
    combo->setCurrentIndex(combo->findText(*text, Qt::MatchExactly));
    return 1;
}

int CDlgSelBadge::OnEndBadgeEdit(QWidget** editor, int, int, QString* text, quintptr, CListCtrlCell*, int accept)
{
    const auto* combo = static_cast<QComboBox*>(*editor);
    if (accept != 0 && combo->currentIndex() >= 0)
        *text = combo->currentText();
    return accept;
}
