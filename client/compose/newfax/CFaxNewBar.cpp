#include "CFaxNewBar.h"

#include "AppMessageBox.h"
#include "CDBChannelCfg.h"
#include "CEditEx.h"
#include "CFaxNewFrame.h"
#include "CFaxPageTool.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CServer.h"
#include "CToolBarList.h"
#include "CToviFaxCView.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxMail.h"
#include "ShellFiles.h"
#include "SkinBitmap.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_NO_SOURCE = 1883;
constexpr unsigned int IDS_CONVERT_ALL = 1884;
constexpr unsigned int IDS_AUDIO_MERGE = 1900;
constexpr unsigned int IDS_MERGE_FAILED = 40300;
constexpr unsigned int IDS_SOURCE_CAPTION = 1925;
constexpr unsigned int IDS_FAX_CAPTION = 1941;
constexpr unsigned int IDS_SUBJECT_LABEL = 2035;
constexpr unsigned int IDS_REMARK_LABEL = 2036;
constexpr int kMergeBitmap = 144;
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

CFaxNewBar::DocConverter& Converter()
{
    static CFaxNewBar::DocConverter converter;
    return converter;
}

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
    Converter() = std::move(converter);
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
    m_wndSourceList->m_bNotifySelection = false;
    m_wndFaxList->m_bNotifySelection = true;
    m_wndSourceList->SetOwnerWnd(m_hWnd);
    m_wndFaxList->SetOwnerWnd(m_hWnd);
    for (int nID : {IDC_AUDITEXP, IDC_BADGEEXP})
        static_cast<CEditEx*>(DialogBuilder::Item(this, nID))->setReadOnly(true);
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

CFaxNewBar::~CFaxNewBar()
{
    if (!m_strWorkFile.isEmpty() && QFile::exists(m_strWorkFile)) {
        QFile::remove(m_strWorkFile);
        m_strWorkFile.clear();
    }
}

