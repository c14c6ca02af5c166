/*
 * Shows one contact in a form for adding, editing or viewing, depending on the id and the editable
 * flag given to the constructor. Sixteen text fields move between the form and m_contact through a
 * single table, while province and city go through the region combos and are read separately on
 * OK. OK copies the form into m_contact, checks it, completes a copy with the values the form does
 * not show, and then adds or updates the record. After an add the new id is kept for the caller to
 * fetch.
 */
#include "CDlgContact.h"

#include "CDBContact.h"
#include "DatabaseRefusal.h"
#include "MsgBox.h"
#include "RegionCombos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The ids join the layout, the field table and the focus targets of the checks. The two combos are
// kept out of the field table, as they hold no free text.
enum {
    IDC_EDIT_NAME = 1037,
    IDC_EDIT_DEPARTMENT = 1038,
    IDC_EDIT_POSITION = 1039,
    IDC_EDIT_OFFICEEXT = 1040,
    IDC_EDIT_MOBILE = 1041,
    IDC_EDIT_EMAIL = 1042,
    IDC_EDIT_MSN = 1043,
    IDC_EDIT_QQ = 1044,
    IDC_EDIT_WEBSITE = 1045,
    IDC_EDIT_REMARK = 1047,
    IDC_EDIT_COMPANY = 1048,
    IDC_EDIT_ADDRESS = 1049,
    IDC_EDIT_FAX = 1050,
    IDC_EDIT_FAXEXT = 1051,
    IDC_EDIT_OFFICETEL = 1052,
    IDC_EDIT_SECTION = 1055,
    IDC_COMBO_PROVINCE = 1159,
    IDC_COMBO_CITY = 1160,
};

constexpr unsigned int IDS_ADD_FAILED = 1820;
constexpr unsigned int IDS_UPDATE_FAILED = 1821;

// Pairs an edit control with the record member it shows. The member pointer lets one loop load,
// save and enable the fields, so a new text field needs a row in the table and a control in the
// layout.
struct EditField {
    int id;
    QString ContactInfo_s::*field;
};
// The sixteen edits and the texts they show.
const EditField kEdits[] = {
    {IDC_EDIT_NAME, &ContactInfo_s::SName},         {IDC_EDIT_POSITION, &ContactInfo_s::SPosition},
    {IDC_EDIT_COMPANY, &ContactInfo_s::Company},    {IDC_EDIT_DEPARTMENT, &ContactInfo_s::Department},
    {IDC_EDIT_ADDRESS, &ContactInfo_s::Address},    {IDC_EDIT_SECTION, &ContactInfo_s::SSection},
    {IDC_EDIT_MOBILE, &ContactInfo_s::MobileTel},   {IDC_EDIT_OFFICETEL, &ContactInfo_s::OfficeTel},
    {IDC_EDIT_FAX, &ContactInfo_s::FaxTel},         {IDC_EDIT_OFFICEEXT, &ContactInfo_s::OfficeExt},
    {IDC_EDIT_FAXEXT, &ContactInfo_s::FaxExt},      {IDC_EDIT_EMAIL, &ContactInfo_s::Email},
    {IDC_EDIT_MSN, &ContactInfo_s::MSN},            {IDC_EDIT_WEBSITE, &ContactInfo_s::Website},
    {IDC_EDIT_QQ, &ContactInfo_s::QQ},              {IDC_EDIT_REMARK, &ContactInfo_s::Remark},
};

} // namespace

// Each entry holds the test's result, the message for a failure and the control to return to. The
// order decides which fault is reported when there are several: a bad name comes before a bad fax
// number. An empty mobile number passes, but an empty fax number gives message 1816 and the fax
// field. Position, company, department, address, website, QQ and remark are accepted as typed.
FieldFault CheckContactFields(const ContactInfo_s& c)
{
    return FirstFault({
        {IsNameLength(c.SName), 1811, IDC_EDIT_NAME},
        {IsEmptyOrDigits(c.SSection), 1818, IDC_EDIT_SECTION},
        {IsEmptyOrDigits(c.MobileTel), 1814, IDC_EDIT_MOBILE},
        {IsEmptyOrDigits(c.OfficeTel), 1812, IDC_EDIT_OFFICETEL},
        // A contact is there to be faxed: its fax number may not be empty.
        {IsDigitsText(c.FaxTel), 1816, IDC_EDIT_FAX},
        {IsEmptyOrDigits(c.OfficeExt), 1813, IDC_EDIT_OFFICEEXT},
        {IsEmptyOrDigits(c.FaxExt), 1817, IDC_EDIT_FAXEXT},
        {IsEmptyOrEmail(c.Email), 1815, IDC_EDIT_EMAIL},
        {IsEmptyOrEmail(c.MSN), 1819, IDC_EDIT_MSN},
    });
}

