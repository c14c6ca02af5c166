#pragma once
// The fax client's main window: menu bar, toolbar, the left bar with the folder pane and the
// banner, the three rows (advertisement strip, fax list, page preview), the status panes with
// the clocks and the last channel state, the notification icon that stands in for the window
// while it is hidden, and the receiving end of the library's messages. The panes of the folder
// tree, the list and the preview come from their own parts of the program (MainFrameServices).
#include "CFaxesNotKept.h"
#include "CTrayIcon.h"
#include "WndMessages.h"

#include <QMainWindow>
#include <QMap>
#include <QStringList>
#include <memory>

class CAlertPopup;
class CDlgLBAdv;
class CFlashFrame;
class CSoundPlayer;
class CToviSplitWnd;
class CToviToolTipCtrl;
class CTrayIconAnimator;
class QAction;
class QDockWidget;
class QLabel;
class QTimer;
class QToolBar;
struct ChStatus_s;

// Set by the change-user command and the online update; read when the main window has closed.
extern bool g_bChangeUser;
extern bool g_bUpdatePending;
// Files, number and subject handed over for the next compose window.
extern QStringList g_arrCmdFiles;
extern QString g_strCmdNumber;
extern QString g_strCmdSubject;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum : unsigned int {
        WM_FAXIMAGE_SAVED = 0x85F,
        WM_FAXIMAGE_REFRESH = 0x860,
        WM_RESTORE_MAINWND = 0x861,
        WM_USERINFO_CHANGED = 0x869,
    };
    enum TimerId {
        kClockTimer = 11,
        kAdvertTimer0 = 5,
        kAdvertTimer1 = 12,
        kAdvertListTimer = 6,
        kTrayTimer = 10,
        // Once a minute: whether a desktop without notification icons has got them.
        kTrayProbeTimer = 13,
    };
    // The title-bar commands the window diverts.
    enum class SysCommand { Minimise, Maximise, Restore, Close };

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The window's handle in the message layer (registered with the library as its main window).
    WndHandle Handle() const { return m_hWnd; }

    CFlashFrame* GetFlashFrame() const { return m_pFlashFrame; }
    CDlgLBAdv* GetBannerDlg() const { return m_pBanner; }
    QWidget* GetListView() const { return m_pListView; }
    QWidget* GetPreviewFrame() const { return m_pPreview; }
    CTrayIcon& TrayIcon() { return m_trayIcon; }
    bool IsHiddenToTray() const { return m_bHiddenToTray; }
    bool IsTrayIconShown() const { return m_bTrayIconShown; }
    bool IsTrayFlashing() const { return m_pTrayAnimator != nullptr; }
    // The period of a running timer of the window, 0 when it is not running.
    int TimerInterval(TimerId id) const;

    void SetStatusPaneText(int pane, const QString& text);
    QString StatusPaneText(int pane) const;

    void HideToTray();
    void RestoreFromTray(Qt::WindowState show = Qt::WindowNoState);

    // The title bar's command with the Shift state of that moment; true when the window took the
    // command itself (hid, restored, or dropped it), false when it goes on as usual.
    bool OnSysCommand(SysCommand command, bool shift);

    // A random advertisement of type 0 (strip) or 1 (banner).
    void ShowRandomAdvert(int type);

    // A command line handed over by a later start, or the program's own: the options, of which
    // "/F:" alone names a fax, or else a list of files.
    void OnCopyData(const QString& cmdLine);
    // Files for a fax (from a later start, or printed on the virtual printer): all go to the
    // compose window created last when one is open, else a new fax takes them (with the number
    // and subject queued with them). Names that are no file are told (by the compose window
    // beside files, here when there are none) and listed nowhere.
    void OpenFilesInCompose(const QStringList& names);
    // A later start of the program found this window: it comes to the top, restored when it is
    // minimised; hidden to the tray it stays hidden.
    void BringToTop();

    // Commands of the menus by id; a command without a handler here is disabled.
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    void OnCommand(int id);
    QAction* FindCommand(int id) const;

    // The look of the bars: 0 blue, 1 black, 2 aqua, 3 silver; any other value keeps the look.
    // Also brings the left bar (or hides the banner without it) and redraws every window.
    void SetAppLook(int style);
    int AppLook() const { return m_nAppLook; }
    // The tooltip of the menu bar and toolbar buttons.
    CToviToolTipCtrl* ToolTip() const { return m_pToolTip.get(); }

