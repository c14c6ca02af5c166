#include "CMainFrame.h"

#include "CAlertPopup.h"
#include "CCmdLineParser.h"
#include "CDBAdv.h"
#include "CDlgCloseMode.h"
#include "CDlgLBAdv.h"
#include "CFaxTree.h"
#include "CFlashFrame.h"
#include "CFolderCommands.h"
#include "CClientDBManager.h"
#include "CKeptWrites.h"
#include "CKeyLocks.h"
#include "CMultiLanMenu.h"
#include "COPFaxFile.h"
#include "COPFlashFile.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CSoundPlayer.h"
#include "CToviSplitWnd.h"
#include "CToviToolTipCtrl.h"
#include "CTrayIconAnimator.h"
#include "CUpdateList.h"
#include "CWaitingReplies.h"
#include "CommandLineOptions.h"
#include "CommonPaths.h"
#include "DatabaseRefusal.h"
#include "Linkwork.h"
#include "MainFrameRules.h"
#include "MainFrameServices.h"
#include "MenuTables.h"
#include "Printers.h"
#include "RecipientText.h"
#include "Records.h"
#include "SkinBitmap.h"
#include "SkinFonts.h"
#include "TreeItemData.h"
#include "UiString.h"
#include "AppMessageBox.h"
#include "PartMissing.h"
#include "WidgetWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

bool g_bChangeUser = false;
bool g_bUpdatePending = false;
QStringList g_arrCmdFiles;
QString g_strCmdNumber;
QString g_strCmdSubject;

namespace {

enum : unsigned int {
    IDS_TOOLBAR = 1675,
    IDS_MYFAX = 1645,
    IDS_NEWFAX_TIP = 1699,
    IDS_VERSION = 1878,
    IDS_DOC_TITLE = 1705,
    IDS_NAME = 1700,
    IDS_FAXNUMBER = 1701,
    IDS_EXTENSION = 1702,
    IDS_LOCALTIME = 1703,
    IDS_SERVERTIME = 1704,
    IDS_FAX_UNAVAILABLE = 1747,
    IDS_CAPTION = 1647,
    IDS_INFO_CAPTION = 1648,
    IDS_UPDATE_FAILED = 1966,
    IDS_UP_TO_DATE = 1967,
    IDS_UPDATE_ASK = 1968,
    IDS_FAXES_CUT_OFF = 40506,
    IDS_CHANGES_KEPT = 40510,
    IDS_CHANGES_NOT_STORED = 40511,
    IDS_KEPT_FAX = 40512,
    IDS_KEPT_ACCOUNT = 40513,
    IDS_PREFERENCES_NOT_STORED = 40514,
    IDS_OFFLINE_MARK = 40625,
    IDS_FILE_MISSING = 40640,
};

enum : int {
    ID_TRAY_ICON = 1,
    ID_NEW_DOCUMENT = 57600,
    ID_NEW_FAX = 32788,
    ID_VIEW_OUTLOOKBAR = 32778,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_CHANNELSTATUS = 199,
    ID_CHANGE_USER = 32853,
    ID_RESTORE_WINDOW = 32860,
    ID_EXIT = 32861,
    ID_APP_EXIT = 57665,
    ID_ONLINE_UPDATE = 32858,
    ID_NEW_FOLDER = 32789,
    ID_DELETE_FOLDER = 32839,
    ID_RENAME_FOLDER = 32878,
    ID_MOVE_FOLDER_FAXES = 32799,
    ID_COPY_FOLDER_FAXES = 32798,
};

constexpr int kFlashRowHeight = 66;
constexpr int kOutlookBarWidth = 200;
constexpr int kTrayFlashDelay = 300;
constexpr int kTrayIconGroup = 191;
// The tray icon while nothing is flashing.
constexpr int kTrayIcon = 110;
constexpr int kNewFaxPopup = 5;
// The toolbar and its pictures, 20 x 20.
constexpr int kMainToolBar = 110;
constexpr int kToolBarImageSize = 20;
constexpr int kTrayPopup = 0;

struct PaneSpec {
    int id;
    int width;
};
// The own panes of the status bar; pane 4 stretches.
constexpr PaneSpec kPanes[] = {{194, 140}, {195, 180}, {196, 140}, {197, 150}, {198, 150}, {199, 200}};
constexpr int kStretchPane = 4;
constexpr int kChannelPane = 5;

// A status pane of its own width, or of its text's where that is wider (a long name, the offline
// mark after it), while the bar has room for it; in a narrow window it gives way and cuts its text
// instead of being laid over its neighbour.
class StatusPane : public QLabel
{
public:
    StatusPane(int width, QWidget* parent) : QLabel(parent), m_width(width), m_shown(width)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setMinimumWidth(1);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return QSize(m_shown, QLabel::sizeHint().height()); }
    void SetText(const QString& text)
    {
        setText(text);
        m_shown = std::max(m_width, QLabel::sizeHint().width());
        setMaximumWidth(m_shown);
        updateGeometry();
    }

private:
    int m_width;
    int m_shown;
};

