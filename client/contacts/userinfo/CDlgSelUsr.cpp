/*
 * Lets the user tick other local users and turns the ticks into the entries of m_arrReceiveCC. The
 * caller sets that list before exec(); OnInitDialog() ticks the rows it names, and OK rebuilds it
 * from the ticked rows. Cancel leaves it as it was.
 */
#include "CDlgSelUsr.h"

#include "CDBUser.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "MsgBox.h"
#include "RecipientText.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QPushButton>

namespace {
constexpr int IDC_LIST_USERS = 1309;
// Column c takes its width and its caption from the same index of these two arrays, so they must
// keep equal lengths.
const int kColumnWidths[] = {50, 70, 70, 70};
const unsigned int kColumnTexts[] = {1992, 1993, 1994, 1995};
} // namespace

const DialogTemplate& CDlgSelUsr::Template()
{
    static const DialogTemplate tmpl{
        IDD, 260, 200, 1641, "MS Shell Dlg", 9,
        {
            {IDC_LIST_USERS, DlgKind::Custom, 0, 8, 8, 244, 164, 0, nullptr, CSortListCtrl::New},
            {IDOK, DlgKind::DefPushButton, 1541, 146, 179, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1542, 202, 179, 50, 14},
        },
    };
    return tmpl;
}

CDlgSelUsr::CDlgSelUsr(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_listUsers = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST_USERS));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgSelUsr::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgSelUsr::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    QStringList captions;
    for (unsigned int id : kColumnTexts)
        captions << LoadUiString(id);
    m_listUsers->setColumnCount(int(captions.size()));
    m_listUsers->setHeaderLabels(captions);
    for (int c = 0; c < int(captions.size()); ++c)
        m_listUsers->setColumnWidth(c, FontScaledWidth(kColumnWidths[c], m_listUsers->font()));
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    const int self = CServer::GetUserInfo().SUserID;
    for (const UserInfo_s& user : users) {
        // The logged-on user is left out, as nobody picks himself for copies.
        if (user.SUserID == self)
            continue;
        const int row = m_listUsers->InsertItem(m_listUsers->GetItemCount(), QString());
        m_listUsers->SetItemDataEx(row, user.SUserID);
        m_listUsers->SetItemText(row, 1, user.SUserName);
        m_listUsers->SetItemText(row, 2, user.FaxTel);
        m_listUsers->SetItemText(row, 3, user.FaxExt);
        // The joined number and extension must equal an entry as a whole: a user with 5550100 and
        // 12 is ticked for "5550100:12" but not for "5550100".
        m_listUsers->SetTicked(row, m_arrReceiveCC.contains(JoinColonPair(user.FaxTel, user.FaxExt)));
    }
    m_listUsers->FitColumnsToTexts();
    return true;
}

void CDlgSelUsr::OnBnClickedOk()
{
    // Read again only to count the users; the entries themselves come from the rows on screen.
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    // With only the user (or no one) in the table there is nobody to choose, and the list stays.
    if (users.size() > 1) {
        // The list starts afresh, so it holds exactly the ticked rows, in the order the list shows
        // them.
        m_arrReceiveCC.clear();
        for (int row = 0; row < m_listUsers->GetItemCount(); ++row)
            if (m_listUsers->IsTicked(row))
                m_arrReceiveCC << JoinColonPair(m_listUsers->GetItemText(row, 2).trimmed(),
                                                m_listUsers->GetItemText(row, 3).trimmed());
    }
    accept();
}
