#include "CDlgSelCheckor.h"

#include "ApprovalFlow.h"
#include "CDBUser.h"
#include "CEditEx.h"
#include "MsgBox.h"
#include "CSortListCtrl.h"
#include "RecipientText.h"
#include "UiString.h"

#include <QHeaderView>

namespace {

enum {
    IDC_GROUP_EXPRESSION = 1371,
    IDC_STATIC_KEYWORD = 1372,
    IDC_STATIC_ATTRIBUTE = 1374,
};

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
    static const DialogTemplate tmpl{
        IDD, 400, 262, 1625, "MS Shell Dlg", 9,
        {
            {IDC_GROUP_EXPRESSION, DlgKind::GroupBox, 1375, 7, 4, 386, 66},
            {IDC_EDIT_EXPRESSION, DlgKind::Custom, 0, 14, 16, 372, 48, 0, nullptr, &CEditEx::New},
            {IDC_STATIC_KEYWORD, DlgKind::Static, 1378, 7, 80, 36, 10},
            {IDC_EDIT_KEYWORD, DlgKind::Edit, 0, 44, 78, 110, 14},
            {IDC_STATIC_ATTRIBUTE, DlgKind::Static, 1379, 162, 80, 30, 10},
            {IDC_COMBO_ATTRIBUTE, DlgKind::ComboDropList, 0, 194, 78, 90, 14},
            {IDC_BUTTON_SEARCH, DlgKind::DefPushButton, 1380, 292, 77, 50, 15},
            {IDC_LIST_USER, DlgKind::Custom, 0, 7, 98, 386, 136, 0, nullptr, &CSortListCtrl::New},
            {IDC_BUTTON_AND, DlgKind::PushButton, 1381, 7, 241, 28, 14},
            {IDC_BUTTON_OR, DlgKind::PushButton, 1382, 38, 241, 28, 14},
            {IDC_BUTTON_OPEN, DlgKind::PushButton, 0, 69, 241, 28, 14, 0, "("},
            {IDC_BUTTON_CLOSE, DlgKind::PushButton, 0, 100, 241, 28, 14, 0, ")"},
            {IDC_BUTTON_NEXT, DlgKind::PushButton, 0, 131, 241, 28, 14, 0, "\u2192"},
            {IDC_BUTTON_ADD, DlgKind::PushButton, 1383, 180, 241, 50, 14},
            {IDOK, DlgKind::PushButton, 1376, 289, 241, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1377, 343, 241, 50, 14},
        },
    };
    return tmpl;
}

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

QStringList CDlgSelCheckor::UserCells(const UserInfo_s& user)
{
    return {user.SUserName, user.FaxTel,   user.FaxExt, user.SPosition, user.OfficeTel,
            user.OfficeExt, user.MobileTel, user.Email,  user.MSN,       user.QQ,
            user.Province,  user.City,      user.SSection, user.Remark};
}

CDlgSelCheckor::CDlgSelCheckor(QWidget* parent) : CFlowBuilderDialog(Template(), kIds, parent)
{
    m_pListUser = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST_USER));
    connect(m_pListUser, &QTreeWidget::itemDoubleClicked, this, &CDlgSelCheckor::OnAdd);
}

std::vector<CFlowBuilderDialog::ColumnDesc> CDlgSelCheckor::MakeColumns()
{
    const std::vector<ColumnDesc>& columns = UserColumns();
    QStringList headers;
    for (const ColumnDesc& column : columns)
        headers << LoadUiString(column.header);
    m_pListUser->setColumnCount(int(headers.size()));
    m_pListUser->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i) {
        m_pListUser->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        m_pListUser->header()->resizeSection(i, m_pListUser->CalcColumnWidth(headers[i]));
    }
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
        const int row = m_pListUser->InsertItem(m_pListUser->GetItemCount(), cells.front());
        m_pListUser->SetItemDataEx(row, user.SUserID);
        for (int column = 1; column < cells.size(); ++column)
            m_pListUser->SetItemText(row, column, cells[column]);
    }
}

QStringList CDlgSelCheckor::MakeWords() const
{
    QStringList words;
    for (const UserInfo_s& user : m_vecUsers)
        words << MakeRecipient(user.SUserName, user.FaxTel, user.FaxExt);
    return words;
}

QString CDlgSelCheckor::RowItem(int row) const
{
    return MakeRecipient(m_pListUser->GetItemText(row, 0), m_pListUser->GetItemText(row, 1),
                         m_pListUser->GetItemText(row, 2));
}

bool CDlgSelCheckor::CheckExpression(const std::vector<UserInfo_s>& users) const
{
    return CheckAuditFlow(m_strExpression, users);
}
