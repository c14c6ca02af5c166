#include "CFaxNewBar.h"

#include "AppMessageBox.h"
#include "CDBChannelCfg.h"
#include "CDBFaxRec.h"
#include "CEditEx.h"
#include "CFaxNewFrame.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CMFCRibbonDateTime.h"
#include "COutbox.h"
#include "CServer.h"
#include "NotConnected.h"
#include "ComposeRecordStore.h"
#include "ContactsServices.h"
#include "RecipientList.h"
#include "CToolBarList.h"
#include "CWindowLoops.h"
#include "CToviFaxCView.h"
#include "DateTimeText.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxMail.h"
#include "SendRecord.h"
#include "SendValidation.h"
#include "StoredFaxFile.h"
#include "SkinBitmap.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <ctime>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_SUBJECT_LABEL = 2035;
constexpr unsigned int IDS_REMARK_LABEL = 2036;
constexpr unsigned int IDS_MERGE_FIRST = 1892;
constexpr unsigned int IDS_STORE_FAILED = 40320;
constexpr unsigned int IDS_RECORD_FAILED = 40321;
// The record modes of a send and of a draft.
constexpr int kModeSend = 1;
constexpr int kModeDraft = 3;
constexpr int kConvertBitmap = 147;
// Channels of this type take no faxes from users.
const char kHiddenChannelType[] = "02";
constexpr int kChannelTextWidth = 13;

constexpr unsigned kLabel = DlgStyle::ReadOnly | DlgStyle::NoBorder | DlgStyle::Right;
const QColor kLabelColor(189, 219, 255);
const QColor kPaneColor(214, 230, 250);

// The edits whose every change is unsaved work.
constexpr int kEdits[] = {CFaxNewBar::IDC_RECIPIENTS, CFaxNewBar::IDC_CC,      CFaxNewBar::IDC_AUDITEXP,
                          CFaxNewBar::IDC_BADGEEXP,   CFaxNewBar::IDC_SUBJECT, CFaxNewBar::IDC_REMARK};
// The commands of the pane with a handler here (the others are the sending part's).
constexpr int kCommands[] = {CFaxNewBar::ID_SEND,          CFaxNewBar::ID_SAVE,           CFaxNewBar::ID_SAVE_AS,
                             CFaxNewBar::ID_PRINT,         CFaxNewBar::ID_CHECK_SENDTIME, CFaxNewBar::ID_CHECK_AUDITTIME,
                             CFaxNewBar::ID_CHECK_CHANNEL, CFaxNewBar::ID_SENDTIME,       CFaxNewBar::ID_AUDITTIME,
                             CFaxNewBar::ID_CHANNEL,       CFaxNewBar::ID_CONVERT,        CFaxNewBar::ID_MERGE,
                             CFaxNewBar::ID_AUDIT_FLOW,    CFaxNewBar::ID_BADGE_FLOW,     CFaxNewBar::ID_PICK_RECIPIENTS,
                             CFaxNewBar::ID_PICK_CC};

QWidget* CreateEditEx(QWidget* parent)
{
    return new CEditEx(parent);
}

QWidget* CreateList(QWidget* parent)
{
    return new CToolBarList(parent);
}

} // namespace

