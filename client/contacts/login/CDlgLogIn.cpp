#include "CDlgLogIn.h"

#include "AccountReply.h"
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBUser.h"
#include "CDlgConfig.h"
#include "CLinkwork.h"
#include "COPFaxFile.h"
#include "COPLogIn.h"
#include "CPreferences.h"
#include "CSafeMemFile.h"
#include "CTransCheckBox.h"
#include "CServer.h"
#include "CUserRegistry.h"
#include "DatabaseRefusal.h"
#include "DialogBuilder.h"
#include "CommonDigest.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "NotConnected.h"
#include "Packet.h"
#include "PartMissing.h"
#include "ProgramStart.h"
#include "ShellCipher.h"
#include "ShellFiles.h"
#include "SkinBitmap.h"
#include "UiString.h"
#include "WebPage.h"
#include "WidgetWnd.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <memory>

namespace {

enum {
    IDC_COMBO_ACCOUNT = 1002,
    IDC_EDIT_PASSWORD = 1003,
    IDC_COMBO_MODE = 1005,
    IDC_EDIT_DOMAIN = 1241,
    IDC_CHECK_SAVEPASSWORD = 1221,
    IDC_BUTTON_CLEAR = 1220,
    IDC_BUTTON_SETTINGS = 1215,
    IDC_BUTTON_REGISTER = 1218,
};

constexpr int kMaxNameLength = 20;
// The main window's message to show the logged-on user again.
constexpr unsigned int WM_MAINFRAME_USERINFO_CHANGED = 0x869;
constexpr unsigned int kCaption = 1647;
constexpr int kBannerBitmap = 227;
// The banner's height in dialog units: down to just above the first field.
constexpr int kBannerHeight = 34;
constexpr unsigned int IDS_UNSENDABLE_LOGON = 40001;
constexpr unsigned int IDS_INCOMPLETE_LOGON = 40002;
constexpr unsigned int IDS_LOGON_LOST = 40649;
constexpr unsigned int IDS_ACCOUNTS_NOT_SAVED = 40403;
constexpr unsigned int IDS_DATABASE_UNUSABLE = 40420;
constexpr unsigned int IDS_DATABASE_UNOPENED = 40423;
constexpr unsigned int IDS_RELOGON_REFUSED = 40620;
constexpr unsigned int IDS_NEW_PASSWORD_MAY_HOLD = 40627;
constexpr int kWrongPassword = 3;
constexpr unsigned int IDS_CANCEL = 1540;
const char* const kUserInfoKey = "Software/ToviFaxC/UserInfo";

QString VersionText(unsigned int version)
{
    return QStringLiteral("%1.%2.%3").arg(version >> 24).arg((version >> 16) & 0xFF).arg((version >> 8) & 0xFF);
}

} // namespace

const DialogTemplate& CDlgLogIn::Template()
{
    static const DialogTemplate tmpl{
        IDD, 218, 151, 0, "MS Shell Dlg", 8,
        {
            {IDC_STATIC, DlgKind::Static, 1503, 28, 46, 46, 10},
            {IDC_COMBO_MODE, DlgKind::ComboDropList, 0, 78, 44, 112, 13},
            {IDC_STATIC, DlgKind::Static, 1504, 28, 63, 46, 10},
            {IDC_COMBO_ACCOUNT, DlgKind::ComboBox, 0, 78, 61, 112, 13},
            {IDC_STATIC, DlgKind::Static, 1506, 28, 80, 46, 10},
            {IDC_EDIT_PASSWORD, DlgKind::Edit, 0, 78, 78, 112, 13, DlgStyle::Password},
            {IDC_STATIC, DlgKind::Static, 1507, 28, 97, 46, 10},
            {IDC_EDIT_DOMAIN, DlgKind::Edit, 0, 78, 95, 112, 13},
            {IDC_CHECK_SAVEPASSWORD, DlgKind::Custom, 0, 78, 112, 56, 11, 0, nullptr, CTransCheckBox::New},
            {IDC_BUTTON_CLEAR, DlgKind::PushButton, 1505, 140, 111, 50, 13},
            {IDC_BUTTON_SETTINGS, DlgKind::PushButton, 1509, 8, 131, 42, 14},
            {IDC_BUTTON_REGISTER, DlgKind::PushButton, 1511, 54, 131, 42, 14},
            {IDOK, DlgKind::DefPushButton, 1512, 112, 131, 46, 14},
            {IDCANCEL, DlgKind::PushButton, 1510, 164, 131, 46, 14},
        },
    };
    return tmpl;
}