void CFaxNewBar::InitPane()
{
    m_sizeMin = size();
    setMinimumSize(m_sizeMin);
    m_wndSourceList->SetStandardButtons(CToolBarList::BTN_NEW | CToolBarList::BTN_DELETE | CToolBarList::BTN_UP
                                        | CToolBarList::BTN_DOWN);
    m_wndSourceList->EnableBrowseButton(true);
    m_wndSourceList->SetCaption(LoadUiString(IDS_SOURCE_CAPTION));
    m_wndFaxList->SetStandardButtons(CToolBarList::BTN_DELETE | CToolBarList::BTN_UP | CToolBarList::BTN_DOWN);
    m_wndFaxList->AddButton(LoadSkinBitmap(kMergeBitmap), QStringLiteral("合并传真文件"), ID_MERGE);
    m_wndFaxList->EnableBrowseButton(false);
    m_wndFaxList->SetCaption(LoadUiString(IDS_FAX_CAPTION));
    auto* convert = static_cast<QPushButton*>(DialogBuilder::Item(this, ID_CONVERT));
    const QPixmap convertImage = LoadSkinBitmap(kConvertBitmap);
    convert->setIcon(QIcon(convertImage));
    convert->setIconSize(convertImage.size());
    convert->setToolTip(LoadUiString(2032));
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

bool CFaxNewBar::ParseChannelText(const QString& text, QString& strCardID, int& nChannel)
{
    const QStringList parts = text.section(QLatin1Char('-'), 0, 0).split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    strCardID = parts[0];
    nChannel = parts[1].trimmed().toInt();
    return true;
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
            combo->addItem(ChannelText(channel), channel.Channel);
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
        {IDC_RECIPIENTS, &m_strRecipients}, {IDC_CC, &m_strCC},           {IDC_AUDITEXP, &m_strAuditExp},
        {IDC_BADGEEXP, &m_strBadgeExp},     {IDC_SUBJECT, &m_strSubject}, {IDC_REMARK, &m_strRemark},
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
        m_strRecipients = *recipients;
    if (subject)
        m_strSubject = *subject;
    UpdateData(false);
    return 0;
}

LResult CFaxNewBar::OnAddFile(const QString* path, bool bRaise)
{
    if (!path)
        return 0;
    m_wndFaxList->AddItem(*path);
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
    const CFaxPreview* preview = m_pFrame ? m_pFrame->GetActiveView() : nullptr;
    const bool bHasPage = preview && preview->m_nPageCount > 0;
    switch (nID) {
    case ID_PRINT:
        return bHasPage;
    case ID_CHECK_SENDTIME:
    case ID_CHECK_AUDITTIME:
    case ID_CONVERT:
    case ID_MERGE:
        return true;
    case ID_CHECK_CHANNEL:
        return CServer::Permission.EnableSetSendCh();
    case ID_SENDTIME:
        return m_bSendTime;
    case ID_AUDITTIME:
        return m_bAuditTime && m_bHasFlow;
    case ID_CHANNEL:
        return m_bSetChannel;
    default:
        // Sending, saving, the pickers and the flows come with the sending part of the window.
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
        OnSelectChannel();
        break;
    case ID_CONVERT:
        OnConvert();
        break;
    case ID_MERGE:
        OnMerge();
        break;
    default:
        break;
    }
    return true;
}

void CFaxNewBar::OnConvert()
{
    const int nCount = m_wndSourceList->GetCount();
    if (nCount == 0) {
        AppMessageBox(this, IDS_NO_SOURCE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    QStringList sources;
    if (nCount == 1) {
        sources << m_wndSourceList->GetItemText(0);
    } else {
        const int answer = AppMessageBox(this, IDS_CONVERT_ALL, IDS_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            for (int i = 0; i < nCount; ++i)
                sources << m_wndSourceList->GetItemText(i);
        } else if (m_wndSourceList->GetSelItem() >= 0) {
            sources << m_wndSourceList->GetItemText(m_wndSourceList->GetSelItem());
        }
    }
    const QString picDir = GetFaxPicDir();
    if (!picDir.isEmpty())
        QDir().mkpath(picDir);
    for (const QString& source : sources) {
        // Without the page folder there is nowhere to put pages: nothing converts.
        if (picDir.isEmpty() || !Converter())
            break;
        const QString target = picDir + GetTimeFileName() + QStringLiteral(".tif");
        // A document that does not convert simply gives no entry.
        if (Converter()(source, target))
            m_wndFaxList->AddItem(target);
    }
    m_bSaved = false;
    RaiseFrame();
}

QString CFaxNewBar::MergeFaxFiles(const QStringList& files) const
{
    QString sendDir = GetSendFilePath(CServer::GetUserInfo(), true);
    if (sendDir.isEmpty())
        return QString();
    CreateDirs(sendDir);
    // All pages are joined in one pass into a private working file (rewriting the growing result
    // once per file would write the first pages again and again); one file is copied as it is.
    QString joined = files.first();
    QString temp;
    if (files.size() > 1) {
        temp = CreateTimeStampFile(QStringLiteral(".tif"));
        if (temp.isEmpty() || !CFaxPageTool().JoinTiffs(temp, files)) {
            if (!temp.isEmpty())
                QFile::remove(temp);
            return QString();
        }
        joined = temp;
    }
    QString target = sendDir + GetTimeFileName() + QStringLiteral(".tif");
    // The result is written beside its place in the send folder and renamed there.
    if (!ReplaceFileData(target, joined))
        target.clear();
    if (!temp.isEmpty())
        QFile::remove(temp);
    return target;
}

void CFaxNewBar::OnMerge()
{
    const int nCount = m_wndFaxList->GetCount();
    if (nCount == 0)
        return;
    QStringList files;
    for (int i = 0; i < nCount; ++i)
        files << m_wndFaxList->GetItemText(i);
    for (const QString& file : files)
        if (IsWaveAudioFile(file)) {
            AppMessageBox(this, IDS_AUDIO_MERGE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
            return;
        }
    const QString merged = MergeFaxFiles(files);
    if (merged.isEmpty()) {
        // The list stays as it was, so that no page is lost.
        AppMessageBox(this, IDS_MERGE_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    for (int i = nCount - 1; i >= 0; --i)
        m_wndFaxList->RemoveItem(i);
    m_wndFaxList->AddItem(merged);
    m_bSaved = false;
}

LResult CFaxNewBar::OnPreviewFile()
{
    const int nSel = m_wndFaxList->GetSelItem();
    if (nSel < 0 || !m_pFrame || !m_pFrame->PreviewFrame())
        return 0;
    const QString path = m_wndFaxList->GetItemText(nSel);
    if (!IsPathExist(path))
        return 0;
    return m_pFrame->PreviewFrame()->OpenFax(path, 0, true) ? 1 : 0;
}

void CFaxNewBar::OnPrint()
{
    if (const CFaxPreview* preview = m_pFrame ? m_pFrame->GetActiveView() : nullptr)
        PostPrintFaxFile(preview->GetFilePath(), false);
}

void CFaxNewBar::OnSelectChannel()
{
    const QComboBox* combo = m_pFrame ? m_pFrame->m_pChannelCombo : nullptr;
    if (!combo || combo->currentIndex() < 0)
        return;
    ParseChannelText(combo->currentText(), m_strCardID, m_nSendCh);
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
