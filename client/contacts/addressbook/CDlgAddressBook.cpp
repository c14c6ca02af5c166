/*
 * Lists contacts and groups in one table and sends each action to the matching editor or database
 * class. The search bar member owns the query controls, and the dialog works on the same list
 * widget through m_listContacts. Actions read the selected row back into a ContactInfo_s and
 * branch on its Private value, which marks public contacts and groups apart from private contacts.
 * After an add or edit the record is fetched from the database again and only its row is updated,
 * without a new search.
 */
#include "CDlgAddressBook.h"

#include "AppMessageBox.h"
#include "CChangeRun.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDlgContact.h"
#include "CDlgGroup.h"
#include "CSortListCtrl.h"
#include "FieldChecks.h"
#include "MsgBox.h"

#include <QPushButton>
#include <QResizeEvent>

namespace {

// These ids tie together the layout, the search bar's set-up and the resize code. The search
// button has no id here because it uses IDOK.
enum {
    IDC_EDIT_KEYWORD = 1009,
    IDC_COMBO_PROPERTY = 1010,
    IDC_BUTTON_ADDCONTACT = 1011,
    IDC_BUTTON_DELETE = 1012,
    IDC_BUTTON_EDIT = 1013,
    IDC_BUTTON_VIEW = 1014,
    IDC_LIST = 1015,
    IDC_COMBO_KIND = 1016,
    IDC_BUTTON_ADDGROUP = 2234,
};

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_CONFIRM_DELETE = 1847;
constexpr unsigned int IDS_NO_EDIT = 1848;
constexpr unsigned int IDS_SELECT_TO_DELETE = 1849;
constexpr unsigned int IDS_SELECT_FIRST = 1850;
constexpr unsigned int IDS_NO_DELETE = 1851;
// The button row keeps this distance from the bottom edge.
constexpr int kButtonRowOffset = 30;
// Buttons that follow the bottom edge on a resize. A button added to the bottom row of the layout
// must be listed here too, or it stays behind when the window grows.
const int kButtonRow[] = {IDC_BUTTON_ADDCONTACT, IDC_BUTTON_ADDGROUP, IDC_BUTTON_DELETE, IDC_BUTTON_EDIT,
                          IDC_BUTTON_VIEW, IDCANCEL};

// The first selected row; -1 when none is.
int FirstSelectedRow(CSortListCtrl* list)
{
    POSITION pos = list->GetFirstSelectedItemPosition();
    // GetNextSelectedItem returns the row at pos and moves pos on; taking one step gives the first
    // selected row.
    return pos ? list->GetNextSelectedItem(pos) : -1;
}

} // namespace

// Search is the default button and carries IDOK, while IDCANCEL is the button that closes the
// window. The list must be created by CSortListCtrl::New, as the code here uses it through that
// type.
const DialogTemplate& CDlgAddressBook::Template()
{
    static const DialogTemplate tmpl{
        IDD, 504, 214, 1620, "MS Shell Dlg", 9,
        {
            {1314, DlgKind::Static, 1316, 8, 8, 36, 10},
            {IDC_EDIT_KEYWORD, DlgKind::Edit, 0, 46, 6, 110, 12},
            {1317, DlgKind::Static, 1318, 164, 8, 28, 10},
            {IDC_COMBO_PROPERTY, DlgKind::ComboDropList, 0, 194, 6, 90, 12},
            {1319, DlgKind::Static, 1320, 292, 8, 54, 10},
            {IDC_COMBO_KIND, DlgKind::ComboDropList, 0, 348, 6, 90, 12},
            {IDOK, DlgKind::DefPushButton, 1321, 446, 5, 50, 14},
            {IDC_LIST, DlgKind::Custom, 0, 8, 24, 488, 166, 0, nullptr, CSortListCtrl::New},
            {IDC_BUTTON_ADDCONTACT, DlgKind::PushButton, 1322, 8, 196, 60, 14},
            {IDC_BUTTON_ADDGROUP, DlgKind::PushButton, 2245, 74, 196, 60, 14},
            {IDC_BUTTON_DELETE, DlgKind::PushButton, 1323, 140, 196, 50, 14},
            {IDC_BUTTON_EDIT, DlgKind::PushButton, 1324, 196, 196, 50, 14},
            {IDC_BUTTON_VIEW, DlgKind::PushButton, 1325, 252, 196, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1326, 308, 196, 50, 14},
        },
    };
    return tmpl;
}