int CommandId(const QAction* action)
{
    bool ok = false;
    const int id = action->objectName().toInt(&ok);
    return ok ? id : 0;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(LoadUiString(IDS_DOC_TITLE));
    setMinimumSize(kMinFrameWidth, kMinFrameHeight);
    // A new main window takes three quarters of the work area, as the desktop gives a window
    // that names no size of its own.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize((screen->availableGeometry().size() * 3 / 4).expandedTo(minimumSize()));
    // The window may be hidden to the tray as the last one shown: only OnClose ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    MainFrameServices& services = GetMainFrameServices();
    if (services.createAlert)
        m_pDlgAlert = services.createAlert(this);

    // Every tooltip of the bars is the program's own.
    m_pToolTip = std::make_unique<CToviToolTipCtrl>();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateOutlookBar();
    CreateClientArea();
    // The folder commands of the tree's context menu are the main window's.
    if (CFaxTree* tree = CFaxTree::GetMainTree())
        connect(tree, &CFaxTree::FolderCommand, this, &CMainFrame::OnCommand);

    StartTimer(kAdvertTimer0, m_nAdvertPeriod0, nullptr);
    connect(m_timers[kAdvertTimer0], &QTimer::timeout, this, [this] { ShowRandomAdvert(0); });
    StartTimer(kAdvertTimer1, m_nAdvertPeriod1, nullptr);
    connect(m_timers[kAdvertTimer1], &QTimer::timeout, this, [this] { ShowRandomAdvert(1); });
    StartTimer(kAdvertListTimer, m_nAdvertListPeriod, nullptr);
    connect(m_timers[kAdvertListTimer], &QTimer::timeout, this, [] {
        if (IsConnected())
            COPFlashFile::SendFetchList();
    });
    StartTimer(kTrayTimer, 1000, &CMainFrame::OnTrayTimer);
    StartTimer(kTrayProbeTimer, 60000, &CMainFrame::OnTrayProbeTimer);
    ShowRandomAdvert(0);
    ShowRandomAdvert(1);
    UpdateCommands();

    connect(&m_trayIcon, &CTrayIcon::TrayNotify, this, &CMainFrame::OnTrayNotify);
    m_hWnd = RegisterWidgetWnd(this, [this](unsigned int msg, WParam wParam, LParam lParam) {
        return OnMessage(msg, wParam, lParam);
    });
}

CMainFrame::~CMainFrame()
{
    // The flashing restores the icon it found, so it goes before the icon.
    m_pTrayAnimator.reset();
    m_pSoundPlayer.reset();
    m_pDlgAlert.reset();
}

void CMainFrame::StartTimer(TimerId id, int periodMs, void (CMainFrame::*slot)())
{
    auto* timer = new QTimer(this);
    timer->setInterval(periodMs);
    if (slot)
        connect(timer, &QTimer::timeout, this, slot);
    timer->start();
    m_timers.insert(id, timer);
}

int CMainFrame::TimerInterval(TimerId id) const
{
    const QTimer* timer = m_timers.value(id);
    return timer && timer->isActive() ? timer->interval() : 0;
}

void CMainFrame::KillTimers()
{
    for (TimerId id : {kAdvertTimer0, kAdvertTimer1, kAdvertListTimer, kTrayTimer, kTrayProbeTimer}) {
        if (QTimer* timer = m_timers.value(id))
            timer->stop();
    }
}

void CMainFrame::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("59398"));
    // The menu bar's own font: 宋体 (an installed Chinese font in its place), 14 pixels high.
    InstallFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    menuBar()->setFont(font);
    menuBar()->installEventFilter(this);
    BuildMenuBar(menuBar());
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        if (const int id = CommandId(action))
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = addToolBar(LoadUiString(IDS_TOOLBAR));
    m_wndToolBar->setObjectName(QString::number(kMainToolBar));
    auto* popups = new CMultiLanMenu(m_wndToolBar);
    popups->LoadMenu(IDR_POPUPMENUS);
    auto* button = new QToolButton(m_wndToolBar);
    button->setObjectName(QString::number(ID_NEW_DOCUMENT));
    // The picture of the new-document command, the text as its tip.
    button->setText(QStringLiteral("NEW"));
    button->setToolTip(button->text());
    button->setIcon(QIcon(LoadSkinBitmap(kMainToolBar, QLatin1String(kToolbarBitmaps))));
    button->setIconSize(QSize(kToolBarImageSize, kToolBarImageSize));
    m_wndToolBar->setIconSize(button->iconSize());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    if (QMenu* menu = popups->GetSubMenu(kNewFaxPopup)) {
        button->setMenu(menu);
        for (QAction* action : menu->findChildren<QAction*>()) {
            if (const int id = CommandId(action))
                connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
    m_wndToolBar->addWidget(button);
    m_wndToolBar->installEventFilter(this);
    button->installEventFilter(this);
}

void CMainFrame::CreateStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("59393"));
    for (const PaneSpec& spec : kPanes) {
        const bool stretches = int(m_panes.size()) == kStretchPane;
        // The widths were set for a smaller font: they grow with it, so the texts stay whole.
        const int width = FontScaledWidth(spec.width, statusBar()->font());
        QLabel* pane = stretches ? new QLabel(statusBar()) : new StatusPane(width, statusBar());
        pane->setObjectName(QString::number(spec.id));
        if (stretches) {
            pane->setMinimumWidth(width);
            pane->setFrameShape(QFrame::NoFrame);
        }
        pane->installEventFilter(this);
        statusBar()->addPermanentWidget(pane, stretches ? 1 : 0);
        m_panes.append(pane);
    }
    // The lock indicators after them.
    for (const auto& indicator : CKeyLocks::kIndicators) {
        auto* pane = new QLabel(statusBar());
        pane->setObjectName(QString::number(indicator.id));
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(LoadUiString(unsigned(indicator.id))) + 8);
        statusBar()->addPermanentWidget(pane);
        m_indicators.append(pane);
    }
    OnUserInfoChanged();
    StartTimer(kClockTimer, 999, &CMainFrame::OnClockTimer);
    OnClockTimer();
}