const DialogTemplate& CFaxNewBar::Template()
{
    static const DialogTemplate tmpl{
        IDD, 554, 96, 0, "MS Shell Dlg", 8,
        {
            {ID_SEND, DlgKind::PushButton, 2030, 0, 2, 53, 30, DlgStyle::Disabled},
            {ID_PICK_RECIPIENTS, DlgKind::PushButton, 2026, 54, 3, 29, 13, DlgStyle::Disabled},
            {IDC_RECIPIENTS, DlgKind::Custom, 0, 84, 4, 281, 12, 0, nullptr, CreateEditEx},
            {ID_PICK_CC, DlgKind::PushButton, 2027, 54, 18, 29, 13, DlgStyle::Disabled},
            {IDC_CC, DlgKind::Custom, 0, 84, 19, 281, 12, 0, nullptr, CreateEditEx},
            {ID_AUDIT_FLOW, DlgKind::PushButton, 2028, 0, 33, 53, 14, DlgStyle::Disabled},
            {IDC_AUDITEXP, DlgKind::Custom, 0, 54, 34, 311, 12, 0, nullptr, CreateEditEx},
            {ID_BADGE_FLOW, DlgKind::PushButton, 2029, 0, 49, 53, 14, DlgStyle::Disabled},
            {IDC_BADGEEXP, DlgKind::Custom, 0, 54, 50, 311, 12, 0, nullptr, CreateEditEx},
            {IDC_SUBJECT_LABEL, DlgKind::Edit, 0, 0, 67, 50, 10, kLabel},
            {IDC_SUBJECT, DlgKind::Edit, 0, 54, 65, 311, 12},
            {IDC_REMARK_LABEL, DlgKind::Edit, 0, 0, 81, 50, 10, kLabel},
            {IDC_REMARK, DlgKind::Edit, 0, 54, 80, 311, 12},
            {IDC_SOURCE_LIST, DlgKind::Custom, 0, 374, 2, 75, 93, 0, nullptr, CreateList},
            {ID_MERGE, DlgKind::PushButton, 2031, 456, 3, 21, 19, DlgStyle::Hidden},
            {ID_CONVERT, DlgKind::PushButton, 0, 456, 37, 21, 19},
            {IDC_FAX_LIST, DlgKind::Custom, 0, 483, 3, 70, 92, 0, nullptr, CreateList},
        }};
    return tmpl;
}

void CFaxNewBar::SetDocConverter(DocConverter converter)
{
    CFaxNewFiles::SetDocConverter(std::move(converter));
}

CFaxNewBar::CFaxNewBar(CFaxNewFrame* frame, QWidget* parent)
    : QDialog(parent)
    , m_pFrame(frame)
    , m_strSubjectLabel(LoadUiString(IDS_SUBJECT_LABEL))
    , m_strRemarkLabel(LoadUiString(IDS_REMARK_LABEL))
{
    setWindowFlags(Qt::Widget);
    DialogBuilder::Build(this, Template());
    m_hWnd = RegisterWidgetWnd(this, [this](unsigned int msg, WParam wParam, LParam lParam) {
        return OnMessage(msg, wParam, lParam);
    });
    m_wndSourceList = static_cast<CToolBarList*>(DialogBuilder::Item(this, IDC_SOURCE_LIST));
    m_wndFaxList = static_cast<CToolBarList*>(DialogBuilder::Item(this, IDC_FAX_LIST));
    m_files = std::make_unique<CFaxNewFiles>(this, m_wndSourceList, m_wndFaxList, [this] {
        return m_pFrame ? m_pFrame->PreviewFrame() : nullptr;
    });
    m_wndSourceList->SetOwnerWnd(m_hWnd);
    m_wndFaxList->SetOwnerWnd(m_hWnd);
    for (int nID : {IDC_AUDITEXP, IDC_BADGEEXP})
        static_cast<CEditEx*>(DialogBuilder::Item(this, nID))->setReadOnly(true);
    DialogBuilder::Item(this, IDC_CC)->installEventFilter(this);
    for (int nID : {IDC_SUBJECT_LABEL, IDC_REMARK_LABEL}) {
        QWidget* label = DialogBuilder::Item(this, nID);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Base, kLabelColor);
        palette.setColor(QPalette::Window, kLabelColor);
        label->setPalette(palette);
        label->setFocusPolicy(Qt::NoFocus);
    }
    for (int nID : kEdits) {
        QWidget* edit = DialogBuilder::Item(this, nID);
        auto touched = [this] { m_bSaved = false; };
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            connect(line, &QLineEdit::textChanged, this, touched);
        else if (auto* formula = qobject_cast<CEditEx*>(edit))
            connect(formula, &CEditEx::textChanged, this, touched);
    }
    for (int nID : kCommands)
        if (auto* button = qobject_cast<QPushButton*>(DialogBuilder::Item(this, nID)))
            connect(button, &QPushButton::clicked, this, [this, nID] { OnCommand(nID); });
}

