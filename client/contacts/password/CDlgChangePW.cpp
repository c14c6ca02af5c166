#include "CDlgChangePW.h"

#include "AccountReply.h"
#include "AppMessageBox.h"
#include "CSafeMemFile.h"
#include "CommonDigest.h"
#include "CPacketSocket.h"
#include "FieldChecks.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "NotConnected.h"
#include "Packet.h"
#include "UiString.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

enum {
    IDC_EDIT_OLD = 1006,
    IDC_EDIT_NEW = 1007,
    IDC_EDIT_REPEAT = 1008,
};

constexpr unsigned char OP_CHANGEPASSWORD = 134;
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_INFO_CAPTION = 1648;
constexpr unsigned int IDS_WRONG_OLD = 1792;
constexpr unsigned int IDS_OLD_LENGTH = 1793;
constexpr unsigned int IDS_NEW_LENGTH = 1794;
constexpr unsigned int IDS_NOT_REPEATED = 1795;
constexpr unsigned int IDS_FAILED = 1796;
constexpr unsigned int IDS_CHANGED = 1797;
constexpr unsigned int IDS_UNSENDABLE_PASSWORD = 40360;
constexpr unsigned int IDS_NOT_SENT = 40621;
constexpr unsigned int IDS_UNANSWERED = 40624;

} // namespace

const DialogTemplate& CDlgChangePW::Template()
{
    static const DialogTemplate tmpl{
        IDD, 163, 84, 1624, "MS Shell Dlg", 9,
        {
            {IDC_STATIC, DlgKind::GroupBox, 0, 5, 3, 153, 58},
            {1363, DlgKind::Static, 1366, 12, 15, 44, 10},
            {IDC_EDIT_OLD, DlgKind::Edit, 0, 58, 13, 92, 12, DlgStyle::Password},
            {1364, DlgKind::Static, 1367, 12, 30, 44, 10},
            {IDC_EDIT_NEW, DlgKind::Edit, 0, 58, 28, 92, 12, DlgStyle::Password},
            {1365, DlgKind::Static, 1368, 12, 45, 44, 10},
            {IDC_EDIT_REPEAT, DlgKind::Edit, 0, 58, 43, 92, 12, DlgStyle::Password},
            {IDOK, DlgKind::DefPushButton, 1369, 52, 66, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1370, 108, 66, 50, 14},
        },
    };
    return tmpl;
}

CDlgChangePW::CDlgChangePW(int userId, const QString& storedDigest, QWidget* parent)
    : CSkinDialog(Template(), parent),
      m_route(this, WM_DLG_PASSWORDREPLY, [this](const Packet* reply) { OnPasswordReply(reply); },
              [this](int, bool unanswered) { OnRequestLost(unanswered); }),
      m_nUserID(userId), m_strStoredDigest(storedDigest)
{
    m_editOld = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_OLD));
    m_editNew = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NEW));
    m_editRepeat = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_REPEAT));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgChangePW::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgChangePW::ForwardReply(const Packet* reply, WndHandle asker)
{
    // The server changed the password whether or not the dialog is still there to say so: the
    // next log-on sends the digest stored now.
    if (reply && asker && !FormReplyRoute::Answer(asker, WM_DLG_PASSWORDREPLY, reply))
        SettleReply(*reply);
}

bool CDlgChangePW::SettleReply(const Packet& reply)
{
    const AccountReply answer = ReadAccountReply(reply, {6, 7, 8});
    if (!answer.accepted)
        return false;
    StoreAccountUser(answer.user);
    // The password the server holds is known again: the one just stored.
    SetPasswordChangeInDoubt(false);
    return true;
}

bool CDlgChangePW::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CDlgChangePW::done(int result)
{
    // No typed password outlives the dialog.
    m_strOldPW.clear();
    m_strNewPW.clear();
    m_strRepeatPW.clear();
    UpdateData(false);
    CSkinDialog::done(result);
}

void CDlgChangePW::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strOldPW = m_editOld->text();
        m_strNewPW = m_editNew->text();
        m_strRepeatPW = m_editRepeat->text();
    } else {
        m_editOld->setText(m_strOldPW);
        m_editNew->setText(m_strNewPW);
        m_editRepeat->setText(m_strRepeatPW);
    }
}

bool CDlgChangePW::BuildRequest(int userId, const QString& newPassword, CSafeMemFile& body)
{
    bool converted = false;
    const QString digest = MD5String(newPassword, converted);
    if (!converted)
        return false;
    body.WriteUInt32(static_cast<uint32_t>(userId));
    body.WriteString(digest);
    return true;
}

void CDlgChangePW::SetWaiting(bool waiting)
{
    // One request at a time: its answer, or the end of its connection, lets the user go on.
    GetDlgItem(IDOK)->setEnabled(!waiting);
}

void CDlgChangePW::OnBnClickedOk()
{
    if (m_route.IsWaiting(OP_CHANGEPASSWORD))
        return;
    UpdateData(true);
    if (!CanAskServerOrWarn(this))
        return;
    if (MD5String(m_strOldPW) != m_strStoredDigest) {
        RefuseField(this, IDS_WRONG_OLD, m_editOld);
        return;
    }
    if (!IsNameLength(m_strOldPW)) {
        RefuseField(this, IDS_OLD_LENGTH, m_editOld);
        return;
    }
    if (!IsNameLength(m_strNewPW)) {
        RefuseField(this, IDS_NEW_LENGTH, m_editNew);
        return;
    }
    if (m_strNewPW != m_strRepeatPW) {
        RefuseField(this, IDS_NOT_REPEATED, m_editRepeat);
        return;
    }
    CSafeMemFile body(512);
    if (!BuildRequest(m_nUserID, m_strNewPW, body)) {
        RefuseField(this, IDS_UNSENDABLE_PASSWORD, m_editNew);
        return;
    }
    Packet packet(&body, CPacketSocket::PROTOCOL, OP_CHANGEPASSWORD);
    // The boxes are emptied, but what was typed is kept until the server answers: should the
    // connection end first, it comes back for sending again as it stood.
    m_editOld->clear();
    m_editNew->clear();
    m_editRepeat->clear();
    m_route.Ask(&packet);
    SetWaiting(true);
}

void CDlgChangePW::OnRequestLost(bool unanswered)
{
    SetWaiting(false);
    UpdateData(false);
    // Dropped before it left, the password is unchanged. Once it left, the server may have changed
    // it: the user hears that the new password may hold, and so does a log-on refused with the old.
    if (unanswered)
        SetPasswordChangeInDoubt(true);
    const unsigned int text = unanswered ? IDS_UNANSWERED : IDS_NOT_SENT;
    // Said once the connection's own handling is over: the message box runs an event loop.
    QMetaObject::invokeMethod(
        this, [this, text] { AppMessageBox(this, text, IDS_CAPTION, MB_OK | MB_ICONWARNING); }, Qt::QueuedConnection);
}

void CDlgChangePW::OnPasswordReply(const Packet* reply)
{
    if (!reply)
        return;
    SetWaiting(false);
    // Answered: the typed passwords have served.
    m_strOldPW.clear();
    m_strNewPW.clear();
    m_strRepeatPW.clear();
    UpdateData(false);
    if (!SettleReply(*reply)) {
        AppMessageBox(this, IDS_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    AppMessageBox(this, IDS_CHANGED, IDS_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
    accept();
}