// Labels start at x 12 and 220 and their fields at 64 and 272. Rows within a group are 14 units
// apart, and a label sits 2 units below the top of its field: the company field is at y 28 and its
// label at 30. The text controls must be line edits, because UpdateData casts them to QLineEdit
// without a check.
const DialogTemplate& CDlgContact::Template()
{
    // Two columns of label and field in three groups: who, how to reach, on the internet.
    static const DialogTemplate tmpl{
        IDD, 430, 195, 1629, "MS Shell Dlg", 9,
        {
            {1413, DlgKind::GroupBox, 1433, 5, 3, 420, 70},
            {1406, DlgKind::Static, 1426, 12, 16, 50, 10},
            {IDC_EDIT_NAME, DlgKind::Edit, 0, 64, 14, 140, 12},
            {1410, DlgKind::Static, 1430, 220, 16, 50, 10},
            {IDC_EDIT_POSITION, DlgKind::Edit, 0, 272, 14, 145, 12},
            {1407, DlgKind::Static, 1427, 12, 30, 50, 10},
            {IDC_EDIT_COMPANY, DlgKind::Edit, 0, 64, 28, 140, 12},
            {1411, DlgKind::Static, 1431, 220, 30, 50, 10},
            {IDC_EDIT_DEPARTMENT, DlgKind::Edit, 0, 272, 28, 145, 12},
            {1408, DlgKind::Static, 1428, 12, 44, 50, 10},
            {IDC_COMBO_PROVINCE, DlgKind::ComboDropList, 0, 64, 42, 140, 12},
            {1412, DlgKind::Static, 1432, 220, 44, 50, 10},
            {IDC_COMBO_CITY, DlgKind::ComboDropList, 0, 272, 42, 145, 12},
            {1409, DlgKind::Static, 1429, 12, 58, 50, 10},
            {IDC_EDIT_ADDRESS, DlgKind::Edit, 0, 64, 56, 140, 12},
            {1415, DlgKind::Static, 1435, 220, 58, 50, 10},
            {IDC_EDIT_SECTION, DlgKind::Edit, 0, 272, 56, 145, 12},
            {1414, DlgKind::GroupBox, 1434, 5, 76, 420, 56},
            {1418, DlgKind::Static, 1438, 12, 89, 50, 10},
            {IDC_EDIT_MOBILE, DlgKind::Edit, 0, 64, 87, 140, 12},
            {1416, DlgKind::Static, 1436, 220, 89, 50, 10},
            {IDC_EDIT_OFFICETEL, DlgKind::Edit, 0, 272, 87, 145, 12},
            {1419, DlgKind::Static, 1439, 12, 103, 50, 10},
            {IDC_EDIT_FAX, DlgKind::Edit, 0, 64, 101, 140, 12},
            {1417, DlgKind::Static, 1437, 220, 103, 50, 10},
            {IDC_EDIT_OFFICEEXT, DlgKind::Edit, 0, 272, 101, 145, 12},
            {1420, DlgKind::Static, 1440, 12, 117, 50, 10},
            {IDC_EDIT_FAXEXT, DlgKind::Edit, 0, 64, 115, 140, 12},
            {1425, DlgKind::Static, 1445, 220, 117, 50, 10},
            {IDC_EDIT_REMARK, DlgKind::Edit, 0, 272, 115, 145, 12},
            {IDC_STATIC, DlgKind::GroupBox, 0, 5, 135, 420, 40, 0, "Internet"},
            {1421, DlgKind::Static, 1441, 12, 147, 50, 10},
            {IDC_EDIT_EMAIL, DlgKind::Edit, 0, 64, 145, 140, 12},
            {1423, DlgKind::Static, 1443, 220, 147, 50, 10},
            {IDC_EDIT_MSN, DlgKind::Edit, 0, 272, 145, 145, 12},
            {1422, DlgKind::Static, 1442, 12, 161, 50, 10},
            {IDC_EDIT_WEBSITE, DlgKind::Edit, 0, 64, 159, 140, 12},
            {1424, DlgKind::Static, 1444, 220, 161, 50, 10},
            {IDC_EDIT_QQ, DlgKind::Edit, 0, 272, 159, 145, 12},
            {IDOK, DlgKind::DefPushButton, 1446, 316, 178, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1447, 372, 178, 50, 14},
        },
    };
    return tmpl;
}