CFaxNewBar::~CFaxNewBar() = default;

void CFaxNewBar::InitPane()
{
    m_sizeMin = size();
    setMinimumSize(m_sizeMin);
    m_files->InitLists(ID_MERGE);
    auto* convert = static_cast<QPushButton*>(DialogBuilder::Item(this, ID_CONVERT));
    const QPixmap convertImage = LoadSkinBitmap(kConvertBitmap);
    convert->setIcon(QIcon(convertImage));
    convert->setIconSize(convertImage.size());
    convert->setToolTip(LoadUiString(2032));
    // The buttons follow the same rules as the ribbon's commands, whether or not the rest of the
    // set-up can be done; those rules do not change while the window is open.
    for (int nID : {ID_SEND, ID_AUDIT_FLOW, ID_BADGE_FLOW, ID_PICK_RECIPIENTS, ID_PICK_CC})
        DialogBuilder::Item(this, nID)->setEnabled(IsCommandEnabled(nID));
    // Giving the edits their word lists tells them of a change, but their texts stay as they are.
    const bool saved = m_bSaved;
    const auto edit = [this](int nID) { return static_cast<CEditEx*>(DialogBuilder::Item(this, nID)); };
    const bool addresses = m_addresses.Init(edit(IDC_RECIPIENTS), edit(IDC_CC), edit(IDC_AUDITEXP), edit(IDC_BADGEEXP));
    m_bSaved = saved;
    if (!addresses)
        return;
    m_addresses.InitOwnFlows();
    FillChannels();
    UpdateData(false);
    // The button texts are set last, replacing the template's.
    const std::pair<int, unsigned int> texts[] = {{ID_PICK_RECIPIENTS, 2026}, {ID_PICK_CC, 2027}, {ID_AUDIT_FLOW, 2028},
                                                  {ID_BADGE_FLOW, 2029},      {ID_SEND, 2030},    {ID_MERGE, 2031}};
    for (const auto& [nID, textId] : texts)
        static_cast<QPushButton*>(DialogBuilder::Item(this, nID))->setText(LoadUiString(textId));
}

QString CFaxNewBar::ChannelText(const ChannelConfig_s& channel)
{
    return QStringLiteral("%1:%2-%3").arg(channel.CardID).arg(channel.Channel).arg(channel.TelNum)
        .leftJustified(kChannelTextWidth, QLatin1Char(' '));
}

void CFaxNewBar::AddChannel(QComboBox* combo, const ChannelConfig_s& channel)
{
    // The entry carries its card and channel: its text is only shown, never read back (a card id
    // may hold any character).
    combo->addItem(ChannelText(channel), channel.Channel);
    combo->setItemData(combo->count() - 1, channel.CardID, kCardRole);
}

void CFaxNewBar::FillChannels()
{
    QComboBox* combo = m_pFrame ? m_pFrame->m_pChannelCombo : nullptr;
    if (!combo)
        return;
    std::vector<ChannelConfig_s> channels;
    CDBChannelCfg::GetChannels(channels);
    for (const ChannelConfig_s& channel : channels)
        if (channel.Type != QLatin1String(kHiddenChannelType))
            AddChannel(combo, channel);
    // The channel sent is the one the combo shows, from its first entry on and whichever way
    // its entry changes: each change reaches OnSelectChannel once, from the combo itself.
    connect(combo, &QComboBox::currentIndexChanged, this, &CFaxNewBar::OnSelectChannel);
    OnSelectChannel();
}