void CMainFrame::CreateOutlookBar()
{
    m_wndOutlookBar = new QDockWidget(LoadUiString(IDS_MYFAX), this);
    m_wndOutlookBar->setObjectName(QString::number(ID_VIEW_OUTLOOKBAR));
    m_wndOutlookBar->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_wndOutlookBar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto* page = new QWidget(m_wndOutlookBar);
    page->setObjectName(QStringLiteral("2211"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainFrameServices& services = GetMainFrameServices();
    // The fax bar holds the banner below its tree; without a fax bar the page keeps a banner of
    // its own.
    if (QWidget* faxBar = services.createFaxBar ? services.createFaxBar(page) : nullptr) {
        layout->addWidget(faxBar, 1);
        m_pBanner = faxBar->findChild<CDlgLBAdv*>();
    } else {
        layout->addStretch(1);
    }
    if (!m_pBanner) {
        m_pBanner = new CDlgLBAdv(page);
        layout->addWidget(m_pBanner);
    }
    m_wndOutlookBar->setWidget(page);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndOutlookBar);
    resizeDocks({m_wndOutlookBar}, {kOutlookBarWidth}, Qt::Horizontal);
}

void CMainFrame::CreateClientArea()
{
    m_wndSplitter = new CToviSplitWnd(this);
    m_wndSplitter->setObjectName(QStringLiteral("59648"));
    m_pFlashFrame = new CFlashFrame(m_wndSplitter);
    m_wndSplitter->addWidget(m_pFlashFrame);
    MainFrameServices& services = GetMainFrameServices();
    m_pListView = services.createListView ? services.createListView(m_wndSplitter) : new QWidget(m_wndSplitter);
    m_pPreview = services.createPreview ? services.createPreview(m_wndSplitter) : new QWidget(m_wndSplitter);
    m_wndSplitter->addWidget(m_pListView);
    m_wndSplitter->addWidget(m_pPreview);
    m_pFlashFrame->setFixedHeight(kFlashRowHeight);
    const int height = std::max(kMinFrameHeight, this->height());
    m_wndSplitter->setSizes({kFlashRowHeight, height / 3, height * 2 / 3});
    setCentralWidget(m_wndSplitter);
    m_pListView->setFocus();
}

void CMainFrame::SetStatusPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= m_panes.size())
        return;
    if (pane == kStretchPane)
        m_panes[pane]->setText(text);
    else
        static_cast<StatusPane*>(m_panes[pane])->SetText(text);
}

QString CMainFrame::StatusPaneText(int pane) const
{
    return pane >= 0 && pane < m_panes.size() ? m_panes[pane]->text() : QString();
}

void CMainFrame::OnUserInfoChanged()
{
    const UserInfo_s user = CServer::GetUserInfo();
    const QString name = FillUiText(LoadUiString(IDS_NAME), {user.SUserName});
    // Offline since the server refused the user, until a log-on succeeds again.
    const bool refused = m_bLogOnRefused && !CServer::m_bLogin;
    SetStatusPaneText(0, refused ? FillUiText(LoadUiString(IDS_OFFLINE_MARK), {name}) : name);
    SetStatusPaneText(1, FillUiText(LoadUiString(IDS_FAXNUMBER), {user.FaxTel}));
    SetStatusPaneText(2, FillUiText(LoadUiString(IDS_EXTENSION), {user.FaxExt}));
}

void CMainFrame::UpdateKeyIndicators()
{
    for (int i = 0; i < m_indicators.size(); ++i)
        m_indicators[i]->setText(CKeyLocks::IndicatorText(CKeyLocks::kIndicators[size_t(i)]));
}

void CMainFrame::SetAppLook(int style)
{
    if (AppLookOf(style).bar.isValid())
        m_nAppLook = style;
    const AppLookColours look = AppLookOf(m_nAppLook);
    for (QWidget* bar : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(m_wndToolBar),
                         static_cast<QWidget*>(statusBar()), static_cast<QWidget*>(m_wndOutlookBar)}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, look.bar);
        palette.setColor(QPalette::Button, look.bar);
        palette.setColor(QPalette::WindowText, look.text);
        palette.setColor(QPalette::ButtonText, look.text);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    }
    if (!m_wndOutlookBar->isHidden()) {
        m_wndOutlookBar->show();
        m_wndOutlookBar->raise();
        if (m_pBanner)
            m_pBanner->show();
    } else if (m_pBanner) {
        m_pBanner->hide();
    }
    update();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
    if (GetMainFrameServices().redrawOtherWindows)
        GetMainFrameServices().redrawOtherWindows();
}