// An id of -1 means a contact still to be created. The private flag is passed on when the record
// is read and is written into the record on OK.
CDlgContact::CDlgContact(int contactId, bool editable, bool isPrivate, QWidget* parent)
    : CSkinDialog(Template(), parent), m_nContactID(contactId), m_bEditable(editable), m_bPrivate(isPrivate)
{
    m_comboProvince = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_PROVINCE));
    m_comboCity = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_CITY));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgContact::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    // activated() fires on a user's choice and not when code sets the index, so showing a stored
    // region does not trigger a refill of the cities. qOverload names the version of the signal
    // that carries the index.
    connect(m_comboProvince, qOverload<int>(&QComboBox::activated), this, &CDlgContact::OnProvinceChange);
}

// For a new contact the read is skipped and the default record goes through the same steps as a
// stored one, which gives an empty form.
bool CDlgContact::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    ContactInfo_s record;
    // A contact that cannot be read leaves the form empty; its OK then stops at the name.
    if (m_nContactID != -1 && !CDBContact::GetContact(record, m_nContactID, m_bPrivate))
        return true;
    // The provinces must be in the combo before ShowRegion is given the stored province and city
    // to show.
    FillProvinceCombo(m_comboProvince);
    ShowRegion(m_comboProvince, m_comboCity, record.Province, record.City, true);
    // m_contact has to be set before UpdateData(false) below, which copies from it into the edits.
    m_contact = record;
    // In view mode the edits, both combos and OK are disabled, which leaves Cancel as the way out.
    for (const EditField& edit : kEdits)
        GetDlgItem(edit.id)->setEnabled(m_bEditable);
    m_comboProvince->setEnabled(m_bEditable);
    m_comboCity->setEnabled(m_bEditable);
    GetDlgItem(IDOK)->setEnabled(m_bEditable);
    UpdateData(false);
    return true;
}

// True copies the edits into m_contact and false copies m_contact into the edits. Despite its name
// the parameter starts no check; OnBnClickedOk does that afterwards. Province and city are not
// touched here.
void CDlgContact::UpdateData(bool saveAndValidate)
{
    for (const EditField& edit : kEdits) {
        auto* line = static_cast<QLineEdit*>(GetDlgItem(edit.id));
        if (saveAndValidate)
            m_contact.*edit.field = line->text();
        else
            line->setText(m_contact.*edit.field);
    }
}

// The city list depends on the province, so a newly chosen province needs its own cities in the
// second combo.
void CDlgContact::OnProvinceChange()
{
    RefillCityCombo(m_comboProvince, m_comboCity, true);
}

// Each failure returns before accept(), so the dialog stays open with the typed text and the user
// can correct it or try again.
void CDlgContact::OnBnClickedOk()
{
    UpdateData(true);
    const FieldFault fault = CheckContactFields(m_contact);
    // A message id of 0 means that no check failed.
    if (fault.messageId != 0) {
        RefuseField(this, fault.messageId, GetDlgItem(fault.focusId));
        return;
    }
    // The remaining values are set on a copy, so m_contact goes on mirroring the form if the write
    // fails. The id, the private flag and the region come from the dialog, and the group list is
    // emptied before the write.
    ContactInfo_s record = m_contact;
    record.ContactID = m_nContactID;
    record.PublicContactID = 0;
    record.Private = m_bPrivate ? 1 : 0;
    record.Province = SelectedText(m_comboProvince);
    record.City = SelectedText(m_comboCity);
    record.Groups.clear();
    if (m_nContactID == -1) {
        // AddContact returns the new id, and a value below 1 is a failure. m_nContactID changes
        // only on success, so after a refusal it is still -1 and the next OK tries to add again.
        const int id = CDBContact::AddContact(record);
        if (id < 1) {
            WarnDatabaseRefusal(this, IDS_ADD_FAILED);
            return;
        }
        // Kept so that a caller such as NewPrivateContact can find the stored record after the
        // dialog closes.
        m_nContactID = id;
    } else if (m_bEditable) {
        // An update keeps the id the dialog was opened with, which is already set in the record.
        if (!CDBContact::ModiContact(record)) {
            WarnDatabaseRefusal(this, IDS_UPDATE_FAILED);
            return;
        }
    } else {
        m_nContactID = -1;
    }
    accept();
}

// Opens an empty, editable form and reads the stored contact back by its new id. False means
// either a cancel or a failed read, so the caller should use contact only after true.
bool NewPrivateContact(ContactInfo_s& contact)
{
    CDlgContact dialog(-1, true, true);
    return dialog.exec() == QDialog::Accepted && CDBContact::GetContact(contact, dialog.GetContactID(), true);
}
