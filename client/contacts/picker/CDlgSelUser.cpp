/*
 * Turns address book rows into address texts, items each closed by ';', and gathers them in two
 * edit boxes. A search fills the list and m_arrFound; the two buttons and a double click then all
 * go through AppendSelected, which adds the chosen rows to one of the member strings. Those
 * strings and the boxes are matched only by UpdateData, so code that changes a string reads the
 * boxes first and writes them back after. OK reads the boxes a last time and closes the dialog
 * once both texts pass CheckRecipientList.
 */
#include "CDlgSelUser.h"

#include "AppMessageBox.h"
#include "CDBGroup.h"
#include "CEditEx.h"
#include "CSortListCtrl.h"
#include "ContactList.h"
#include "MsgBox.h"
#include "RecipientList.h"
#include "ShellText.h"

#include <QHeaderView>
#include <QPushButton>

namespace {

enum {
    IDC_BUTTON_RECIPIENTS = 1120,
    IDC_BUTTON_CC = 1121,
    IDC_LIST = 1122,
    IDC_EDIT_KEYWORD = 1123,
    IDC_BUTTON_SEARCH = 1124,
    IDC_EDIT_RECIPIENTS = 1125,
    IDC_EDIT_CC = 1126,
    IDC_COMBO_PROPERTY = 1127,
    IDC_COMBO_KIND = 1016,
};

// The list's column of a field of the contact column table (whose first field has no column).
int ListColumnOf(const char* key)
{
    ContactColumns columns;
    BuildContactColumns(columns);
    // Skipping field 0 shifts the numbers by one: the field at index 3 is list column 2.
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i].key == QLatin1String(key))
            return int(i) - 1;
    return -1;
}

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_BAD_RECIPIENTS = 1866;
constexpr unsigned int IDS_BAD_CC = 1867;

} // namespace

QString RecipientTextOfRow(const ContactInfo_s& row)
{
    const QString separator = QStringLiteral(";");
    if (row.Private != ROW_GROUP)
        return MakeRecipient(row.SName, row.FaxTel, row.FaxExt) + separator;
    std::vector<ContactInfo_s> members;
    CDBGroup::GetUserList(row.ContactID, members);
    QString text;
    // Members are written as they stand, not expanded again. Two members give "a;b;", and a group
    // for which no member is read gives an empty text.
    for (const ContactInfo_s& member : members)
        text += MakeRecipient(member.SName, member.FaxTel, member.FaxExt) + separator;
    return text;
}

void AppendRecipientTexts(QString& target, const QStringList& texts)
{
    // "a" with "b;" and "c;" becomes "a;b;c;", and "a;" gets no second separator. An empty target
    // takes the texts with nothing before them.
    if (!target.isEmpty() && !EndsWithChar(target, QLatin1Char(';')))
        target += QLatin1Char(';');
    for (const QString& text : texts)
        target += text;
}

const DialogTemplate& CDlgSelUser::Template()
{
    static const DialogTemplate tmpl{
        IDD, 518, 227, 1640, "MS Shell Dlg", 9,
        {
            {1532, DlgKind::Static, 1534, 8, 8, 36, 10},
            {IDC_EDIT_KEYWORD, DlgKind::Edit, 0, 46, 6, 70, 12},
            {1533, DlgKind::Static, 1535, 122, 8, 26, 10},
            {IDC_COMBO_PROPERTY, DlgKind::ComboDropList, 0, 150, 6, 60, 12},
            {1319, DlgKind::Static, 1320, 216, 8, 52, 10},
            {IDC_COMBO_KIND, DlgKind::ComboDropList, 0, 268, 6, 60, 12},
            {IDC_BUTTON_SEARCH, DlgKind::DefPushButton, 1536, 334, 5, 40, 14},
            {IDC_LIST, DlgKind::Custom, 0, 8, 24, 366, 178, 0, nullptr, CSortListCtrl::New},
            {2225, DlgKind::PushButton, 0, 8, 207, 46, 14, 0, "全选"},
            {2227, DlgKind::PushButton, 0, 58, 207, 46, 14, 0, "反选"},
            {2226, DlgKind::PushButton, 0, 108, 207, 46, 14, 0, "高亮全选"},
            {2228, DlgKind::PushButton, 0, 158, 207, 46, 14, 0, "高亮反选"},
            {IDC_BUTTON_RECIPIENTS, DlgKind::PushButton, 1537, 382, 24, 60, 14},
            {IDC_EDIT_RECIPIENTS, DlgKind::Custom, 0, 382, 40, 128, 70, 0, nullptr, CEditEx::New},
            {IDC_BUTTON_CC, DlgKind::PushButton, 1538, 382, 114, 60, 14},
            {IDC_EDIT_CC, DlgKind::Custom, 0, 382, 130, 128, 70, 0, nullptr, CEditEx::New},
            {IDOK, DlgKind::PushButton, 1539, 404, 207, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1540, 460, 207, 50, 14},
        },
    };
    return tmpl;
}

