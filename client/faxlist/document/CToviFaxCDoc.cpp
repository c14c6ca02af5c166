#include "CToviFaxCDoc.h"

#include "AppMessageBox.h"
#include "CFaxPreviewFrame.h"
#include "CLinkwork.h"
#include "CDlgSelData.h"
#include "CMainFrame.h"
#include "COPHallUpdate.h"
#include "COPLoadOldFax.h"
#include "COPReceiveFax.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "FaxComposeServices.h"
#include "Linkwork.h"
#include "MainFrameServices.h"
#include "NotConnected.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

namespace {

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_DOC_TITLE = 1705,
    IDS_HISTORY_LOST = 40623,
};

// The history asked was lost with its connection (CWaitingReplies).
constexpr unsigned int WM_DOC_HISTORYLOST = 0x1030;

constexpr unsigned int kAutoReceiveTimer = 2;

CToviFaxCDoc* g_pDoc = nullptr;

// Timer 2 (a child of the application, named by its number) and the window it was set on.
QTimer* g_autoReceiveTimer = nullptr;
WndHandle g_hAutoReceiveWnd = 0;

constexpr int kDocCommands[] = {CToviFaxCDoc::ID_NEW_FAX, CToviFaxCDoc::ID_SEND_ALL,
                                CToviFaxCDoc::ID_SEND_RECEIVE_ALL, CToviFaxCDoc::ID_LOAD_HISTORY};

std::string MultiByte(const QString& text)
{
    CWcsMbsConvert mbs(text);
    return mbs.GetMBuf() ? std::string(mbs.GetMBuf()) : std::string();
}

} // namespace

CToviFaxCDoc* GetToviFaxCDoc()
{
    return g_pDoc;
}

CToviFaxCDoc::CToviFaxCDoc(QWidget* mainFrame) : m_pMainFrame(mainFrame)
{
    g_pDoc = this;
    SetTitle(QString());
    MainFrameServices& services = GetMainFrameServices();
    services.commands.insert(ID_NEW_FAX, [this](QWidget*) { OnNewFax(); });
    // A new fax needs the compose window, a part that registers itself when it exists.
    services.enablers.insert(ID_NEW_FAX, [] { return bool(GetFaxComposeServices().createFaxNewFrame); });
    services.commands.insert(ID_SEND_ALL, [this](QWidget*) { OnSendAll(); });
    services.commands.insert(ID_SEND_RECEIVE_ALL, [this](QWidget*) { OnSendReceiveAll(); });
    services.commands.insert(ID_LOAD_HISTORY, [this](QWidget*) { OnLoadHistory(); });
    m_hWnd = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam, LParam) -> LResult {
        if (msg == WM_DOC_HISTORYLOST)
            OnHistoryLost();
        return 0;
    });
}

CToviFaxCDoc::~CToviFaxCDoc()
{
    StopAutoReceiveTimer();
    // No new upload begins; the one on its way is settled where the session's traffic ends.
    StopSending();
    MainFrameServices& services = GetMainFrameServices();
    for (int id : kDocCommands) {
        services.commands.remove(id);
        services.enablers.remove(id);
    }
    if (g_pDoc == this)
        g_pDoc = nullptr;
    UnregisterMsgTarget(m_hWnd);
}

void CToviFaxCDoc::SetTitle(const QString&)
{
    m_strTitle = LoadUiString(IDS_DOC_TITLE);
    if (m_pMainFrame)
        m_pMainFrame->setWindowTitle(m_strTitle);
}

qint64 CToviFaxCDoc::CurrentTime() const
{
    return qint64(std::time(nullptr));
}

void CToviFaxCDoc::OnNewFax()
{
    const FaxComposeServices& compose = GetFaxComposeServices();
    if (!compose.createFaxNewFrame)
        return;
    g_bComposePreview = true;
    const WndHandle pane = compose.createFaxNewFrame();
    if (!pane)
        return;
    for (const QString& file : g_arrCmdFiles) {
        QString path = file;
        SendMessage(pane, WM_FAXNEW_ADDFILE, WParam(&path));
    }
    // A fax named on the command line may come with a number or a subject alone.
    QString number = g_strCmdNumber;
    QString subject = g_strCmdSubject;
    if (!number.isEmpty() || !subject.isEmpty())
        SendMessage(pane, WM_FAXNEW_SETADDRESS, WParam(number.isEmpty() ? nullptr : &number),
                    LParam(subject.isEmpty() ? nullptr : &subject));
    g_strCmdNumber.clear();
    g_strCmdSubject.clear();
    g_arrCmdFiles.clear();
}