void CMainFrame::OnClockTimer()
{
    UpdateKeyIndicators();
    const QDateTime now = QDateTime::currentDateTime();
    SetStatusPaneText(3, ClockText(LoadUiString(IDS_LOCALTIME), now));
    SetStatusPaneText(4, ClockText(LoadUiString(IDS_SERVERTIME), now.addSecs(CServer::m_ServerTimeDiff)));
}

bool CMainFrame::AddTrayIcon()
{
    if (m_bTrayIconShown)
        return true;
    m_bTrayIconShown = m_trayIcon.Create(this, ID_TRAY_ICON, true);
    if (m_bTrayIconShown) {
        m_trayIcon.SetIconAndTip(QIcon(LoadSkinBitmap(kTrayIcon)),
                                 FillUiText(LoadUiString(IDS_VERSION), {QString::fromLatin1(kProductVersion)}));
    }
    return m_bTrayIconShown;
}

void CMainFrame::OnTrayTimer()
{
    const CPreferences* prefs = GetPreferences();
    const bool wanted = TrayIconWanted(m_bHiddenToTray, prefs->m_nTrayMinimise, prefs->m_nCloseMode);
    if (wanted && !m_bTrayIconShown) {
        // Without a tray the icon is tried again only once the desktop has one.
        if (!m_bTrayMissing)
            m_bTrayMissing = !AddTrayIcon();
    } else if (!wanted && m_bTrayIconShown) {
        m_trayIcon.Create(this, ID_TRAY_ICON, false);
        m_bTrayIconShown = false;
    }
}

void CMainFrame::OnTrayProbeTimer()
{
    if (m_bTrayMissing && m_trayIcon.IsAvailable())
        m_bTrayMissing = false;
}

void CMainFrame::HideToTray()
{
    if (m_bHiddenToTray)
        return;
    hide();
    if (m_pBanner)
        m_pBanner->hide();
    m_bHiddenToTray = true;
}

void CMainFrame::RestoreFromTray(Qt::WindowState show)
{
    if (m_bHiddenToTray) {
        if (show == Qt::WindowMaximized)
            showMaximized();
        else
            showNormal();
    }
    if (isMinimized())
        showNormal();
    if (m_pBanner)
        m_pBanner->show();
    m_pTrayAnimator.reset();
    raise();
    activateWindow();
    m_bHiddenToTray = false;
}