void CFaxNewBar::ShowChannel(const QString& strCardID, int nChannel)
{
    QComboBox* combo = m_pFrame ? m_pFrame->m_pChannelCombo : nullptr;
    if (!combo)
        return;
    int index = -1;
    for (int i = 0; i < combo->count() && index < 0; ++i)
        if (combo->itemData(i, kCardRole).toString() == strCardID && combo->itemData(i).toInt() == nChannel)
            index = i;
    // A channel no longer configured here is still the one the fax was saved with: it is shown
    // (and kept) rather than silently replaced by another.
    if (index < 0) {
        ChannelConfig_s saved;
        saved.CardID = strCardID;
        saved.Channel = nChannel;
        AddChannel(combo, saved);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    // The entry added to an empty combo was current before it carried its card.
    OnSelectChannel();
}

QString CFaxNewBar::ControlText(int nID) const
{
    const QWidget* ctrl = DialogBuilder::Item(this, nID);
    if (const auto* line = qobject_cast<const QLineEdit*>(ctrl))
        return line->text();
    if (const auto* formula = qobject_cast<const CEditEx*>(ctrl))
        return formula->text();
    return QString();
}

void CFaxNewBar::SetControlText(int nID, const QString& text)
{
    // Writing the text already shown changes nothing, so it does not count as an edit.
    if (ControlText(nID) == text)
        return;
    QWidget* ctrl = DialogBuilder::Item(this, nID);
    if (auto* line = qobject_cast<QLineEdit*>(ctrl))
        line->setText(text);
    else if (auto* formula = qobject_cast<CEditEx*>(ctrl))
        formula->setText(text);
}

void CFaxNewBar::UpdateData(bool bSaveAndValidate)
{
    const std::pair<int, QString*> fields[] = {
        {IDC_RECIPIENTS, &m_addresses.m_strRecipients}, {IDC_CC, &m_addresses.m_strCC},
        {IDC_AUDITEXP, &m_addresses.m_strAuditExp},     {IDC_BADGEEXP, &m_addresses.m_strBadgeExp},
        {IDC_SUBJECT, &m_strSubject},                   {IDC_REMARK, &m_strRemark},
        {IDC_SUBJECT_LABEL, &m_strSubjectLabel}, {IDC_REMARK_LABEL, &m_strRemarkLabel}};
    for (const auto& [nID, member] : fields) {
        if (bSaveAndValidate)
            *member = ControlText(nID);
        else
            SetControlText(nID, *member);
    }
}

LResult CFaxNewBar::OnMessage(unsigned int msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_COMMAND:
        return OnCommand(int(wParam)) ? 1 : 0;
    case WM_FAXNEW_SETADDRESS:
        return OnSetAddress(reinterpret_cast<const QString*>(wParam), reinterpret_cast<const QString*>(lParam));
    case WM_FAXNEW_ADDFILE:
        return OnAddFile(reinterpret_cast<const QString*>(wParam), false);
    case WM_FAXNEW_ADDFILERAISE:
        return OnAddFile(reinterpret_cast<const QString*>(wParam), true);
    case WM_FAXNEW_PREVIEWFILE:
        return OnPreviewFile();
    default:
        return 0;
    }
}

LResult CFaxNewBar::OnSetAddress(const QString* recipients, const QString* subject)
{
    UpdateData(true);
    if (recipients)
        m_addresses.m_strRecipients = *recipients;
    if (subject)
        m_strSubject = *subject;
    UpdateData(false);
    return 0;
}

LResult CFaxNewBar::OnAddFile(const QString* path, bool bRaise)
{
    if (!path)
        return 0;
    if (m_files->AddFile(*path))
        m_bSaved = false;
    if (bRaise)
        RaiseFrame();
    return 0;
}

void CFaxNewBar::RaiseFrame()
{
    // The window comes to the front and takes the input, instead of staying on top for a moment.
    if (m_pFrame) {
        m_pFrame->raise();
        m_pFrame->activateWindow();
    }
}

bool CFaxNewBar::HasCommand(int nID)
{
    return std::find(std::begin(kCommands), std::end(kCommands), nID) != std::end(kCommands);
}

