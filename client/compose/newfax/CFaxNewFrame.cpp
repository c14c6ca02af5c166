#include "CFaxNewFrame.h"

#include "AppMessageBox.h"
#include "CFaxNewBar.h"
#include "CFaxPreviewFrame.h"
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonDateTime.h"
#include "CMFCRibbonPanel.h"
#include "CRibbonClock.h"
#include "CServer.h"
#include "CWindowLoops.h"
#include "FaxComposeServices.h"
#include "UiString.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QTimer>

#include <ctime>
#include <tuple>

std::list<CFaxNewFrame*> g_FaxNewFrames;
CFaxNewFrame* g_pFaxNewFrame = nullptr;

namespace {

constexpr unsigned int IDS_TITLE = 1923;
constexpr unsigned int IDS_MAIN_MENU = 1924;
constexpr unsigned int IDS_OPTIONS = 1926;
constexpr unsigned int IDS_SERVER_TIME = 1927;
constexpr unsigned int IDS_CATEGORY_FAX = 1937;
constexpr unsigned int IDS_SAVE_DRAFT = 1943;
constexpr unsigned int IDS_CAPTION = 1647;
constexpr int kClockPeriod = 999;
// The ribbon elements whose state the pane decides.
constexpr int kRibbonCommands[] = {1088, 1129, 1130, 1131, 1116, 1259, 1303, 1167, 1168, 1302};

} // namespace

CFaxNewFrame::CFaxNewFrame(QWidget* parent)
    : CPaneFrame(parent)
{
    setObjectName(QStringLiteral("CFaxNewFrame"));
    g_pFaxNewFrame = this;
    OnCreate();
}

CFaxNewFrame::~CFaxNewFrame()
{
    LeaveFrameList();
}

void CFaxNewFrame::LeaveFrameList()
{
    g_FaxNewFrames.remove(this);
    if (g_pFaxNewFrame == this)
        g_pFaxNewFrame = nullptr;
}

void CFaxNewFrame::OnCreate()
{
    g_FaxNewFrames.push_back(this);
    CreateRibbon();
    CreateStatusBar();
    setWindowTitle(LoadUiString(IDS_TITLE));
    m_wndFaxNewBar = DockPane<CFaxNewBar>(ID_FAXNEW_PANE, this);
    resize(std::max(m_wndFaxNewBar->minimumWidth() + 20, 1000), 760);
    // The enabling of the ribbon follows the pane's state, the permissions and the preview.
    StartCommandUpdates();
    UpdateCommandUI();
}

void CFaxNewFrame::CreateRibbon()
{
    CMFCRibbonCategory* category = nullptr;
    std::tie(m_wndRibbonBar, category) = CreateFaxRibbon(IDS_MAIN_MENU, IDS_CATEGORY_FAX);
    CMFCRibbonPanel* fax = category->AddPanel(LoadUiString(IDS_CATEGORY_FAX));
    fax->AddButton(CFaxNewBar::ID_SEND, LoadUiString(1929), 6);
    fax->AddSeparator();
    fax->AddButton(CFaxNewBar::ID_SAVE, LoadUiString(1938), 2);
    fax->AddButton(CFaxNewBar::ID_SAVE_AS, LoadUiString(1939), 3);
    fax->AddButton(CFaxNewBar::ID_PRINT, LoadUiString(1940), 4);

    CMFCRibbonPanel* options = category->AddPanel(LoadUiString(IDS_OPTIONS));
    options->AddCheckBox(CFaxNewBar::ID_CHECK_SENDTIME, LoadUiString(1931));
    options->AddCheckBox(CFaxNewBar::ID_CHECK_AUDITTIME, LoadUiString(1932));
    options->AddCheckBox(CFaxNewBar::ID_CHECK_CHANNEL, LoadUiString(1933));
    for (int nID : {CFaxNewBar::ID_SENDTIME, CFaxNewBar::ID_AUDITTIME}) {
        m_dateTimes.push_back(std::make_unique<CMFCRibbonDateTime>(nID, 150));
        options->Add(m_dateTimes.back()->CreateEdit(options));
    }
    m_pSendTimeCtrl = m_dateTimes[0].get();
    m_pAuditTimeCtrl = m_dateTimes[1].get();
    m_pChannelCombo = options->AddComboBox(CFaxNewBar::ID_CHANNEL, 134, false);

    CMFCRibbonPanel* server = category->AddPanel(LoadUiString(IDS_SERVER_TIME));
    m_clock = std::make_unique<CRibbonClock>(ID_CLOCK, 120);
    server->Add(m_clock->CreateEdit(server));
    m_pClock = m_clock.get();
    connect(m_wndRibbonBar, &CMFCRibbonBar::Command, this, [this](int nID) {
        OnCommand(nID);
        UpdateCommandUI();
    });

    m_pClockTimer = new QTimer(this);
    connect(m_pClockTimer, &QTimer::timeout, this, &CFaxNewFrame::OnTimer);
    m_pClockTimer->start(kClockPeriod);
    OnTimer();
}