bool CMainFrame::OnSysCommand(SysCommand command, bool shift)
{
    if (m_bHiddenToTray && (command == SysCommand::Maximise || command == SysCommand::Restore)) {
        RestoreFromTray(command == SysCommand::Maximise ? Qt::WindowMaximized : Qt::WindowNoState);
        return true;
    }
    CPreferences* prefs = GetPreferences();
    // Only the notification icon brings a hidden window back: where the desktop shows no icon,
    // the window is minimised instead and stays on the task bar.
    if (command == SysCommand::Minimise) {
        if (!MinimiseHidesToTray(prefs->m_nTrayMinimise, shift) || !AddTrayIcon())
            return false;
        HideToTray();
        return true;
    }
    if (command != SysCommand::Close)
        return false;
    CloseAction action = DecideClose(prefs->m_nCloseMode, shift);
    if (action == CloseAction::AskCloseMode) {
        CDlgCloseMode dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        action = DecideClose(prefs->m_nCloseMode, shift);
    }
    if (action == CloseAction::HideToTray) {
        if (AddTrayIcon())
            HideToTray();
        else
            showMinimized();
        return true;
    }
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_bClosing && OnSysCommand(SysCommand::Close, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    // From here the program ends unless the user takes it back at a draft question: a later
    // start does not hand a document to a window that is asking whether it may go.
    emit Closing();
    if (GetMainFrameServices().closeOtherWindows && !GetMainFrameServices().closeOtherWindows()) {
        // A compose window stayed open (its user cancelled the draft question): the client goes
        // on as it was, with its window and its icon, and a later close or change of user is
        // asked for afresh.
        m_bClosing = false;
        g_bChangeUser = false;
        event->ignore();
        emit CloseCancelled();
        return;
    }
    if (m_bTrayIconShown) {
        m_pTrayAnimator.reset();
        m_trayIcon.Create(this, ID_TRAY_ICON, false);
        m_bTrayIconShown = false;
    }
    KillTimers();
    EndSession();
    event->accept();
    QCoreApplication::quit();
}

void CMainFrame::EndSession()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    // A later start waits for this one to end instead of handing over to a window that goes.
    emit Ending();
    // First nothing the server says is handled any more, and what the database refused is tried
    // one last time and then no more: what the boxes below say is what the disk holds after the
    // end, whatever room comes back while they are open. The last upload is settled as the
    // traffic ends (once nothing more can leave), so that its fax is among those named.
    QString prefsReason;
    const bool withDatabase = CClientDBManager::m_DB.IsOpen();
    if (!CloseSession() && withDatabase)
        prefsReason = DatabaseRefusalReason();
    QStringList kept;
    QString keptReason;
    if (!CKeptWrites::Flush()) {
        keptReason = DatabaseRefusalReason();
        for (const Record_s& fax : CKeptWrites::KeptFaxes())
            kept << FillUiText(LoadUiString(IDS_KEPT_FAX), {fax.Title, FaxNumbersText(fax)});
        if (CKeptWrites::KeepsUserRow())
            kept << LoadUiString(IDS_KEPT_ACCOUNT);
    }
    CKeptWrites::ShutDown();
    CPreferences* prefs = GetPreferences();
    QString iniReason;
    const bool iniWritten = prefs->WriteAll(&iniReason);
    // The server counts what it was sending as delivered: the user is to know that faxes did not
    // arrive, and how to have them again. Not how many: what the server sent behind the files
    // begun was never read.
    const bool cutOff = COPFaxFile::ReceptionCutOff();

    // Then what is not stored is told over this window, brought back for it when it was hidden.
    if (!cutOff && !m_faxesNotKept.Pending() && kept.isEmpty() && prefsReason.isEmpty() && iniWritten)
        return;
    RestoreFromTray();
    const auto tell = [this](const QString& text) {
        AppMessageBox(this, text, LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    };
    if (cutOff)
        tell(LoadUiString(IDS_FAXES_CUT_OFF));
    m_faxesNotKept.TellNow();
    if (!kept.isEmpty())
        tell(FillUiText(LoadUiString(IDS_CHANGES_NOT_STORED), {keptReason, kept.join(QLatin1Char('\n'))}));
    if (!prefsReason.isEmpty())
        tell(FillUiText(LoadUiString(IDS_PREFERENCES_NOT_STORED), {prefsReason}));
    if (!iniWritten)
        tell(prefs->NotWrittenText(iniReason));
}

void CMainFrame::OnClose()
{
    m_bClosing = true;
    close();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState() & Qt::WindowMinimized)
        return;
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (OnSysCommand(SysCommand::Minimise, shift))
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons of the menu bar and the toolbar show the program's own tooltip: the short tip of
    // their command, none for buttons without a command.
    if (event->type() == QEvent::ToolTip && (watched == menuBar() || watched == m_wndToolBar
                                             || (watched->parent() == m_wndToolBar && watched->isWidgetType()))) {
        const auto* help = static_cast<QHelpEvent*>(event);
        int id = 0;
        if (watched == menuBar())
            id = menuBar()->actionAt(help->pos()) ? CommandId(menuBar()->actionAt(help->pos())) : 0;
        else if (watched == m_wndToolBar)
            id = m_wndToolBar->actionAt(help->pos()) ? CommandId(m_wndToolBar->actionAt(help->pos())) : 0;
        else if (const auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction())
            id = CommandId(button->defaultAction());
        else
            id = watched->objectName().toInt();
        if (id != 0 && id != -1 && !CommandTooltip(LoadUiString(unsigned(id))).isEmpty())
            m_pToolTip->ShowTip(help->globalPos() + QPoint(0, 20), id);
        else if (const auto* widget = static_cast<QWidget*>(watched); watched != menuBar() && watched != m_wndToolBar
                                                                      && !widget->toolTip().isEmpty())
            // A button without a command's tip is known by its own text, as its picture shows no text.
            m_pToolTip->ShowText(help->globalPos() + QPoint(0, 20), widget->toolTip());
        else
            m_pToolTip->hide();
        return true;
    }
    if (event->type() == QEvent::Leave && m_pToolTip)
        m_pToolTip->hide();
    // The toolbar makes a button for each command it gets; their tooltips are ours too.
    if (event->type() == QEvent::ChildAdded && watched == m_wndToolBar) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        bool ok = false;
        const int id = watched->objectName().toInt(&ok);
        if (ok && m_panes.contains(static_cast<QLabel*>(watched))) {
            OnCommand(id);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnTrayNotify(int id, int reason)
{
    if (id != ID_TRAY_ICON)
        return;
    if (reason == QSystemTrayIcon::DoubleClick) {
        if (m_bHiddenToTray)
            RestoreFromTray();
        else
            HideToTray();
    } else if (reason == QSystemTrayIcon::Context) {
        ShowTrayMenu();
    }
}

void CMainFrame::ShowTrayMenu()
{
    CMultiLanMenu popups(this);
    popups.LoadMenu(IDR_POPUPMENUS);
    QMenu* menu = popups.GetSubMenu(kTrayPopup);
    if (!menu)
        return;
    if (QAction* restore = menu->findChild<QAction*>(QString::number(ID_RESTORE_WINDOW)))
        menu->setDefaultAction(restore);
    for (QAction* action : menu->findChildren<QAction*>()) {
        const int cmd = CommandId(action);
        action->setEnabled(cmd == 0 || IsCommandEnabled(cmd));
    }
    activateWindow();
    if (QAction* chosen = menu->exec(QCursor::pos())) {
        if (const int cmd = CommandId(chosen))
            OnCommand(cmd);
    }
}

QAction* CMainFrame::FindCommand(int id) const
{
    return menuBar()->findChild<QAction*>(QString::number(id));
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_VIEW_OUTLOOKBAR:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_CHANGE_USER:
    case ID_RESTORE_WINDOW:
    case ID_EXIT:
    case ID_APP_EXIT:
    case ID_ONLINE_UPDATE:
    case 194: case 195: case 196: case 197: case 198:
        return true;
    default:
        break;
    }
    // The folder commands act on the folder tree: without one they have nothing to act on.
    if (const CFaxTree* tree = CFaxTree::GetMainTree()) {
        const QModelIndex selected = tree->currentIndex();
        switch (id) {
        case ID_NEW_FOLDER:
            return true;
        case ID_DELETE_FOLDER:
        case ID_RENAME_FOLDER:
            return CFolderCommands::CanEditFolder(selected.isValid(), TreeGetItemData(selected));
        case ID_MOVE_FOLDER_FAXES:
        case ID_COPY_FOLDER_FAXES:
            return CFolderCommands::CanMoveFolderFaxes(selected.isValid(), TreeGetTopItemData(selected));
        default:
            break;
        }
    }
    const MainFrameServices& services = GetMainFrameServices();
    if (!services.commands.contains(id))
        return false;
    const auto rule = services.enablers.value(id);
    return !rule || rule();
}

bool CMainFrame::IsCommandChecked(int id) const
{
    switch (id) {
    case ID_VIEW_OUTLOOKBAR:
        return !m_wndOutlookBar->isHidden();
    case ID_VIEW_TOOLBAR:
        return !m_wndToolBar->isHidden();
    case ID_VIEW_STATUS_BAR:
        return !statusBar()->isHidden();
    default:
        return false;
    }
}

void CMainFrame::UpdateCommands()
{
    auto update = [this](QAction* action) {
        const int id = CommandId(action);
        if (!id)
            return;
        action->setEnabled(IsCommandEnabled(id));
        const bool check = id == ID_VIEW_OUTLOOKBAR || id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR;
        action->setCheckable(check);
        if (check)
            action->setChecked(IsCommandChecked(id));
        action->setStatusTip(CommandPrompt(LoadUiString(unsigned(id))));
    };
    for (QAction* action : menuBar()->findChildren<QAction*>())
        update(action);
    for (QAction* action : m_wndToolBar ? m_wndToolBar->findChildren<QAction*>() : QList<QAction*>())
        update(action);
}

void CMainFrame::ToggleOutlookBar()
{
    const bool visible = !m_wndOutlookBar->isHidden();
    if (m_pBanner)
        m_pBanner->setVisible(!visible);
    m_wndOutlookBar->setVisible(!visible);
}

void CMainFrame::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case ID_VIEW_OUTLOOKBAR:
        ToggleOutlookBar();
        break;
    case ID_VIEW_TOOLBAR:
        m_wndToolBar->setVisible(m_wndToolBar->isHidden());
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(statusBar()->isHidden());
        break;
    case ID_CHANGE_USER:
        g_bChangeUser = true;
        QMetaObject::invokeMethod(this, &CMainFrame::OnClose, Qt::QueuedConnection);
        break;
    case ID_RESTORE_WINDOW:
        RestoreFromTray();
        break;
    case ID_EXIT:
    case ID_APP_EXIT:
        QMetaObject::invokeMethod(this, &CMainFrame::OnClose, Qt::QueuedConnection);
        break;
    case ID_ONLINE_UPDATE:
        OnOnlineUpdate();
        break;
    case ID_NEW_FOLDER:
        OnNewFolder();
        break;
    case ID_DELETE_FOLDER:
        OnDeleteFolder();
        break;
    case ID_RENAME_FOLDER:
        OnRenameFolder();
        break;
    case ID_MOVE_FOLDER_FAXES:
        OnMoveFolderFaxes();
        break;
    case ID_COPY_FOLDER_FAXES:
        OnCopyFolderFaxes();
        break;
    case 194: case 195: case 196: case 197: case 198:
        break;
    default:
        GetMainFrameServices().commands.value(id)(this);
        break;
    }
    UpdateCommands();
}