bool CFaxNewBar::IsCommandEnabled(int nID) const
{
    const CFaxPreview* preview = m_pFrame ? m_pFrame->GetPreview() : nullptr;
    const bool bHasPage = preview && preview->m_nPageCount > 0;
    switch (nID) {
    case ID_PRINT:
        return bHasPage;
    case ID_CONVERT:
        // Not while the window waits for a question or a conversion of its own.
        return !CWindowLoops::IsRunning(this);
    case ID_CHECK_SENDTIME:
    case ID_CHECK_AUDITTIME:
    case ID_MERGE:
        return true;
    case ID_CHECK_CHANNEL:
        return CServer::Permission.EnableSetSendCh();
    case ID_SENDTIME:
        return m_bSendTime;
    case ID_AUDITTIME:
        return m_bAuditTime && m_addresses.m_bHasFlow;
    case ID_CHANNEL:
        return m_bSetChannel;
    case ID_SEND:
        return true;
    case ID_SAVE:
        return !m_bSaved;
    case ID_SAVE_AS:
        return CServer::Permission.EnableFaxSave() && bHasPage;
    case ID_AUDIT_FLOW:
    case ID_BADGE_FLOW:
        return CServer::Permission.EnableAudit();
    case ID_PICK_RECIPIENTS:
    case ID_PICK_CC:
        return bool(GetContactsServices().pickRecipients);
    default:
        return false;
    }
}

bool CFaxNewBar::IsCommandChecked(int nID) const
{
    switch (nID) {
    case ID_CHECK_SENDTIME:
        return m_bSendTime;
    case ID_CHECK_AUDITTIME:
        return m_bAuditTime;
    case ID_CHECK_CHANNEL:
        return m_bSetChannel;
    default:
        return false;
    }
}

bool CFaxNewBar::OnCommand(int nID)
{
    if (!HasCommand(nID) || !IsCommandEnabled(nID))
        return false;
    // The questions and dialogs of a command run with this pane on their stack: the window is
    // not freed under them.
    const CWindowLoops::Guard loop(this);
    switch (nID) {
    case ID_PRINT:
        OnPrint();
        break;
    case ID_CHECK_SENDTIME:
        m_bSendTime = !m_bSendTime;
        m_bSaved = false;
        update();
        break;
    case ID_CHECK_AUDITTIME:
        m_bAuditTime = !m_bAuditTime;
        m_bSaved = false;
        update();
        break;
    case ID_CHECK_CHANNEL:
        // Choosing whether to pick a channel is no change of the fax itself.
        m_bSetChannel = !m_bSetChannel;
        update();
        break;
    case ID_CHANNEL:
        // The combo's own change of entry has taken the channel already.
        break;
    case ID_CONVERT:
        OnConvert();
        break;
    case ID_MERGE:
        OnMerge();
        break;
    case ID_SEND:
        OnSend();
        break;
    case ID_SAVE:
        OnSave();
        break;
    case ID_SAVE_AS:
        OnSaveAs();
        break;
    case ID_AUDIT_FLOW:
        OnAuditCondition();
        break;
    case ID_BADGE_FLOW:
        OnBadgeCondition();
        break;
    case ID_PICK_RECIPIENTS:
        OnPickRecipients();
        break;
    case ID_PICK_CC:
        OnPickCC();
        break;
    default:
        break;
    }
    return true;
}

void CFaxNewBar::OnConvert()
{
    // Also when nothing converted: the user asked for it.
    if (m_files->Convert()) {
        m_bSaved = false;
        RaiseFrame();
    }
}

void CFaxNewBar::OnMerge()
{
    if (m_files->Merge())
        m_bSaved = false;
}

LResult CFaxNewBar::OnPreviewFile()
{
    return m_files->ShowCurrent() ? 1 : 0;
}

void CFaxNewBar::OnPrint()
{
    if (const CFaxPreview* preview = m_pFrame ? m_pFrame->GetPreview() : nullptr)
        PostPrintFaxFile(preview->GetFilePath(), false);
}