public slots:
    void OnUserInfoChanged();
    // The caps, num and scroll lock indicators of the status bar.
    void UpdateKeyIndicators();
    void OnTrayTimer();
    void OnTrayProbeTimer();
    void OnClockTimer();
    // The orderly close: other windows, tray icon, timers, the end of the session, then the
    // window and the event loop.
    void OnClose();
    // The folder commands on the folder tree's selected folder.
    void OnNewFolder();
    void OnDeleteFolder();
    void OnRenameFolder();
    void OnMoveFolderFaxes();
    void OnCopyFolderFaxes();

public:
    // The end of the session, once: the connection and the send thread are stopped (no answer of
    // the server is handled from here on), the preferences row stored, what the database still
    // refuses tried one last time and then let go (no retry writes it after), Preferences.ini
    // written; then, over this window (shown again when it was hidden), the user is told what is
    // not stored: faxes still arriving, faxes not kept, changes of the server's the database
    // refused (the faxes among them are not uploaded again), the preferences row, the settings
    // file. Run by the close; the program runs it at an end that did not come through the close.
    void EndSession();

signals:
    // The close has begun: the windows are asked to close, and may keep the program open.
    void Closing();
    // A window kept the program open: the close is over, the program goes on.
    void CloseCancelled();
    // The end of the session has begun.
    void Ending();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LResult OnMessage(unsigned int msg, WParam wParam, LParam lParam);
    LResult OnStatusText(const QString* text);
    // The server refused the log-on a connect sent again (its result): the user is offline; the
    // log-on is offered.
    void OnLogOnRefused(int result);
    // A request no window waited for (its opcode) was lost with its connection: the user hears
    // what may or may not have been done, and what to do.
    void OnRequestLost(int kind, bool unanswered);
    LResult OnAdvertFile(const QString* path, int place);
    LResult OnChannelStatus(const ChStatus_s* status);
    LResult OnImageSaved(WParam token);
    // Adds the notification icon unless it is there; false when the desktop shows none.
    bool AddTrayIcon();
    void OnTrayNotify(int id, int reason);
    void ShowTrayMenu();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateOutlookBar();
    void CreateClientArea();
    void StartTimer(TimerId id, int periodMs, void (CMainFrame::*slot)());
    void KillTimers();
    void UpdateCommands();
    void ToggleOutlookBar();
    // Asks the update web server; a pending update starts the update program after the exit.
    void OnOnlineUpdate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    WndHandle m_hWnd = 0;
    int m_nAdvertPeriod0 = 300000;
    int m_nAdvertPeriod1 = 240000;
    int m_nAdvertListPeriod = 1800000;
    CTrayIcon m_trayIcon;
    std::unique_ptr<CTrayIconAnimator> m_pTrayAnimator;
    bool m_bHiddenToTray = false;
    bool m_bTrayIconShown = false;
    // The tray timer found no notification area; set until the probe timer finds one.
    bool m_bTrayMissing = false;
    bool m_bClosing = false;
    bool m_bEnded = false;
    // The server refused the user's log-on at a connect (shown until a log-on succeeds again).
    bool m_bLogOnRefused = false;
    std::unique_ptr<CAlertPopup> m_pDlgAlert;
    std::unique_ptr<CSoundPlayer> m_pSoundPlayer;
    QToolBar* m_wndToolBar = nullptr;
    QDockWidget* m_wndOutlookBar = nullptr;
    CToviSplitWnd* m_wndSplitter = nullptr;
    CFlashFrame* m_pFlashFrame = nullptr;
    QWidget* m_pListView = nullptr;
    QWidget* m_pPreview = nullptr;
    CDlgLBAdv* m_pBanner = nullptr;
    QList<QLabel*> m_panes;
    QList<QLabel*> m_indicators;
    QMap<int, QTimer*> m_timers;
    int m_nAppLook = 0;
    std::unique_ptr<CToviToolTipCtrl> m_pToolTip;
    CFaxesNotKept m_faxesNotKept{this};
};