void CMainFrame::OnNewFolder()
{
    CFolderCommands::NewFolder(CFaxTree::GetMainTree(), this);
}

void CMainFrame::OnDeleteFolder()
{
    CFolderCommands::DeleteFolder(CFaxTree::GetMainTree(), this);
}

void CMainFrame::OnRenameFolder()
{
    CFolderCommands::RenameFolder(CFaxTree::GetMainTree(), this);
}

void CMainFrame::OnMoveFolderFaxes()
{
    CFolderCommands::MoveFolderFaxes(CFaxTree::GetMainTree(), this);
}

void CMainFrame::OnCopyFolderFaxes()
{
    CFolderCommands::CopyFolderFaxes(CFaxTree::GetMainTree(), this);
}

void CMainFrame::OnOnlineUpdate()
{
    CUpdateList updates(GetModuleDir());
    // The same server the update program fetches the files from at exit.
    updates.SetServerUrl(CUpdateList::ServerUrl());
    if (!updates.FetchUpdateList()) {
        // A part of the installation that is missing is no failure of the server.
        if (!updates.MissingPart().isEmpty())
            WarnPartMissing(this, PART_DOWNLOAD_MODULE, updates.MissingPart());
        else
            AppMessageBox(this, IDS_UPDATE_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    if (updates.isEmpty()) {
        AppMessageBox(this, IDS_UP_TO_DATE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    g_bUpdatePending = true;
    const int answer = AppMessageBox(this, IDS_UPDATE_ASK, IDS_INFO_CAPTION, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        QMetaObject::invokeMethod(this, &CMainFrame::OnClose, Qt::QueuedConnection);
    else if (answer == IDCANCEL)
        g_bUpdatePending = false;
}

void CMainFrame::ShowRandomAdvert(int type)
{
    std::vector<AdvInf_s> advs;
    if (!CDBAdv::GetAdvByRecType(type, advs) || advs.empty())
        return;
    const AdvInf_s& adv = advs[size_t(std::rand()) % advs.size()];
    if (type == 0 && m_pFlashFrame) {
        if (m_pFlashFrame->LoadMovie(adv.Content))
            m_pFlashFrame->Play();
    } else if (type == 1 && m_pBanner) {
        if (m_pBanner->LoadMovie(adv.Content))
            m_pBanner->Play();
    }
}

LResult CMainFrame::OnAdvertFile(const QString* path, int place)
{
    if (!path)
        return 0;
    if (place == 0 && m_pFlashFrame && !m_pFlashFrame->IsMovieLoaded()) {
        if (m_pFlashFrame->LoadMovie(*path))
            m_pFlashFrame->Play();
    } else if (place == 1 && m_pBanner && !m_pBanner->IsMovieLoaded()) {
        if (m_pBanner->LoadMovie(*path))
            m_pBanner->Play();
    }
    return 0;
}

LResult CMainFrame::OnStatusText(const QString* text)
{
    if (!text)
        return 0;
    // The notification sound is made when first needed: it loads the desktop's audio.
    if (!m_pSoundPlayer) {
        m_pSoundPlayer = CSoundPlayer::Create();
        const QString sound = GetModuleDir() + QStringLiteral("/sound/notify.wav");
        if (m_pSoundPlayer && QFile::exists(sound))
            m_pSoundPlayer->Open(sound);
    }
    if (m_pSoundPlayer)
        m_pSoundPlayer->Play();
    if (!m_pDlgAlert)
        return 0;
    m_pDlgAlert->ShowAlert(*text);
    if (QWidget* active = QApplication::activeWindow())
        active->raise();
    if (m_bHiddenToTray && m_bTrayIconShown && !m_pTrayAnimator) {
        m_pTrayAnimator = std::make_unique<CTrayIconAnimator>(&m_trayIcon, kTrayIconGroup, LoadUiString(IDS_NEWFAX_TIP));
        m_pTrayAnimator->Start(kTrayFlashDelay);
    }
    return 0;
}

LResult CMainFrame::OnChannelStatus(const ChStatus_s* status)
{
    if (!status)
        return 0;
    SetStatusPaneText(kChannelPane, ChannelStatusText(*status));
    if (const auto& refresh = GetMainFrameServices().refreshChannels)
        refresh();
    return 0;
}

LResult CMainFrame::OnImageSaved(WParam token)
{
    if (token != 0) {
        if (IsWindow(token))
            SendMessage(token, WM_FAXIMAGE_REFRESH);
        return 0;
    }
    const MainFrameServices& services = GetMainFrameServices();
    if (services.reloadPreview && !services.reloadPreview())
        AppMessageBox(this, IDS_FAX_UNAVAILABLE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    return 0;
}

void CMainFrame::BringToTop()
{
    if (m_bHiddenToTray || isHidden())
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void CMainFrame::OnCopyData(const QString& cmdLine)
{
    if (cmdLine.isEmpty())
        return;
    // Each name of a list is one file, blanks and all; the list is not read for options, so that
    // a path with a "-" or a "/" in it names its file.
    const QStringList names = SplitFileList(cmdLine);
    if (std::none_of(names.begin(), names.end(), IsClientOption)) {
        OpenFilesInCompose(names);
        return;
    }
    const CCmdLineParser parser(cmdLine);
    CheckCommandLineOptions(parser, this);
    // The file is the fax: it is taken also without a number or a subject, which the user then
    // types. Asked for the usage text, the user is shown it and nothing is taken.
    if (parser.HasKey(QStringLiteral("?")) || parser.HasKey(QStringLiteral("help")) || !parser.HasValue(QStringLiteral("f")))
        return;
    // Each hand-over brings its own files, number and subject; what the new fax did not take
    // goes with it rather than joining the next one.
    g_strCmdNumber = parser.GetValue(QStringLiteral("n"));
    g_strCmdSubject = parser.GetValue(QStringLiteral("s"));
    OpenFilesInCompose(QStringList{parser.GetValue(QStringLiteral("f"))});
}

void CMainFrame::OpenFilesInCompose(const QStringList& names)
{
    // A name that is no file (nothing by that name, a folder) gives nothing to send. With files
    // beside it, the compose window that takes them tells it over itself and lists it nowhere;
    // alone, it opens no window and is told here, once the hand-over has returned.
    const bool withFiles = std::any_of(names.begin(), names.end(), [](const QString& name) { return QFileInfo(name).isFile(); });
    if (!withFiles && !names.isEmpty()) {
        QStringList missing;
        for (const QString& name : names)
            missing << LoadUiString(IDS_FILE_MISSING).arg(name);
        QMetaObject::invokeMethod(
            this,
            [this, missing] {
                AppMessageBox(this, missing.join(QLatin1Char('\n')), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
            },
            Qt::QueuedConnection);
    }
    // The compose window made last takes every name (none is dropped), and the number and subject
    // that came with them; without one a new fax takes them all.
    g_arrCmdFiles = withFiles ? names : QStringList();
    const MainFrameServices& services = GetMainFrameServices();
    if (!g_arrCmdFiles.isEmpty() && services.addFileToOpenCompose && services.addFileToOpenCompose(g_arrCmdFiles.first())) {
        for (qsizetype i = 1; i < g_arrCmdFiles.size(); ++i)
            services.addFileToOpenCompose(g_arrCmdFiles[i]);
        if ((!g_strCmdNumber.isEmpty() || !g_strCmdSubject.isEmpty()) && services.addressOpenCompose)
            services.addressOpenCompose(g_strCmdNumber, g_strCmdSubject);
    } else if (!g_arrCmdFiles.isEmpty()) {
        OnCommand(ID_NEW_FAX);
    }
    g_arrCmdFiles.clear();
    g_strCmdNumber.clear();
    g_strCmdSubject.clear();
}

void CMainFrame::OnRequestLost(int kind, bool unanswered)
{
    const unsigned int text = RequestLostText(kind, unanswered);
    if (!text)
        return;
    // Said once the connection's own handling is over: the message box runs an event loop. Not
    // once the window's end has begun.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (!m_bEnded)
                AppMessageBox(this, text, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        },
        Qt::QueuedConnection);
}

void CMainFrame::OnLogOnRefused(int result)
{
    m_bLogOnRefused = true;
    OnUserInfoChanged();
    // Offered once the library's step is over: the offer runs the log-on dialog's event loop.
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            const MainFrameServices& services = GetMainFrameServices();
            if (m_bEnded || !services.offerLogOn)
                return;
            services.offerLogOn(this, result);
            OnUserInfoChanged();
            // Logged on again: what waited to be sent goes now.
            if (CServer::m_bLogin)
                StartSending();
        },
        Qt::QueuedConnection);
}

LResult CMainFrame::OnMessage(unsigned int msg, WParam wParam, LParam lParam)
{
    const MainFrameServices& services = GetMainFrameServices();
    switch (msg) {
    case WM_FAXIMAGE_SAVED:
        return OnImageSaved(wParam);
    case WM_RESTORE_MAINWND:
        RestoreFromTray();
        return 0;
    case WM_COMMAND:
        OnCommand(int(wParam));
        return 0;
    case WM_LW_STATUSTEXT:
        return OnStatusText(reinterpret_cast<const QString*>(wParam));
    case WM_USERINFO_CHANGED:
        OnUserInfoChanged();
        return 0;
    case WM_LW_ADVFILE:
        return OnAdvertFile(reinterpret_cast<const QString*>(wParam), int(lParam));
    case WM_LW_AUTOPRINT:
        if (wParam)
            AutoPrintReceivedFax(*reinterpret_cast<const QString*>(wParam));
        return 0;
    case WM_LW_AUDITERROR:
        if (wParam && services.forwardAuditCheckReply)
            services.forwardAuditCheckReply(reinterpret_cast<const Packet*>(wParam), WndHandle(lParam));
        return 0;
    case WM_LW_USERINFOREPLY:
        if (wParam && services.forwardUserInfoReply)
            services.forwardUserInfoReply(reinterpret_cast<const Packet*>(wParam), WndHandle(lParam));
        return 0;
    case WM_LW_PASSWORDREPLY:
        if (wParam && services.forwardPasswordReply)
            services.forwardPasswordReply(reinterpret_cast<const Packet*>(wParam), WndHandle(lParam));
        return 0;
    case WM_LW_REGISTERREPLY:
        if (wParam && services.forwardRegisterReply)
            services.forwardRegisterReply(reinterpret_cast<const Packet*>(wParam), WndHandle(lParam));
        return 0;
    case WM_LW_LOGONREFUSED:
        OnLogOnRefused(int(wParam));
        return 0;
    case WM_LW_REQUESTLOST:
        OnRequestLost(int(wParam), lParam != CWaitingReplies::REQUEST_NOT_SENT);
        return 0;
    case WM_LW_FAXNOTKEPT:
        if (wParam)
            m_faxesNotKept.Add(*reinterpret_cast<const Record_s*>(wParam),
                               reinterpret_cast<const COPFaxFile::LostFile*>(lParam));
        return 0;
    case WM_LW_NOTSTORED:
        m_faxesNotKept.AddNotStored(static_cast<unsigned int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_LW_CHANGESKEPT: {
        // Said after the library's step that met the refusal, with that refusal's reason, taken now:
        // the steps before the box comes may meet refusals of their own. Not once the end has begun:
        // the end names what is kept, and no retry stores it after.
        const QString reason = DatabaseRefusalReason();
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                if (!m_bEnded)
                    WarnDatabaseRefusal(this, IDS_CHANGES_KEPT, reason);
            },
            Qt::QueuedConnection);
        return 0;
    }
    case WM_LW_CHSTATUS:
        return OnChannelStatus(reinterpret_cast<const ChStatus_s*>(wParam));
    default:
        return 0;
    }
}