CDlgLogIn::CDlgLogIn(QWidget* parent) : CSkinDialog(Template(), parent), m_bmpBanner(LoadSkinBitmap(kBannerBitmap))
{
    // No caption and no frame: the dialog is moved by dragging it anywhere but on a control.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_comboMode = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_MODE));
    m_comboAccount = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_ACCOUNT));
    m_editPassword = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_PASSWORD));
    m_editDomain = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_DOMAIN));
    m_checkSavePassword = static_cast<CTransCheckBox*>(GetDlgItem(IDC_CHECK_SAVEPASSWORD));
    m_checkSavePassword->setText(LoadUiString(1508));
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgLogIn::OnBnClickedOk);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(IDC_BUTTON_CLEAR), &QPushButton::clicked, this, &CDlgLogIn::OnClearRecord);
    connect(button(IDC_BUTTON_REGISTER), &QPushButton::clicked, this, &CDlgLogIn::OnRegister);
    connect(button(IDC_BUTTON_SETTINGS), &QPushButton::clicked, this, &CDlgLogIn::OnServerSettings);
    connect(m_comboMode, qOverload<int>(&QComboBox::activated), this, &CDlgLogIn::OnModeChange);
    connect(m_comboAccount, qOverload<int>(&QComboBox::activated), this, &CDlgLogIn::OnAccountSelChange);
    connect(m_checkSavePassword, &QAbstractButton::clicked, this, &CDlgLogIn::OnSavePasswordClicked);
}

CDlgLogIn::~CDlgLogIn()
{
    // Later replies (the library's own log-on after a reconnect) are the library's business; a
    // log-on window registered after this one stays.
    if (m_hLoginWnd != 0 && CLinkwork::LoginWnd() == m_hLoginWnd)
        SetLoginWnd(0);
}

bool CDlgLogIn::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    for (unsigned int id : {1753u, 1754u, 1755u})
        m_comboMode->addItem(LoadUiString(id));
    m_comboMode->setCurrentIndex(MODE_ONLINE);

    LoadSavedAccounts(m_mapAccounts);
    for (auto it = m_mapAccounts.cbegin(); it != m_mapAccounts.cend(); ++it)
        m_comboAccount->addItem(it.key());
    m_comboAccount->setCurrentIndex(-1);
    m_comboAccount->setEditText(m_strKeptAccount);
    m_editPassword->clear();
    // The user's database is open under the main window: the log-on is for that user only, and
    // leaving the dialog leaves the program running, offline.
    if (!m_strKeptAccount.isEmpty()) {
        m_comboAccount->setEnabled(false);
        GetDlgItem(IDC_BUTTON_CLEAR)->setEnabled(false);
        static_cast<QPushButton*>(GetDlgItem(IDCANCEL))->setText(LoadUiString(IDS_CANCEL));
    }

    m_checkSavePassword->SetCheck(GetPreferences()->m_nSavePassword != 0 ? 1 : 0);
    OnModeChange();
    m_hLoginWnd = RegisterWidgetWnd(this, [this](unsigned int msg, WParam wParam, LParam) -> LResult {
        if (msg == WM_LW_LOGINREPLY)
            OnLoginReply(reinterpret_cast<Packet*>(wParam));
        else if (msg == WM_LW_REQUESTLOST && wParam == COPLogIn::OP_LOGIN)
            OnLogOnLost();
        return 0;
    });
    SetLoginWnd(m_hLoginWnd);
    return true;
}

void CDlgLogIn::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strAccount = m_comboAccount->currentText();
        m_strPassword = m_editPassword->text();
        m_strDomain = m_editDomain->text();
    } else {
        m_comboAccount->setEditText(m_strAccount);
        m_editPassword->setText(m_strPassword);
        m_editDomain->setText(m_strDomain);
    }
}