CDlgSelUser::CDlgSelUser(int target, QWidget* parent)
    : CSkinDialog(Template(), parent), m_nTarget(target),
      m_search(*this, {IDC_EDIT_KEYWORD, IDC_COMBO_PROPERTY, IDC_COMBO_KIND, IDC_LIST}, PickerKinds(), false)
{
    m_listContacts = m_search.List();
    // The casts here are unchecked: they hold because Template() makes both ids with CEditEx::New,
    // so the two must change together.
    m_editRecipients = static_cast<CEditEx*>(GetDlgItem(IDC_EDIT_RECIPIENTS));
    m_editCC = static_cast<CEditEx*>(GetDlgItem(IDC_EDIT_CC));
    // Long address lists run on over several lines.
    for (CEditEx* box : {m_editRecipients, m_editCC}) {
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAnywhere);
    }
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDC_BUTTON_SEARCH), &QPushButton::clicked, this, &CDlgSelUser::OnBnClickedSearch);
    connect(button(IDC_BUTTON_RECIPIENTS), &QPushButton::clicked, this, &CDlgSelUser::OnBnClickedRecipients);
    connect(button(IDC_BUTTON_CC), &QPushButton::clicked, this, &CDlgSelUser::OnBnClickedCc);
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgSelUser::OnBnClickedOk);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_listContacts, &QTreeWidget::itemDoubleClicked, this, &CDlgSelUser::OnNMDblclkList);
    ConnectCheckButtons(this, m_listContacts);
}

bool CDlgSelUser::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_listContacts->m_bCheckBoxMode = true;
    m_search.SetUp();
    // The fax number and its extension are what a recipient is picked by: they stand beside the
    // name, where the list opens, not past its right edge.
    QHeaderView* header = m_listContacts->header();
    // moveSection takes visual positions, not column numbers, hence the lookups. With the name at
    // position 1, FaxTel goes to 2 and FaxExt to 3. This counts on both starting to the right of
    // the name, since a column taken from its left would shift the name itself.
    int after = header->visualIndex(ListColumnOf("SName"));
    for (const char* key : {"FaxTel", "FaxExt"})
        header->moveSection(header->visualIndex(ListColumnOf(key)), ++after);
    // Has to run before the word lists are built, as they are read from the m_arrFound it fills.
    OnBnClickedSearch();
    // The boxes underline the address book's items and delete one whole with Backspace.
    QStringList words;
    for (const ContactInfo_s& row : m_arrFound)
        words << MakeRecipient(row.SName, row.FaxTel, row.FaxExt);
    // Each box takes ownership of a list, so each gets its own copy.
    m_editRecipients->SetWordList(std::make_unique<QStringList>(words));
    m_editCC->SetWordList(std::make_unique<QStringList>(words));
    // Shows the texts set by the opener; without it, the next read of the boxes would overwrite
    // them with empty ones.
    UpdateData(false);
    return true;
}

void CDlgSelUser::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strRecipients = m_editRecipients->text();
        m_strCC = m_editCC->text();
    } else {
        m_editRecipients->setText(m_strRecipients);
        m_editCC->setText(m_strCC);
    }
}

QString CDlgSelUser::BuildRecipientText(int row) const
{
    ContactInfo_s contact;
    GetContactRow(m_listContacts, row, contact);
    return RecipientTextOfRow(contact);
}

void CDlgSelUser::OnBnClickedSearch()
{
    m_search.Search(m_arrFound);
}

// text must be m_strRecipients or m_strCC: the two UpdateData calls carry only these to and from
// the boxes, so text appended to another string would not be shown.
void CDlgSelUser::AppendSelected(QString& text)
{
    // Leaving here keeps the text as it is; going on with no rows could still add a ';' to it.
    if (m_listContacts->GetSelectedCount() == 0)
        return;
    // Takes in what was typed since the last read, which the write at the end would otherwise wipe
    // out.
    UpdateData(true);
    QStringList texts;
    // GetNextSelectedItem returns the row at pos and moves pos on, to null after the last one.
    POSITION pos = m_listContacts->GetFirstSelectedItemPosition();
    while (pos)
        texts << BuildRecipientText(m_listContacts->GetNextSelectedItem(pos));
    AppendRecipientTexts(text, texts);
    UpdateData(false);
}

void CDlgSelUser::OnBnClickedRecipients()
{
    AppendSelected(m_strRecipients);
}

void CDlgSelUser::OnBnClickedCc()
{
    AppendSelected(m_strCC);
}

void CDlgSelUser::OnNMDblclkList()
{
    // Must live until AppendSelected returns: while it does, the selection means the highlighted
    // rows, so a double click adds these and not the ticked ones.
    HighlightSelection highlighted(m_listContacts);
    AppendSelected(m_nTarget == TARGET_CC ? m_strCC : m_strRecipients);
}

void CDlgSelUser::OnBnClickedOk()
{
    UpdateData(true);
    // A refusal leaves the dialog open with the boxes untouched, and the recipients are checked
    // first, so one message shows at a time.
    if (!CheckRecipientList(m_strRecipients)) {
        AppMessageBox(this, IDS_BAD_RECIPIENTS, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!CheckRecipientList(m_strCC)) {
        AppMessageBox(this, IDS_BAD_CC, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}
