/*
 * Runs the registration form from typed fields to the server's verdict. OK reads and checks the
 * fields locally, puts them with the password's MD5 into a user record and hands it to m_route,
 * which later calls back with either the reply or the loss of the request. A local fault, a lost
 * request, an empty reply or a refusal leaves the form open with its texts, while a success ends
 * it through accept(). Each way of ending passes through done(), which empties both password
 * edits.
 */
#include "CDlgRegister.h"

#include "AccountReply.h"
#include "AppMessageBox.h"
#include "CServer.h"
#include "CTransCheckBox.h"
#include "CommonDigest.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "NotConnected.h"
#include "Packet.h"
#include "RegionCombos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace PersonalFieldIds;

namespace {

// The ids only this form needs besides the shared ones of PersonalFieldIds. Template() creates the
// controls under them and OnBnClickedOk() reads them back, so a changed id has to reach both.
enum {
    IDC_EDIT_LOGINID = 1056,
    IDC_EDIT_PASSWORD = 1058,
    IDC_EDIT_REPEAT = 1219,
};

// Goes into the record and is also the key for IsWaiting(); both uses must name the same opcode or
// a second click would not find the pending request.
constexpr unsigned char OP_REGISTER = 162;
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_REGISTERED = 1787;
constexpr unsigned int IDS_NAME_TAKEN = 1788;
constexpr unsigned int IDS_BAD_FAXNUMBER = 1789;
constexpr unsigned int IDS_UNSENDABLE_PASSWORD = 40360;
constexpr unsigned int IDS_EMPTY_REPLY = 40361;
constexpr unsigned int IDS_NOT_SENT = 40638;
constexpr unsigned int IDS_UNANSWERED = 40639;

} // namespace

// Checks the three account fields first and the personal fields only when those gave messageId 0,
// so the user hears of one fault at a time. With a name typed and a password of accepted length, a
// repeat that differs gives message 1779 and puts the focus on the first password edit, not on the
// repeat.
FieldFault CheckRegisterFields(const RegisterFields& f)
{
    const FieldFault account = FirstFault({
        // Any log-on name of at least one character passes: the server judges the rest.
        {!f.loginId.isEmpty(), 1777, IDC_EDIT_LOGINID},
        {IsNameLength(f.password), 1778, IDC_EDIT_PASSWORD},
        {f.password == f.repeat, 1779, IDC_EDIT_PASSWORD},
    });
    return account.messageId != 0 ? account : f.Check(1780);
}

// The template is built on the first call and lives until the program ends, so the returned
// reference stays valid for the dialogs built from it.
const DialogTemplate& CDlgRegister::Template()
{
    static const DialogTemplate tmpl{
        IDD, 310, 188, 1636, "MS Shell Dlg", 9,
        {
            {1556, DlgKind::GroupBox, 1581, 5, 3, 300, 160},
            {1543, DlgKind::Static, 1567, 12, 16, 48, 10},
            {IDC_EDIT_LOGINID, DlgKind::Edit, 0, 62, 14, 86, 12},
            {1544, DlgKind::Static, 1568, 158, 16, 48, 10},
            {IDC_EDIT_NAME, DlgKind::Edit, 0, 208, 14, 92, 12},
            {1573, DlgKind::Static, 1615, 12, 30, 48, 10},
            {IDC_EDIT_PASSWORD, DlgKind::Edit, 0, 62, 28, 86, 12, DlgStyle::Password},
            {1574, DlgKind::Static, 1616, 158, 30, 48, 10},
            {IDC_EDIT_REPEAT, DlgKind::Edit, 0, 208, 28, 92, 12, DlgStyle::Password},
            {1545, DlgKind::Static, 1569, 12, 44, 48, 10},
            {IDC_EDIT_OFFICETEL, DlgKind::Edit, 0, 62, 42, 86, 12},
            {1546, DlgKind::Static, 1570, 158, 44, 48, 10},
            {IDC_EDIT_OFFICEEXT, DlgKind::Edit, 0, 208, 42, 92, 12},
            {1549, DlgKind::Static, 1573, 12, 58, 48, 10},
            {IDC_EDIT_MOBILE, DlgKind::Edit, 0, 62, 56, 86, 12},
            {1550, DlgKind::Static, 1574, 158, 58, 48, 10},
            {IDC_EDIT_MSN, DlgKind::Edit, 0, 208, 56, 92, 12},
            {1551, DlgKind::Static, 1575, 12, 72, 48, 10},
            {IDC_EDIT_QQ, DlgKind::Edit, 0, 62, 70, 86, 12},
            {1552, DlgKind::Static, 1576, 158, 72, 48, 10},
            {IDC_EDIT_EMAIL, DlgKind::Edit, 0, 208, 70, 92, 12},
            {1553, DlgKind::Static, 1578, 12, 86, 48, 10},
            {IDC_COMBO_PROVINCE, DlgKind::ComboDropList, 0, 62, 84, 86, 12},
            {1554, DlgKind::Static, 1579, 158, 86, 48, 10},
            {IDC_COMBO_CITY, DlgKind::ComboDropList, 0, 208, 84, 92, 12},
            {1555, DlgKind::Static, 1580, 12, 100, 48, 10},
            {IDC_EDIT_SECTION, DlgKind::Edit, 0, 62, 98, 86, 12},
            {IDC_CHECK_FAXTOMAIL, DlgKind::Custom, 1577, 158, 99, 142, 11, 0, nullptr, CTransCheckBox::New},
            {1565, DlgKind::Static, 1591, 12, 114, 48, 10},
            {IDC_EDIT_REMARK, DlgKind::Edit, 0, 62, 112, 238, 46, DlgStyle::Multiline},
            {IDOK, DlgKind::DefPushButton, 1617, 196, 168, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1618, 252, 168, 50, 14},
        },
    };
    return tmpl;
}