void CFaxNewBar::OnSelectChannel()
{
    const QComboBox* combo = m_pFrame ? m_pFrame->m_pChannelCombo : nullptr;
    if (!combo || combo->currentIndex() < 0)
        return;
    m_strCardID = combo->currentData(kCardRole).toString();
    m_nSendCh = combo->currentData().toInt();
}

void CFaxNewBar::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    for (int nID : kEdits) {
        QWidget* edit = DialogBuilder::Item(this, nID);
        QRect r = edit->geometry();
        r.setRight(cx / 2 - 10);
        edit->setGeometry(r);
    }
    m_wndSourceList->setGeometry(QRect(QPoint(cx / 2 + 5, 5), QPoint(cx * 3 / 4 - 30, cy - 10)));
    m_wndFaxList->setGeometry(QRect(QPoint(cx * 3 / 4 + 20, 5), QPoint(cx - 15, cy - 10)));
    QWidget* convert = DialogBuilder::Item(this, ID_CONVERT);
    convert->move(cx * 3 / 4 - 20, cy / 2 - 30);
}

void CFaxNewBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPaneColor);
}

bool CFaxNewBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == DialogBuilder::Item(this, IDC_CC))
        OnCCKillFocus();
    return QDialog::eventFilter(watched, event);
}

void CFaxNewBar::ShowMessage(unsigned int textId)
{
    AppMessageBox(this, textId, IDS_CAPTION, MB_OK | MB_ICONWARNING);
}

bool CFaxNewBar::HasTimeCtrls() const
{
    return m_pFrame && m_pFrame->m_pSendTimeCtrl && m_pFrame->m_pAuditTimeCtrl;
}

// Set-up of the addresses and flows.

void CFaxNewBar::OnFlowBuilder(bool bBadge)
{
    UpdateData(true);
    if (!m_addresses.RunFlowBuilder(bBadge))
        return;
    UpdateData(false);
    m_bSaved = false;
}

// Addresses and flows chosen by the user.

void CFaxNewBar::OnCCKillFocus()
{
    UpdateData(true);
    m_addresses.KeepDefaultCC();
    UpdateData(false);
}

void CFaxNewBar::PickRecipients(int target)
{
    UpdateData(true);
    if (!m_addresses.PickRecipients(target))
        return;
    UpdateData(false);
    m_bSaved = false;
}

void CFaxNewBar::TakeHandedAddress(const QString& number, const QString& subject)
{
    UpdateData(true);
    const QString address = number.trimmed();
    QString dialled, ext;
    SplitColonPair(address, dialled, ext);
    bool changed = false;
    // The fax goes to that number as well as to those the user chose.
    if (!dialled.isEmpty() && !HasRecipientAddress(m_addresses.m_strRecipients, dialled, ext)) {
        AppendRecipientItem(m_addresses.m_strRecipients, address);
        changed = true;
    }
    if (!subject.isEmpty() && subject != m_strSubject) {
        m_strSubject = subject;
        changed = true;
    }
    UpdateData(false);
    if (changed)
        m_bSaved = false;
}

void CFaxNewBar::OnPickRecipients()
{
    PickRecipients(0);
}

void CFaxNewBar::OnPickCC()
{
    PickRecipients(1);
}

void CFaxNewBar::OnAuditCondition()
{
    OnFlowBuilder(false);
}

void CFaxNewBar::OnBadgeCondition()
{
    OnFlowBuilder(true);
}