// The search bar is given this dialog and its control ids, which works because the base class has
// built the controls from the template by then.
CDlgAddressBook::CDlgAddressBook(QWidget* parent)
    : CSkinDialog(Template(), parent),
      m_search(*this, {IDC_EDIT_KEYWORD, IDC_COMBO_PROPERTY, IDC_COMBO_KIND, IDC_LIST}, AddressBookKinds(), false)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    m_listContacts = m_search.List();
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    // IDOK starts a search and does not accept the dialog, so the window stays open for further
    // work.
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedSearch);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(IDC_BUTTON_ADDCONTACT), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedAddContact);
    connect(button(IDC_BUTTON_ADDGROUP), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedAddGroup);
    connect(button(IDC_BUTTON_DELETE), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedDelete);
    connect(button(IDC_BUTTON_EDIT), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedEdit);
    connect(button(IDC_BUTTON_VIEW), &QPushButton::clicked, this, &CDlgAddressBook::OnBnClickedView);
    connect(m_listContacts, &QTreeWidget::itemDoubleClicked, this, &CDlgAddressBook::OnNMDblclkList);
}

QString CDlgAddressBook::MapGroupColumn(const QString& column)
{
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end.
    return ::MapGroupColumn(column);
}

bool CDlgAddressBook::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The bar is set up before the first search below, which depends on its controls being ready.
    m_search.SetUp();
    // The window opens at its smallest.
    m_minSize = size();
    setMinimumSize(m_minSize);
    OnBnClickedSearch();
    return true;
}

void CDlgAddressBook::OnBnClickedSearch()
{
    // The vector is needed for the call but not kept. Later actions take their data from the list
    // rows, not from this result.
    std::vector<ContactInfo_s> found;
    m_search.Search(found);
}

// Cancelling the editor, or failing to read the new record back, leaves the list alone.
void CDlgAddressBook::OnBnClickedAddContact()
{
    ContactInfo_s contact;
    if (NewPrivateContact(contact))
        FillContactList(m_listContacts, {contact});
}