// The base class gets the template first, so the controls exist when the body looks them up. Both
// route handlers capture this; the second leaves its int argument unused, since the form sends
// only one kind of request.
CDlgRegister::CDlgRegister(QWidget* parent)
    : CSkinDialog(Template(), parent),
      m_route(this, WM_DLG_REGISTERREPLY, [this](const Packet* reply) { OnRegisterReply(reply); },
              [this](int, bool unanswered) { OnRequestLost(unanswered); })
{
    // These casts are unchecked: each relies on the kind or creator function the template gives
    // that id, so a row changed there must be changed here too.
    m_comboProvince = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_PROVINCE));
    m_comboCity = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_CITY));
    m_checkFaxToMail = static_cast<CTransCheckBox*>(GetDlgItem(IDC_CHECK_FAXTOMAIL));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgRegister::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_checkFaxToMail, &QAbstractButton::clicked, this, &CDlgRegister::OnFaxToMailClicked);
    // activated fires for the user's own choice and not when code changes the selection, so
    // filling the combo does not start a refill of the cities.
    connect(m_comboProvince, qOverload<int>(&QComboBox::activated), this, &CDlgRegister::OnProvinceSelChange);
}

void CDlgRegister::ForwardReply(const Packet* reply, WndHandle asker)
{
    FormReplyRoute::Answer(asker, WM_DLG_REGISTERREPLY, reply);
}

// Fills the provinces only; the city combo gets its entries when the user picks a province.
bool CDlgRegister::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    FillProvinceCombo(m_comboProvince);
    m_checkFaxToMail->setEnabled(m_bFaxToMailEnabled != 0);
    m_checkFaxToMail->SetCheck(m_bFaxToMail);
    return true;
}

// accept() and reject() both end here, so one override covers OK, Cancel and the closing of the
// window. The passwords go before the base class finishes the dialog.
void CDlgRegister::done(int result)
{
    ClearPasswords();
    CSkinDialog::done(result);
}

void CDlgRegister::ClearPasswords()
{
    static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_PASSWORD))->clear();
    static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_REPEAT))->clear();
}

// Inverts the state the box shows when the click arrives, 1 giving 0 and 0 giving 1, and writes it
// back so that m_bFaxToMail and the box agree.
void CDlgRegister::OnFaxToMailClicked()
{
    m_bFaxToMail = m_checkFaxToMail->GetCheck() ? 0 : 1;
    m_checkFaxToMail->SetCheck(m_bFaxToMail);
}

void CDlgRegister::OnProvinceSelChange()
{
    RefillCityCombo(m_comboProvince, m_comboCity);
}

// Each test returns before anything is sent: connection, field checks, password conversion, then a
// request still pending. The early returns leave what was typed in place for a correction.
void CDlgRegister::OnBnClickedOk()
{
    const auto text = [this](int id) { return static_cast<QLineEdit*>(GetDlgItem(id))->text(); };
    if (!IsConnected()) {
        WarnNotConnected(this);
        return;
    }
    RegisterFields fields;
    // Read() fills the inherited personal fields from the controls; the three account fields
    // belong to this form alone and are read one by one below.
    fields.Read(*this);
    fields.loginId = text(IDC_EDIT_LOGINID);
    fields.password = text(IDC_EDIT_PASSWORD);
    fields.repeat = text(IDC_EDIT_REPEAT);
    const FieldFault fault = CheckRegisterFields(fields);
    if (fault.messageId != 0) {
        RefuseField(this, fault.messageId, GetDlgItem(fault.focusId));
        return;
    }
    // MD5String reports through this flag whether the password could be converted. On false the
    // digest is not used and the focus returns to the password.
    bool converted = false;
    UserInfo_s user = CServer::GetUserInfo();
    user.SPassWord = MD5String(fields.password, converted);
    if (!converted) {
        RefuseField(this, IDS_UNSENDABLE_PASSWORD, GetDlgItem(IDC_EDIT_PASSWORD));
        return;
    }
    user.LoginID = fields.loginId;
    fields.WriteTo(user);
    // A second click while the first registration awaits its answer ends here, so one account is
    // not asked for twice.
    if (m_route.IsWaiting(OP_REGISTER))
        return;
    m_route.Ask(MakeUserRecord(user, OP_REGISTER).get());
}

// The queued call has this as its context, so Qt drops it when the form is destroyed before the
// event loop gets to it.
void CDlgRegister::OnRequestLost(bool unanswered)
{
    const unsigned int text = unanswered ? IDS_UNANSWERED : IDS_NOT_SENT;
    // Said once the connection's own handling is over: the message box runs an event loop.
    QMetaObject::invokeMethod(
        this, [this, text] { AppMessageBox(this, text, IDS_CAPTION, MB_OK | MB_ICONWARNING); }, Qt::QueuedConnection);
}

void CDlgRegister::OnRegisterReply(const Packet* reply)
{
    if (!reply)
        return;
    // Both tests must precede the read of byte 0 below; a reply without content tells nothing
    // about the account, so the form stays open.
    if (reply->size == 0 || !reply->pBuffer) {
        AppMessageBox(this, IDS_EMPTY_REPLY, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // The cast keeps the result code within 0 to 255: a byte 0xFF reads as 255 and not as -1.
    const int result = static_cast<unsigned char>(reply->pBuffer[0]);
    if (result == 9 || result == 10) {
        AppMessageBox(this, result == 9 ? IDS_NAME_TAKEN : IDS_BAD_FAXNUMBER, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // The form closes only after the user has dismissed the message.
    AppMessageBox(this, IDS_REGISTERED, IDS_CAPTION, MB_OK | MB_ICONINFORMATION);
    accept();
}