void CDlgLogIn::Warn(const QString& text, QWidget* focus)
{
    AppMessageBox(this, text, LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
    if (focus)
        focus->setFocus();
}

void CDlgLogIn::OnBnClickedOk()
{
    UpdateData(true);
    const int mode = m_comboMode->currentIndex();
    if (mode < 0)
        return;
    m_strAccount = m_strAccount.trimmed();
    if (m_strAccount.size() < 1 || m_strAccount.size() > kMaxNameLength) {
        Warn(FillUiText(LoadUiString(1757), {QString::number(kMaxNameLength)}), m_comboAccount);
        return;
    }
    if (m_strPassword.size() < 1 || m_strPassword.size() > kMaxNameLength) {
        Warn(FillUiText(LoadUiString(1756), {QString::number(kMaxNameLength)}), m_editPassword);
        return;
    }
    if (mode == MODE_DOMAIN && m_strDomain.isEmpty()) {
        Warn(FillUiText(LoadUiString(1756), {QString::number(kMaxNameLength)}), m_editDomain);
        return;
    }
    // Every mode needs the cipher module (the database key, the password digest): without it the
    // user learns which part of the installation is missing, not that his name is unknown or his
    // password unsendable.
    if (!CipherModuleOrWarn(this))
        return;
    // The database opens in every mode, also while the server cannot be reached. Without it
    // nothing the server hands over at log-on (faxes, approval results) could be kept, and the
    // server sends each of them once: the log-on stops here, before anything is asked of it,
    // and the dialog stays for another try once the reason is gone.
    if (m_strKeptAccount.isEmpty() && !CClientDBManager::ConnectDB(m_strAccount)) {
        // The hint to free disk space is given only where the reason is want of it.
        WarnDatabaseRefusal(this, CClientDBManager::LastErrorIsNoSpace() ? IDS_DATABASE_UNUSABLE : IDS_DATABASE_UNOPENED);
        return;
    }

    bool converted = false;
    const QString digest = MD5String(m_strPassword, converted);
    if (mode == MODE_OFFLINE) {
        UserInfo_s user;
        if (!CDBUser::GetLocalUser(m_strAccount, user)) {
            Warn(LoadUiString(1760), nullptr);
            return;
        }
        if (!converted || user.SPassWord.compare(digest, Qt::CaseInsensitive) != 0) {
            Warn(LoadUiString(1761), nullptr);
            return;
        }
        SaveAccountOrWarn(m_strAccount, m_strPassword);
        CServer::SetUserInfo(user, true);
        CServer::SetLogMode(LOGIN_OFFLINE);
        // What an earlier run left half received is no fax: its plain bytes go.
        COPFaxFile::RemoveLeftPartFiles();
        accept();
        return;
    }
    if (!IsConnected()) {
        Warn(NotConnectedText(), nullptr);
        return;
    }
    const bool domain = mode == MODE_DOMAIN;
    if (!converted
        || !COPLogIn::SendLogIn(m_strAccount, digest, domain, domain ? m_strPassword : QStringLiteral(" "),
                                domain ? m_strDomain : QStringLiteral(" "))) {
        Warn(LoadUiString(IDS_UNSENDABLE_LOGON), nullptr);
        return;
    }
    m_strSentAccount = m_strAccount;
    m_strSentPassword = m_strPassword;
}

void CDlgLogIn::OnLogOnLost()
{
    // Said once the connection's own handling is over: the message box runs an event loop.
    QMetaObject::invokeMethod(
        this, [this] { Warn(LoadUiString(IDS_LOGON_LOST), nullptr); }, Qt::QueuedConnection);
}

void CDlgLogIn::OnLoginReply(Packet* reply)
{
    if (!reply)
        return;
    std::unique_ptr<Packet> owned(reply);
    if (!ParseLoginReply(owned.get(), this))
        return;
    SaveAccountOrWarn(m_strSentAccount, m_strSentPassword);
    accept();
}

unsigned int CDlgLogIn::RefusalText(int result)
{
    switch (result) {
    case 2: return 1760;
    case 3: return 1761;
    case 4: return 1762;
    case 14: return 1763;
    case 15: return 1764;
    case 16: return 1765;
    case 17: return 2208;
    default: return 0;
    }
}

void CDlgLogIn::OfferLogOnAgain(QWidget* owner, int result)
{
    // A newer client asked for (18) is offered by the dialog once the user logs on again.
    const unsigned int reason = result == 18 ? 2208u : RefusalText(result);
    QString why = reason ? LoadUiString(reason) : QString::number(result);
    // The password sent again is the one the client holds; a change whose answer was lost may have
    // replaced it on the server.
    if (result == kWrongPassword && IsPasswordChangeInDoubt())
        why = FillUiText(LoadUiString(IDS_NEW_PASSWORD_MAY_HOLD), {why});
    OfferLogOn(owner, FillUiText(LoadUiString(IDS_RELOGON_REFUSED), {why}));
}

void CDlgLogIn::OfferLogOnOffline(QWidget* owner, const QString& text)
{
    OfferLogOn(owner, text);
    // Logged on again: the main window shows the user online again (its name pane said offline),
    // and what waited to be sent goes now.
    if (CServer::m_bLogin && !CServer::IsOffline()) {
        SendMessage(CLinkwork::MainWnd(), WM_MAINFRAME_USERINFO_CHANGED, 0, 0);
        StartSending();
    }
}

void CDlgLogIn::OfferLogOn(QWidget* owner, const QString& text)
{
    if (AppMessageBox(owner, text, LoadUiString(kCaption), MB_YESNO | MB_ICONWARNING) == IDYES) {
        CDlgLogIn dialog(owner);
        dialog.KeepAccount(CServer::GetUserInfo().LoginID);
        dialog.exec();
    }
    // Not logged on again (cancelled, or offline): no connection is kept that carries no log-on.
    if (!CServer::m_bLogin)
        CServer::m_bAllowAutoConnect = false;
}

void CDlgLogIn::KeepAccount(const QString& account)
{
    m_strKeptAccount = account;
}

bool CDlgLogIn::ParseLoginReply(Packet* reply, CDlgLogIn* dialog)
{
    CSafeMemFile body(reinterpret_cast<unsigned char*>(reply->pBuffer), reply->size, 0);
    const unsigned int required = body.ReadUInt32();
    const int result = body.ReadUInt8();
    const unsigned int refusal = RefusalText(result);
    if (refusal) {
        AppMessageBox(dialog, LoadUiString(refusal), LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (result == 18) {
        const QString text = FillUiText(LoadUiString(2209), {VersionText(required), VersionText(COPLogIn::CLIENT_VERSION)});
        if (AppMessageBox(dialog, text, LoadUiString(kCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        StartProgram(QDir(GetModuleDir()).filePath(QStringLiteral("Freshen")), {QStringLiteral("1")});
        if (dialog)
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    // Every other code is a success; the library stores the user, its state and asks for the lists.
    // The password just accepted is the one the server holds.
    if (CClientSocket::HandleLogin(reply)) {
        SetPasswordChangeInDoubt(false);
        return true;
    }
    // A success without a whole user record logs nobody on; like any refusal it leaves the
    // dialog open for another try.
    if (!CServer::m_bLogin)
        AppMessageBox(dialog, LoadUiString(IDS_INCOMPLETE_LOGON), LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
    return false;
}

void CDlgLogIn::OnModeChange()
{
    const int mode = m_comboMode->currentIndex();
    if (mode < 0)
        return;
    CServer::m_bAllowAutoConnect = mode != MODE_OFFLINE;
    m_editDomain->setEnabled(mode == MODE_DOMAIN);
    if (mode == MODE_DOMAIN) {
        UpdateData(true);
        GetCurrentAccountName(m_strAccount, m_strDomain);
        if (!m_strKeptAccount.isEmpty())
            m_strAccount = m_strKeptAccount;
        m_strPassword.clear();
        UpdateData(false);
    }
}

void CDlgLogIn::OnAccountSelChange(int index)
{
    if (index < 0)
        return;
    const auto it = m_mapAccounts.constFind(m_comboAccount->itemText(index));
    if (it == m_mapAccounts.constEnd())
        return;
    UpdateData(true);
    m_strAccount = it.key();
    m_strPassword = it.value();
    UpdateData(false);
}

void CDlgLogIn::OnSavePasswordClicked()
{
    m_checkSavePassword->SetCheck(m_checkSavePassword->GetCheck() ? 0 : 1);
    GetPreferences()->m_nSavePassword = m_checkSavePassword->GetCheck();
}

void CDlgLogIn::OnClearRecord()
{
    const int index = m_comboAccount->currentIndex();
    if (index < 0)
        return;
    const QString name = m_comboAccount->itemText(index);
    const QString typed = m_comboAccount->currentText();
    // The list offers what the file holds: an account the disk would not let go of stays in it.
    QString reason;
    if (!DeleteSavedAccount(name, &reason)) {
        WarnAccountsNotSaved(reason);
        return;
    }
    m_comboAccount->removeItem(index);
    m_comboAccount->setCurrentIndex(-1);
    m_comboAccount->setEditText(typed);
}

void CDlgLogIn::OnRegister()
{
    OpenWebPage(this, LoadUiString(1959));
}

void CDlgLogIn::OnServerSettings()
{
    CDlgConfig dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CPreferences* prefs = GetPreferences();
    CreateConnect(reinterpret_cast<const char16_t*>(prefs->m_strServerAddress.utf16()), prefs->m_nServerPort);
}

void CDlgLogIn::LoadSavedAccounts(QHash<QString, QString>& accounts)
{
    CUserRegistry registry;
    const CheckedSettings& settings = registry.Settings();
    const QString group = QLatin1String(kUserInfoKey) + QLatin1Char('/');
    const QStringList keys = settings.childGroups(QLatin1String(kUserInfoKey));
    for (const QString& key : keys) {
        const QString name = settings.value(group + key + QStringLiteral("/UsrAccount")).toString();
        const QString cipher = settings.value(group + key + QStringLiteral("/UsrPassword")).toString();
        QString password;
        if (!cipher.isEmpty())
            DecryptStringWithPass(password, cipher, name);
        if (!name.isEmpty())
            accounts.insert(name, password);
    }
}

bool CDlgLogIn::SaveAccount(const QString& account, const QString& password, bool savePassword, QString* reason)
{
    CUserRegistry registry;
    const QString key = QLatin1String(kUserInfoKey) + QLatin1Char('/') + CUserRegistry::EncodeKeyName(account);
    registry.Settings().setValue(key + QStringLiteral("/UsrAccount"), account);
    // A password that cannot be enciphered exactly is not saved rather than saved altered.
    QString cipher;
    if (savePassword)
        EncryptStringWithPass(cipher, password, account);
    registry.Settings().setValue(key + QStringLiteral("/UsrPassword"), cipher);
    return registry.Sync(reason);
}

bool CDlgLogIn::DeleteSavedAccount(const QString& account, QString* reason)
{
    CUserRegistry registry;
    registry.Settings().remove(QLatin1String(kUserInfoKey) + QLatin1Char('/') + CUserRegistry::EncodeKeyName(account));
    return registry.Sync(reason);
}

void CDlgLogIn::SaveAccountOrWarn(const QString& account, const QString& password)
{
    // The log-on goes ahead: only the account's entry in the list is lost.
    QString reason;
    if (!SaveAccount(account, password, m_checkSavePassword->GetCheck() != 0, &reason))
        WarnAccountsNotSaved(reason);
}

void CDlgLogIn::WarnAccountsNotSaved(const QString& reason)
{
    AppMessageBox(this, LoadUiString(IDS_ACCOUNTS_NOT_SAVED).arg(CUserRegistry::FilePath(), reason),
                  LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
}

void CDlgLogIn::paintEvent(QPaintEvent* event)
{
    CSkinDialog::paintEvent(event);
    QPainter painter(this);
    // The title banner across the top; the field labels below it are the template's texts.
    const QRect band(0, 0, width(), DialogBuilder::MapDialogRect(font(), QRect(0, 0, 0, kBannerHeight)).height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(band, m_bmpBanner);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CDlgLogIn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    CSkinDialog::mousePressEvent(event);
}

void CDlgLogIn::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    CSkinDialog::mouseMoveEvent(event);
}