void CToviFaxCDoc::OnSendAll()
{
    if (CanAskServerOrWarn(m_pMainFrame))
        StartSending();
}

void CToviFaxCDoc::OnSendReceiveAll()
{
    if (!CanAskServerOrWarn(m_pMainFrame))
        return;
    const qint64 now = CurrentTime();
    // A clock set back since the last run also counts as too soon, until it passes that run again.
    if (m_tLastSendReceive != 0 && now < m_tLastSendReceive + kSendReceiveGap)
        return;
    m_tLastSendReceive = now;
    COPReceiveFax::SendReceiveReq();
    if (CServer::Permission.EnableRecHallFax())
        COPHallUpdate::SendUpdateReq();
    StartSending();
}

void CToviFaxCDoc::OnLoadHistory()
{
    if (!CanAskServerOrWarn(m_pMainFrame))
        return;
    CDlgSelData dialog(m_pMainFrame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string from = MultiByte(dialog.GetStartTime());
    std::string to = MultiByte(dialog.GetEndTime());
    // Should the connection end before the history's end came, the user hears that it did not all
    // come.
    COPLoadOldFax::SendReq(from, to, unsigned(CServer::GetUserInfo().SUserID), m_hWnd, WM_DOC_HISTORYLOST);
}

void CToviFaxCDoc::OnHistoryLost()
{
    // Said once the connection's own handling is over: the message box runs an event loop. Not
    // once the main window is gone.
    QObject* context = m_pMainFrame ? static_cast<QObject*>(m_pMainFrame) : QCoreApplication::instance();
    QWidget* owner = m_pMainFrame;
    QMetaObject::invokeMethod(
        context, [owner] { AppMessageBox(owner, IDS_HISTORY_LOST, IDS_CAPTION, MB_OK | MB_ICONWARNING); },
        Qt::QueuedConnection);
}

void StartAutoReceiveTimer(int minutes)
{
    const WndHandle wnd = CLinkwork::MainWnd();
    if (!wnd)
        return;
    StopAutoReceiveTimer();
    // The preferences row allows up to 65,536 minutes, more than a timer's 32-bit period holds;
    // a period under a minute (a stored 0) would send the command without pause.
    const qint64 period = std::clamp<qint64>(qint64(minutes) * 60000, 60000, std::numeric_limits<int>::max());
    g_hAutoReceiveWnd = wnd;
    g_autoReceiveTimer = new QTimer(QCoreApplication::instance());
    g_autoReceiveTimer->setObjectName(QString::number(kAutoReceiveTimer));
    g_autoReceiveTimer->setInterval(int(period));
    QObject::connect(g_autoReceiveTimer, &QTimer::timeout, [] { AutoReceiveTimerProc(kAutoReceiveTimer); });
    g_autoReceiveTimer->start();
}

void StopAutoReceiveTimer()
{
    if (!g_hAutoReceiveWnd)
        return;
    delete g_autoReceiveTimer;
    g_autoReceiveTimer = nullptr;
    g_hAutoReceiveWnd = 0;
}

void AutoReceiveTimerProc(unsigned int id)
{
    // The command said to the user that the server cannot be asked; the timer's turn just passes.
    if (!IsConnected() || CServer::IsOffline())
        return;
    if (id == kAutoReceiveTimer && g_hAutoReceiveWnd)
        SendMessage(g_hAutoReceiveWnd, WM_COMMAND, WParam(CToviFaxCDoc::ID_SEND_RECEIVE_ALL));
}

int AutoReceiveTimerInterval()
{
    return g_autoReceiveTimer && g_autoReceiveTimer->isActive() ? g_autoReceiveTimer->interval() : 0;
}