void CDlgAddressBook::OnBnClickedAddGroup()
{
    // The id -1 stands for a group that does not exist yet; after acceptance the dialog is asked
    // for the id it was stored under.
    CDlgGroup dialog(-1, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Group_s group;
    if (CDBGroup::GetGroupByInc(dialog.GetGroupID(), group))
        FillContactList(m_listContacts, {GroupAsRow(group)});
}

// Works in three passes: collect the selected rows, refuse if one of them is public, then delete
// after a confirmation. The rows are collected first because removing them during the walk would
// change the selection being walked.
void CDlgAddressBook::OnBnClickedDelete()
{
    std::vector<int> rows;
    POSITION pos = m_listContacts->GetFirstSelectedItemPosition();
    while (pos)
        rows.push_back(m_listContacts->GetNextSelectedItem(pos));
    if (rows.empty()) {
        RefuseField(this, IDS_SELECT_TO_DELETE, nullptr);
        return;
    }
    const QString publicKind = ContactKindText(ROW_PUBLIC);
    // One public row stops the whole deletion before the question is asked: with rows 1, 3 and 4
    // selected and row 3 public, nothing is deleted. The test compares the kind text in column 0,
    // so it depends on that column showing ContactKindText.
    for (int row : rows)
        if (m_listContacts->GetItemText(row, 0) == publicKind) {
            RefuseField(this, IDS_NO_DELETE, nullptr);
            return;
        }
    if (AppMessageBox(this, IDS_CONFIRM_DELETE, IDS_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // From the last row up, so that each removal leaves the rows still to come where they are. A
    // row whose record the database kept stays, and so do the rows not come to yet: the list shows
    // what is stored.
    CChangeRun::InOrder(this, std::vector<int>(rows.rbegin(), rows.rend()), [this](int row) {
        // The record is taken from the row when its turn comes. With rows 2 and 5 selected, row 5
        // goes first and row 2 still has its number afterwards.
        ContactInfo_s contact;
        GetContactRow(m_listContacts, row, contact);
        // Groups and contacts are stored separately, so the same id number may exist in both;
        // Private decides which delete is called.
        const bool deleted = contact.Private == ROW_GROUP ? CDBGroup::DelGroup(contact.ContactID)
                                                          : CDBContact::DelContact(contact.ContactID, true);
        if (deleted)
            DeleteContactRow(m_listContacts, row);
        return deleted;
    });
}

// Edits the first selected row even when several are selected. Without a selection it returns
// silently, unlike the View button, which shows a message.
void CDlgAddressBook::OnBnClickedEdit()
{
    const int row = FirstSelectedRow(m_listContacts);
    if (row < 0)
        return;
    ContactInfo_s contact;
    GetContactRow(m_listContacts, row, contact);
    // An id of 0 names no stored record to open, so the row is passed over.
    if (contact.ContactID == 0)
        return;
    if (contact.Private == ROW_PUBLIC) {
        RefuseField(this, IDS_NO_EDIT, nullptr);
        return;
    }
    if (contact.Private == ROW_GROUP) {
        CDlgGroup dialog(contact.ContactID, true);
        Group_s group;
        // The row is rewritten from the database, not from the dialog's fields, so it shows what
        // was stored. After a cancel or a failed read the old text stays.
        if (dialog.exec() == QDialog::Accepted && CDBGroup::GetGroupByInc(dialog.GetGroupID(), group))
            SetContactRow(m_listContacts, row, GroupAsRow(group));
        return;
    }
    CDlgContact dialog(contact.ContactID, true, true);
    ContactInfo_s edited;
    if (dialog.exec() == QDialog::Accepted && CDBContact::GetContact(edited, contact.ContactID, true))
        SetContactRow(m_listContacts, row, edited);
}

void CDlgAddressBook::OnBnClickedView()
{
    ViewSelected(true);
}

void CDlgAddressBook::OnNMDblclkList()
{
    ViewSelected(false);
}

// Shared by the View button and the double-click: the button passes true so that a missing
// selection is reported, while a double-click with nothing selected is ignored.
void CDlgAddressBook::ViewSelected(bool mustSelect)
{
    const int row = FirstSelectedRow(m_listContacts);
    if (row < 0) {
        if (mustSelect)
            RefuseField(this, IDS_SELECT_FIRST, nullptr);
        return;
    }
    ContactInfo_s contact;
    GetContactRow(m_listContacts, row, contact);
    if (contact.ContactID == 0)
        return;
    // Both editors get false as their second argument, which opens them for reading, so their
    // result is not needed and no row is updated.
    if (contact.Private == ROW_GROUP) {
        CDlgGroup dialog(contact.ContactID, false);
        dialog.exec();
    } else {
        CDlgContact dialog(contact.ContactID, false, true);
        dialog.exec();
    }
}

void CDlgAddressBook::resizeEvent(QResizeEvent* event)
{
    CSkinDialog::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

// The list's bottom edge and the tops of the buttons are set to the same height: at a client
// height of 400 both land on 370. The list's right edge follows the full width cx.
void CDlgAddressBook::OnSize(int cx, int cy)
{
    SetCtrlRight(cx, IDC_LIST);
    SetCtrlBottom(cy - kButtonRowOffset, IDC_LIST);
    for (int id : kButtonRow)
        MoveCtrlTop(cy - kButtonRowOffset, id);
}