void CFaxNewBar::LoadRecord(const Record_s& record, bool asDraft)
{
    if (!HasTimeCtrls())
        return;
    m_addresses.LoadRecord(record);
    QDateTime time;
    if (ParseDateTime(record.SendTime, time))
        m_pFrame->m_pSendTimeCtrl->SetTime(time);
    if (ParseDateTime(record.CheckTime, time))
        m_pFrame->m_pAuditTimeCtrl->SetTime(time);
    m_strSubject = record.Title;
    m_strRemark = record.Remark;
    if (!record.CheckTime.isEmpty())
        m_addresses.m_bHasFlow = true;
    // A draft opens with every option as it was saved, so that saving it again keeps them; a fax
    // sent again goes at once, on any channel, unless the user chooses otherwise.
    if (asDraft && !record.SendTime.isEmpty())
        m_bSendTime = true;
    if (asDraft && m_addresses.m_bHasFlow && !record.AuditAlwaysEnable)
        m_bAuditTime = true;
    // A channel is applied only while the user may choose one: without the permission the fax
    // goes on any channel, as every fax of the user does.
    if (asDraft && record.SendCh >= 0 && CServer::Permission.EnableSetSendCh()) {
        m_bSetChannel = true;
        ShowChannel(record.CardID, record.SendCh);
    }
    // A record saved without a fax (a draft) has no file to decipher and opens with its fields
    // all the same; a stored file that does not decipher leaves the window as it was.
    if (!record.StorePath.isEmpty() && !m_files->AddStoredFile(record.StorePath))
        return;
    UpdateData(false);
    m_bSaved = asDraft;
    m_bEditDraft = asDraft;
    m_nRecID = record.RecID;
    m_LoadedRecord = record;
    if (CFaxPreview* preview = m_pFrame->GetPreview())
        preview->m_strBadgeItems = record.SealExp;
}

// Sending and saving.

int CFaxNewBar::GetTotalPageAllowance() const
{
    return ::GetTotalPageAllowance(CServer::GetUserInfo().SUserID);
}

int CFaxNewBar::GetRemainingPages() const
{
    return ::GetRemainingPages(CServer::GetUserInfo().SUserID);
}

bool CFaxNewBar::ValidateSend()
{
    UpdateData(true);
    SendCheckInput in;
    in.permission = CServer::Permission;
    in.recipients = m_addresses.m_strRecipients;
    in.cc = m_addresses.m_strCC;
    in.subject = m_strSubject;
    in.fileCount = m_files->FileCount();
    in.pages = m_files->FilePages();
    in.voice = IsWaveAudioFile(m_files->FirstFile());
    in.userId = CServer::GetUserInfo().SUserID;
    in.users = &m_addresses.Users();
    in.internalCodes = &m_addresses.InternalCodes();
    in.internationalCodes = &m_addresses.InternationalCodes();
    in.haveTimes = HasTimeCtrls();
    in.auditTime = m_bAuditTime;
    in.hasFlow = m_addresses.m_bHasFlow;
    in.sendTime = m_bSendTime;
    if (in.haveTimes) {
        in.auditAt = m_pFrame->m_pAuditTimeCtrl->GetTime().toSecsSinceEpoch();
        in.sendAt = m_pFrame->m_pSendTimeCtrl->GetTime().toSecsSinceEpoch();
    }
    in.serverNow = int64_t(std::time(nullptr)) + CServer::m_ServerTimeDiff;
    return CheckSend(in, [this](const QString& text, unsigned int flags) {
        return AppMessageBox(this, text, LoadUiString(IDS_CAPTION), flags);
    });
}

