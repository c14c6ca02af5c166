/*
 * Lets the user search contacts, tick some and hand them to the caller's vector, and also add,
 * delete or edit contacts on the way. Each search goes through m_search, which was given the
 * keyword, property, kind and list controls. OK takes the ticked rows, whereas Delete and Edit
 * work on the highlighted ones. Those two, like New, change the stored contacts directly, so
 * cancelling the chooser does not undo them.
 */
#include "CDlgSelContact.h"

#include "AppMessageBox.h"
#include "CChangeRun.h"
#include "CDBContact.h"
#include "CDlgContact.h"
#include "CSortListCtrl.h"
#include "FieldChecks.h"
#include "MsgBox.h"
#include "UiString.h"

#include <QPushButton>

namespace {

enum {
    IDC_LIST = 1122,
    IDC_EDIT_KEYWORD = 1123,
    IDC_BUTTON_SEARCH = 1124,
    IDC_COMBO_PROPERTY = 1127,
    IDC_COMBO_KIND = 1016,
    IDC_BUTTON_NEW = 2236,
    IDC_BUTTON_DELETE = 2237,
    IDC_BUTTON_EDIT = 2238,
};

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_SELECT_FIRST = 1850;
constexpr unsigned int IDS_NO_DELETE = 1851;
constexpr unsigned int IDS_NO_EDIT = 1848;
constexpr unsigned int IDS_CONFIRM_DELETE = 1847;

} // namespace

const DialogTemplate& CDlgSelContact::Template()
{
    // Built on the first call and shared by later dialogs. The ids here must match those given to
    // m_search and to the button lookups in the constructor.
    static const DialogTemplate tmpl{
        IDD, 523, 265, 1640, "MS Shell Dlg", 9,
        {
            {1532, DlgKind::Static, 1534, 8, 8, 36, 10},
            {IDC_EDIT_KEYWORD, DlgKind::Edit, 0, 46, 6, 110, 12},
            {1533, DlgKind::Static, 1535, 164, 8, 28, 10},
            {IDC_COMBO_PROPERTY, DlgKind::ComboDropList, 0, 194, 6, 90, 12},
            {1319, DlgKind::Static, 1320, 292, 8, 54, 10},
            {IDC_COMBO_KIND, DlgKind::ComboDropList, 0, 348, 6, 90, 12},
            {IDC_BUTTON_SEARCH, DlgKind::PushButton, 1536, 446, 5, 50, 14},
            {IDC_LIST, DlgKind::Custom, 0, 8, 24, 507, 194, 0, nullptr, CSortListCtrl::New},
            {2225, DlgKind::PushButton, 0, 8, 222, 46, 14, 0, "全选"},
            {2227, DlgKind::PushButton, 0, 58, 222, 46, 14, 0, "反选"},
            {2226, DlgKind::PushButton, 0, 108, 222, 46, 14, 0, "高亮全选"},
            {2228, DlgKind::PushButton, 0, 158, 222, 46, 14, 0, "高亮反选"},
            {IDC_BUTTON_NEW, DlgKind::PushButton, 0, 377, 222, 42, 14, 0, "新增"},
            {IDC_BUTTON_DELETE, DlgKind::PushButton, 0, 425, 222, 42, 14, 0, "删除"},
            {IDC_BUTTON_EDIT, DlgKind::PushButton, 0, 473, 222, 42, 14, 0, "编辑"},
            {IDOK, DlgKind::DefPushButton, 1539, 409, 244, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1540, 465, 244, 50, 14},
        },
    };
    return tmpl;
}

// The base class is built first, so the template's controls exist by the time m_search is given
// their ids. The result vector belongs to the caller and must outlive the dialog.
CDlgSelContact::CDlgSelContact(std::vector<ContactInfo_s>* result, QWidget* parent)
    : CSkinDialog(Template(), parent), m_pResult(result),
      m_search(*this, {IDC_EDIT_KEYWORD, IDC_COMBO_PROPERTY, IDC_COMBO_KIND, IDC_LIST}, ChooserKinds(), true)
{
    m_listContacts = m_search.List();
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDC_BUTTON_SEARCH), &QPushButton::clicked, this, &CDlgSelContact::OnBnClickedSearch);
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgSelContact::OnBnClickedOk);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(IDC_BUTTON_NEW), &QPushButton::clicked, this, &CDlgSelContact::OnBnClickedNew);
    connect(button(IDC_BUTTON_DELETE), &QPushButton::clicked, this, &CDlgSelContact::OnBnClickedDelete);
    connect(button(IDC_BUTTON_EDIT), &QPushButton::clicked, this, &CDlgSelContact::OnBnClickedEdit);
    ConnectCheckButtons(this, m_listContacts);
}

