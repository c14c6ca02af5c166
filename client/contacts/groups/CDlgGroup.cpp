/*
 * Edits one group and its member list in a dialog. Opening it loads the stored group into the
 * controls, and UpdateData moves the name and remark between the edits and the two strings. Chosen
 * members stay in the list alone until OK, while removed ones leave the database at once. OK
 * rewrites the whole membership from the rows, so the list is the source of what gets stored. Both
 * database changes run inside a transaction that takes effect only through its final Commit.
 */
#include "CDlgGroup.h"

#include "AppMessageBox.h"
#include "CDBGroup.h"
#include "CDBTransaction.h"
#include "DatabaseRefusal.h"
#include "CDlgSelContact.h"
#include "CSortListCtrl.h"
#include "FieldChecks.h"
#include "MsgBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

enum {
    IDC_EDIT_NAME = 2229,
    IDC_EDIT_REMARK = 2230,
    IDC_LIST_MEMBERS = 2231,
    IDC_BUTTON_CHOOSE = 2236,
    IDC_BUTTON_REMOVE = 2237,
};

constexpr unsigned int IDS_NAME_LENGTH = 1811;
constexpr unsigned int IDS_ADD_FAILED = 1820;
constexpr unsigned int IDS_UPDATE_FAILED = 1821;
constexpr unsigned int IDS_SELECT_TO_DELETE = 1849;
constexpr unsigned int IDS_CAPTION = 1647;
// Column 18 of a contact row is the remark.
constexpr int kRemarkColumn = 18;

} // namespace

const DialogTemplate& CDlgGroup::Template()
{
    static const DialogTemplate tmpl{
        IDD, 510, 268, 1629, "MS Shell Dlg", 9,
        {
            {1413, DlgKind::GroupBox, 1433, 5, 3, 500, 64},
            {2232, DlgKind::Static, 1426, 12, 16, 50, 10},
            {IDC_EDIT_NAME, DlgKind::Edit, 0, 64, 14, 200, 12},
            {2233, DlgKind::Static, 1445, 12, 32, 50, 10},
            {IDC_EDIT_REMARK, DlgKind::Edit, 0, 64, 30, 434, 32, DlgStyle::Multiline},
            {2235, DlgKind::GroupBox, 0, 5, 70, 500, 174, 0, "成员列表"},
            {IDC_LIST_MEMBERS, DlgKind::Custom, 0, 12, 82, 486, 138, 0, nullptr, CSortListCtrl::New},
            {2225, DlgKind::PushButton, 0, 12, 224, 46, 14, 0, "全选"},
            {2227, DlgKind::PushButton, 0, 62, 224, 46, 14, 0, "反选"},
            {2226, DlgKind::PushButton, 0, 112, 224, 46, 14, 0, "高亮全选"},
            {2228, DlgKind::PushButton, 0, 162, 224, 46, 14, 0, "高亮反选"},
            {IDC_BUTTON_CHOOSE, DlgKind::PushButton, 2242, 362, 224, 66, 14},
            {IDC_BUTTON_REMOVE, DlgKind::PushButton, 2243, 432, 224, 66, 14},
            {IDOK, DlgKind::DefPushButton, 1446, 398, 249, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1447, 454, 249, 50, 14},
        },
    };
    return tmpl;
}

CDlgGroup::CDlgGroup(int groupId, bool editable, QWidget* parent)
    : CSkinDialog(Template(), parent), m_nGroupID(groupId), m_bEditable(editable)
{
    // The casts rely on the template above creating these ids with matching control kinds, so the
    // two have to change together.
    m_listMembers = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST_MEMBERS));
    m_editName = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NAME));
    m_editRemark = static_cast<QPlainTextEdit*>(GetDlgItem(IDC_EDIT_REMARK));
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDC_BUTTON_CHOOSE), &QPushButton::clicked, this, &CDlgGroup::OnBnClickedChoose);
    connect(button(IDC_BUTTON_REMOVE), &QPushButton::clicked, this, &CDlgGroup::OnBnClickedRemove);
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgGroup::OnBnClickedOk);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    ConnectCheckButtons(this, m_listMembers);
}

bool CDlgGroup::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // For a new group this record stays as constructed and supplies the starting name and remark.
    Group_s group;
    // A group that cannot be read leaves the editor empty; its OK then stops at the name.
    if (m_nGroupID != -1 && !CDBGroup::GetGroupByInc(m_nGroupID, group))
        return true;
    m_listMembers->m_bCheckBoxMode = true;
    m_strName = group.SName;
    m_strRemark = group.Remark;
    // The columns must be in place before the members are filled in, because removal and OK later
    // read the row texts back by column number.
    BuildContactColumns(m_arrColumns);
    InsertContactColumns(m_listMembers, m_arrColumns, true);
    m_listMembers->clear();
    if (m_nGroupID != -1) {
        std::vector<ContactInfo_s> members;
        CDBGroup::GetUserList(m_nGroupID, members);
        FillContactList(m_listMembers, members);
    }
    // With m_bEditable false the edits, the list and OK are all disabled, which leaves Cancel as
    // the way out. The four bare numbers are the selection buttons under the list.
    for (int id : {int(IDC_EDIT_NAME), int(IDC_EDIT_REMARK), int(IDC_LIST_MEMBERS), int(IDOK), int(IDC_BUTTON_CHOOSE),
                   int(IDC_BUTTON_REMOVE),
                   2225, 2226, 2227, 2228})
        GetDlgItem(id)->setEnabled(m_bEditable);
    UpdateData(false);
    return true;
}