bool CFaxNewBar::StoreFaxFile(const QString& source, QString& stored, bool& isAudio)
{
    QString reason;
    if (::StoreFaxFile(source, stored, isAudio, &reason))
        return true;
    AppMessageBox(this, WithReason(IDS_STORE_FAILED, reason), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    return false;
}

bool CFaxNewBar::BuildRecord(int mode, Record_s& record, const QString& path, bool isAudio)
{
    UpdateData(true);
    if (!HasTimeCtrls())
        return false;
    ComposeRecordInput in;
    in.recipients = m_addresses.m_strRecipients;
    in.cc = m_addresses.m_strCC;
    in.auditExp = m_addresses.m_strAuditExp;
    in.badgeExp = m_addresses.m_strBadgeExp;
    in.subject = m_strSubject;
    in.remark = m_strRemark;
    in.hideCC = m_addresses.HideCC();
    in.sendTime = m_bSendTime;
    in.sendAt = m_pFrame->m_pSendTimeCtrl->GetTime();
    in.auditTime = m_bAuditTime;
    in.hasFlow = m_addresses.m_bHasFlow;
    in.auditAt = m_pFrame->m_pAuditTimeCtrl->GetTime();
    in.setChannel = m_bSetChannel;
    in.sendCh = m_nSendCh;
    in.cardID = m_strCardID;
    in.pages = m_files->FilePages();
    CFaxPreview* preview = m_pFrame->GetPreview();
    if (preview) {
        in.hasPreview = true;
        in.sealExp = preview->m_strBadgeItems;
        in.sealHistory = preview->m_strBadgeItems2;
    }
    BuildSendRecord(mode, in, path, isAudio, m_addresses.Users(), m_addresses.Badges(), record);
    // Each stamp is reported once, with the first record built after it.
    if (preview)
        preview->m_strBadgeItems2.clear();
    return true;
}

void CFaxNewBar::OnSend()
{
    // A window closed while it asked is not sent.
    const CWindowLoops::Guard loop(this);
    if (!ValidateSend() || loop.Closed())
        return;
    bool isAudio = false;
    QString stored;
    if (!StoreFaxFile(m_files->FirstFile(), stored, isAudio))
        return;
    Record_s record;
    if (!BuildRecord(kModeSend, record, stored, isAudio) || !AddComposedRecord(record)) {
        // No record names the copy: it goes, and the window keeps the fax.
        QFile::remove(stored);
        if (HasTimeCtrls())
            ShowMessage(IDS_RECORD_FAILED);
        return;
    }
    m_bSaved = true;
    if (m_bEditDraft) {
        RemoveSentDraft(this, m_LoadedRecord);
        m_bEditDraft = false;
    }
    // The window closes once this command has returned; saved, it does not ask.
    if (CFaxNewFrame* frame = m_pFrame)
        QMetaObject::invokeMethod(frame, [frame] { frame->close(); }, Qt::QueuedConnection);
    // Offline nothing goes up: the fax waits in the outbox for a log-on, which is offered.
    TellQueuedWhileOffline(this);
    COutbox::StartSending();
}

bool CFaxNewBar::OnSaveDraft()
{
    if (m_files->FileCount() > 1) {
        ShowMessage(IDS_MERGE_FIRST);
        return false;
    }
    bool isAudio = false;
    QString stored;
    if (!StoreFaxFile(m_files->FirstFile(), stored, isAudio))
        return false;
    Record_s record;
    if (!BuildRecord(kModeDraft, record, stored, isAudio)) {
        QFile::remove(stored);
        return false;
    }
    Record_s draft;
    const bool saved = m_bEditDraft && CDBFaxRec::GetFaxRecByRecID(draft, m_nRecID)
                           ? ReplaceDraft(record, m_LoadedRecord, draft.StorePath)
                           : AddComposedRecord(record);
    if (!saved) {
        if (!stored.isEmpty())
            QFile::remove(stored);
        ShowMessage(IDS_RECORD_FAILED);
        return false;
    }
    // From its first save on, the window edits this draft: later saves change it, a send
    // removes it.
    m_bEditDraft = true;
    m_nRecID = record.RecID;
    m_LoadedRecord = record;
    m_bSaved = true;
    return true;
}

void CFaxNewBar::OnSave()
{
    OnSaveDraft();
}

void CFaxNewBar::OnSaveAs()
{
    if (m_files->FileCount() > 1) {
        ShowMessage(IDS_MERGE_FIRST);
        return;
    }
    const QString path = m_files->FirstFile();
    const bool isAudio = IsWaveAudioFile(path);
    Record_s record;
    if (!BuildRecord(kModeDraft, record, path, isAudio))
        return;
    CToviFaxCView::SaveRecordAs(this, record);
}