bool CDlgSelContact::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_listContacts->m_bCheckBoxMode = true;
    // The search controls are set up before the first search runs, so the dialog opens with
    // results already listed.
    m_search.SetUp();
    OnBnClickedSearch();
    return true;
}

void CDlgSelContact::OnBnClickedSearch()
{
    m_search.Search(m_arrFound);
}

void CDlgSelContact::OnBnClickedOk()
{
    if (m_listContacts->GetSelectedCount() == 0) {
        RefuseField(this, IDS_SELECT_FIRST, nullptr);
        return;
    }
    // Ticked rows are appended in list order, and whatever the vector held before stays in front
    // of them. The contact is rebuilt from the row by GetContactRow, without a new database read.
    for (int row = 0; row < m_listContacts->GetItemCount(); ++row)
        if (m_listContacts->IsTicked(row)) {
            ContactInfo_s contact;
            GetContactRow(m_listContacts, row, contact);
            m_pResult->push_back(contact);
        }
    accept();
}

void CDlgSelContact::OnBnClickedNew()
{
    ContactInfo_s contact;
    // The form has already written the contact when this returns true; only the list still has to
    // show it. After a cancel the list is left alone.
    if (NewPrivateContact(contact))
        FillContactList(m_listContacts, {contact});
}

void CDlgSelContact::OnBnClickedDelete()
{
    HighlightSelection highlighted(m_listContacts);
    std::vector<int> rows;
    // Collects the highlighted rows in ascending order; a tick alone does not mark a row for
    // deletion.
    for (int row = 0; row < m_listContacts->GetItemCount(); ++row)
        if (m_listContacts->topLevelItem(row)->isSelected())
            rows.push_back(row);
    if (rows.empty()) {
        RefuseField(this, IDS_SELECT_FIRST, nullptr);
        return;
    }
    // All rows are tested before the question is asked and before anything is deleted. One public
    // contact or internal user among five highlighted rows refuses the whole request, and the
    // other four stay.
    for (int row : rows) {
        const int kind = ContactKindOf(m_listContacts->GetItemText(row, 0), ROW_PUBLIC);
        if (kind == ROW_PUBLIC || kind == ROW_USER) {
            RefuseField(this, IDS_NO_DELETE, nullptr);
            return;
        }
    }
    if (AppMessageBox(this, IDS_CONFIRM_DELETE, IDS_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A contact the database kept keeps its row, as do the rows not come to yet.
    CChangeRun::InOrder(this, std::vector<int>(rows.rbegin(), rows.rend()), [this](int row) {
        if (!CDBContact::DelContact(m_listContacts->GetItemData(row), true))
            return false;
        DeleteContactRow(m_listContacts, row);
        return true;
    });
}

void CDlgSelContact::OnBnClickedEdit()
{
    HighlightSelection highlighted(m_listContacts);
    POSITION pos = m_listContacts->GetFirstSelectedItemPosition();
    if (!pos) {
        RefuseField(this, IDS_SELECT_FIRST, nullptr);
        return;
    }
    // Only the first highlighted row is edited, however many are highlighted.
    const int row = m_listContacts->GetNextSelectedItem(pos);
    ContactInfo_s contact;
    GetContactRow(m_listContacts, row, contact);
    // A row without a contact id has nothing to open, so the click ends without a message.
    if (contact.ContactID == 0)
        return;
    if (contact.Private == ROW_PUBLIC || contact.Private == ROW_USER) {
        RefuseField(this, IDS_NO_EDIT, nullptr);
        return;
    }
    // Public contacts and internal users were turned away above, so the form is opened as editable
    // and private.
    CDlgContact dialog(contact.ContactID, true, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row is refreshed from the database, not from the form, and so shows what was stored. If
    // that read fails, the row keeps its earlier texts.
    ContactInfo_s edited;
    if (CDBContact::GetContact(edited, contact.ContactID, true))
        SetContactRow(m_listContacts, row, edited);
}

void ChooseContacts(std::vector<ContactInfo_s>& contacts)
{
    // The result of exec is not needed: the vector grows only when OK is accepted, so after a
    // cancel the caller finds it unchanged.
    CDlgSelContact dialog(&contacts);
    dialog.exec();
}