// True copies the controls into the strings, false copies the strings into the controls. No check
// is made in either direction; OK tests the name itself.
void CDlgGroup::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strName = m_editName->text();
        m_strRemark = m_editRemark->toPlainText();
    } else {
        m_editName->setText(m_strName);
        m_editRemark->setPlainText(m_strRemark);
    }
}

void CDlgGroup::OnBnClickedChoose()
{
    // A cancelled chooser adds nothing to this vector, so the fill below then gets an empty list.
    // Nothing is stored here; the new members wait for OK.
    std::vector<ContactInfo_s> chosen;
    ChooseContacts(chosen);
    FillContactList(m_listMembers, chosen);
}

void CDlgGroup::OnBnClickedRemove()
{
    if (m_listMembers->GetSelectedCount() == 0) {
        AppMessageBox(this, IDS_SELECT_TO_DELETE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // Saves the name and remark typed so far, so that the UpdateData(false) at the end puts back
    // the same texts and not older ones.
    UpdateData(true);
    // Row numbers are gathered in ascending order, which the deletion further down depends on.
    std::vector<int> ticked;
    for (int row = 0; row < m_listMembers->GetItemCount(); ++row)
        if (m_listMembers->IsTicked(row))
            ticked.push_back(row);
    // The memberships go at once, whatever becomes of the editor: all the ticked ones, or, when the
    // database refuses, none, their rows staying as stored.
    if (m_nGroupID != -1 && !RemoveMembers(ticked)) {
        WarnChangeRefused(this);
        return;
    }
    // Rows go from the bottom up so that the remaining numbers stay right. With rows 1 and 3
    // ticked, 3 goes first and 1 after it; the other way round, old row 3 would have moved to 2.
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it)
        DeleteContactRow(m_listMembers, *it);
    UpdateData(false);
}

bool CDlgGroup::RemoveMembers(const std::vector<int>& rows) const
{
    // Each early return leaves the transaction without a Commit, so the memberships deleted before
    // the refusal stay stored.
    CDBTransaction transaction;
    if (!transaction.IsOpen())
        return false;
    for (int row : rows) {
        // A member is identified by its id together with its kind. The kind is worked out from the
        // text in column 0, so that column must keep showing it.
        const int kind = ContactKindOf(m_listMembers->GetItemText(row, 0), ROW_PUBLIC);
        if (!CDBGroup::DelGroupMember(m_nGroupID, m_listMembers->GetItemData(row), kind))
            return false;
    }
    return transaction.Commit();
}

void CDlgGroup::OnBnClickedOk()
{
    UpdateData(true);
    if (!IsNameLength(m_strName)) {
        RefuseField(this, IDS_NAME_LENGTH, m_editName);
        return;
    }
    Group_s group;
    // These values serve a new group. For an existing one the read below fills the record from the
    // database, so that fields the editor does not show keep their stored values.
    group.IncID = m_nGroupID;
    group.Belong = 0;
    group.IType = ROW_GROUP;
    group.Sort = 0;
    group.Enable = 1;
    if (m_nGroupID != -1)
        CDBGroup::GetGroupByInc(m_nGroupID, group);
    // Set after the read, or the stored name and remark would overwrite what the user typed.
    group.SName = m_strName;
    group.Remark = m_strRemark;
    // Refused, nothing of it is stored and the editor stays open with what the user made.
    if (!WriteGroup(group)) {
        WarnDatabaseRefusal(this, m_nGroupID == -1 ? IDS_ADD_FAILED : IDS_UPDATE_FAILED);
        return;
    }
    // Taken over only on success. After a refused add m_nGroupID is still -1, so another OK tries
    // the add again.
    m_nGroupID = group.IncID;
    accept();
}

bool CDlgGroup::WriteGroup(Group_s& group) const
{
    // The group and its members change together: a refusal half-way would otherwise leave a group
    // that lost members, or a new group without them.
    CDBTransaction transaction;
    if (!transaction.IsOpen())
        return false;
    if (m_nGroupID == -1) {
        // The id is known only once the row exists. It is then put in both IncID and InID, and the
        // ModiGroup below writes the completed record: a new id 57 gives both fields 57, and the
        // members get Belong 57.
        const int id = CDBGroup::AddGroup(group);
        if (id < 1)
            return false;
        group.IncID = id;
        group.InID = id;
    }
    if (m_bEditable && !CDBGroup::ModiGroup(group))
        return false;
    // The old memberships are cleared and the listed rows added again, so removed, added and
    // reordered members need no comparison with what was stored.
    if (!CDBGroup::DelGroupMember(group.IncID))
        return false;
    for (int row = 0; row < m_listMembers->GetItemCount(); ++row) {
        Group_s member;
        // For a member row InID is the contact's own id and Belong ties it to the group. Sort
        // takes the row number, so the order on screen is the order stored.
        member.InID = m_listMembers->GetItemData(row);
        member.Belong = group.InID;
        member.IType = ContactKindOf(m_listMembers->GetItemText(row, 0), ROW_PUBLIC);
        member.SName = m_listMembers->GetItemText(row, 1);
        member.Remark = m_listMembers->GetItemText(row, kRemarkColumn);
        member.Sort = row;
        member.Enable = 1;
        // A member listed twice is stored once: the second add finds the first row.
        if (CDBGroup::AddGroup(member) < 1)
            return false;
    }
    return transaction.Commit();
}