void CFaxNewFrame::LoadRecord(const Record_s& record, bool asDraft)
{
    m_wndFaxNewBar->LoadRecord(record, asDraft);
}

bool CFaxNewFrame::OnCommand(int nID)
{
    return m_wndFaxNewBar && m_wndFaxNewBar->OnCommand(nID);
}

void CFaxNewFrame::UpdateCommandUI()
{
    for (int nID : kRibbonCommands) {
        m_wndRibbonBar->SetElementEnabled(nID, m_wndFaxNewBar->IsCommandEnabled(nID));
        m_wndRibbonBar->SetElementChecked(nID, m_wndFaxNewBar->IsCommandChecked(nID));
    }
    ShowIndicators();
}

void CFaxNewFrame::OnTimer()
{
    if (!m_pClock)
        return;
    const QTime time = ServerTime(qint64(std::time(nullptr)));
    m_pClock->SetTime(time.hour(), time.minute(), time.second());
}

QTime CFaxNewFrame::ServerTime(qint64 now)
{
    return QDateTime::fromSecsSinceEpoch(now + CServer::m_ServerTimeDiff).time();
}

void CFaxNewFrame::closeEvent(QCloseEvent* event)
{
    // A question, dialog or conversion of the window may be running below this close, with the
    // pane on its stack. Its work stops first (a conversion would only add to what is asked about).
    CWindowLoops* loops = CWindowLoops::IsRunning(this) ? CWindowLoops::Find(this) : nullptr;
    if (loops)
        loops->Stop();
    if (!m_wndFaxNewBar->IsSaved()) {
        // The question is about this window, which may lie behind another one or be minimised
        // (the program's exit asks from the main window): it comes up first, and the question
        // with it, above it, where the user sees what it is about.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        const int answer = AppMessageBox(this, IDS_SAVE_DRAFT, IDS_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
        // A draft that could not be saved keeps the window open; the pane told why.
        if (answer == IDCANCEL || (answer == IDYES && !m_wndFaxNewBar->OnSaveDraft())) {
            event->ignore();
            return;
        }
    }
    // The window closes now (so that the program can end), and is freed once its loops have
    // returned.
    if (loops) {
        loops->Close(testAttribute(Qt::WA_DeleteOnClose));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    LeaveFrameList();
    m_pClockTimer->stop();
    CPaneFrame::closeEvent(event);
}

CFaxNewFrame* CreateFaxNewFrame()
{
    auto* frame = new CFaxNewFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    return frame;
}

void OpenFaxNewFrame(const Record_s& record, bool asDraft)
{
    for (CFaxNewFrame* frame : g_FaxNewFrames) {
        const CFaxNewBar* bar = frame->FaxNewBar();
        if (asDraft && bar->IsEditingDraft() && bar->GetRecID() == record.RecID) {
            if (frame->isMinimized())
                frame->showNormal();
            frame->raise();
            frame->activateWindow();
            return;
        }
    }
    g_bComposePreview = true;
    CreateFaxNewFrame()->LoadRecord(record, asDraft);
}

void RedrawFaxNewFrames()
{
    CPaneFrame::RedrawFrames(g_FaxNewFrames);
}

bool AddFileToLastFaxNewFrame(const QString& file)
{
    if (!g_pFaxNewFrame)
        return false;
    QString path = file;
    SendMessage(g_pFaxNewFrame->FaxNewBar()->Handle(), WM_FAXNEW_ADDFILERAISE, WParam(&path));
    return true;
}

bool AddressLastFaxNewFrame(const QString& number, const QString& subject)
{
    if (!g_pFaxNewFrame)
        return false;
    g_pFaxNewFrame->FaxNewBar()->TakeHandedAddress(number, subject);
    return true;
}

bool CloseFaxNewFrames()
{
    return CPaneFrame::CloseFrames(g_FaxNewFrames);
}
