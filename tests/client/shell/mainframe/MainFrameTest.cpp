#include "AppDirs.h"
#include "CAlertPopup.h"
#include "CDlgAbout.h"
#include "CDlgCloseMode.h"
#include "CDlgLBAdv.h"
#include "CFlashFrame.h"
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBUsrCfg.h"
#include "CKeptWrites.h"
#include "CKeyLocks.h"
#include "COPBadge.h"
#include "COPFaxFile.h"
#include "CPartFile.h"
#include "DatabaseRefusal.h"
#include "DialogBuilder.h"
#include "FullDisk.h"
#include "TestPump.h"
#include "CMainFrame.h"
#include "CWaitingReplies.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CSoundPlayer.h"
#include "CToviToolTipCtrl.h"
#include "CUpdateList.h"
#include "Linkwork.h"
#include "MainFrameRules.h"
#include "MainFrameServices.h"
#include "MsgBox.h"
#include "Records.h"
#include "SaveScreen.h"
#include "SkinFonts.h"
#include "ToolbarPictures.h"
#include "SkinBitmap.h"
#include "TestFaxFiles.h"
#include "TestFaxServer.h"
#include "TestHttpServer.h"
#include "TestTagRecord.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <iterator>

namespace {

struct TrayLog {
    QStringList calls;
    QIcon icon;              // the last icon given
    bool available = true;   // false: the desktop shows no notification icons
    std::function<void(int, int)>* activate = nullptr;
};
TrayLog g_tray;

class FakeTray : public TrayBackend {
public:
    FakeTray() { g_tray.activate = &onActivated; }
    bool Available() override
    {
        Log(QStringLiteral("available?"));
        return g_tray.available;
    }
    bool Add(int id) override { return Log(QStringLiteral("add %1").arg(id)) && g_tray.available; }
    bool SetIcon(int id, const QIcon& icon) override
    {
        g_tray.icon = icon;
        return Log(QStringLiteral("icon %1").arg(id));
    }
    bool SetTip(int id, const QString& tip) override { return Log(QStringLiteral("tip %1 %2").arg(id).arg(tip)); }
    bool Remove(int id) override { return Log(QStringLiteral("remove %1").arg(id)); }

private:
    static bool Log(const QString& call)
    {
        g_tray.calls.append(call);
        return true;
    }
};

int g_soundsPlayed = 0;
QStringList g_soundsOpened;
class FakeSound : public CSoundPlayer {
public:
    bool Open(const QString& path) override
    {
        g_soundsOpened.append(path);
        return true;
    }
    void Play() override { ++g_soundsPlayed; }
};

QStringList g_alerts;
class FakeAlert : public CAlertPopup {
public:
    void ShowAlert(const QString& text) override { g_alerts.append(text); }
};

// A fax of the user's, "Quote" to two numbers, in the folder with the state.
Record_s OutgoingFax(int folder, const char* status)
{
    Record_s fax;
    fax.RecType = 1;
    fax.FolderID = folder;
    fax.Status = QString::fromLatin1(status);
    fax.Type = QStringLiteral("01");
    fax.Title = QStringLiteral("Quote");
    fax.TargetNum = QStringLiteral("111|222");
    return fax;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tray = {};
        g_soundsPlayed = 0;
        g_soundsOpened.clear();
        g_alerts.clear();
        CTrayIcon::SetBackendFactory([] { return std::make_unique<FakeTray>(); });
        CSoundPlayer::SetFactory([] { return std::make_unique<FakeSound>(); });
        GetMainFrameServices() = {};
        GetMainFrameServices().createAlert = [](QWidget*) { return std::make_unique<FakeAlert>(); };
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_boxes.append(text);
            return IDOK;
        });
        CPreferences* prefs = GetPreferences();
        prefs->m_nCloseMode = 1;
        prefs->m_nTrayMinimise = 0;
        UserInfo_s user;
        user.LoginID = QStringLiteral("demo");
        user.SUserName = QStringLiteral("演示用户");
        user.FaxTel = QStringLiteral("01088886666");
        user.FaxExt = QStringLiteral("801");
        CServer::SetUserInfo(user, false);
        m_boxes.clear();
    }
    void TearDown() override
    {
        MsgBox::setHandler(nullptr);
        CTrayIcon::SetBackendFactory(nullptr);
        CSoundPlayer::SetFactory(nullptr);
        GetMainFrameServices() = {};
    }
    QStringList m_boxes;
};

TEST(MainFrameRules, CloseAndMinimiseDecisions)
{
    struct Row {
        int closeMode;
        bool shift;
        CloseAction close;
    };
    const Row rows[] = {
        {0, false, CloseAction::AskCloseMode}, {0, true, CloseAction::AskCloseMode},
        {1, false, CloseAction::Close},        {1, true, CloseAction::Close},
        {2, false, CloseAction::HideToTray},   {2, true, CloseAction::Close},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecideClose(row.closeMode, row.shift), row.close) << row.closeMode << row.shift;
    EXPECT_TRUE(MinimiseHidesToTray(1, false));
    EXPECT_FALSE(MinimiseHidesToTray(1, true));
    EXPECT_FALSE(MinimiseHidesToTray(0, false));
    EXPECT_TRUE(MinimiseHidesToTray(0, true));
    EXPECT_FALSE(TrayIconWanted(false, 0, 1));
    EXPECT_TRUE(TrayIconWanted(true, 0, 1));
    EXPECT_TRUE(TrayIconWanted(false, 1, 0));
    EXPECT_TRUE(TrayIconWanted(false, 0, 2));
}

TEST(MainFrameRules, Texts)
{
    EXPECT_EQ(ClockText(QStringLiteral("本地时间: %d:%d:%d"), QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7))),
              QStringLiteral("本地时间: 9:5:7"));
    EXPECT_EQ(ClockText(QStringLiteral("%d:%d:%d"), QDateTime()), QStringLiteral("-1:-1:-1"));
    EXPECT_EQ(FillUiText(QStringLiteral("%s-%d %x %s"), {QStringLiteral("a%d"), QStringLiteral("2")}),
              QStringLiteral("a%d-2 %x %s"))
        << "a value is never read as a placeholder, a missing value leaves one";
    ChStatus_s status;
    status.ChID = 3;
    status.ChNumber = QStringLiteral("8001");
    status.ChStatus = QStringLiteral("空闲");
    EXPECT_EQ(ChannelStatusText(status), QStringLiteral("[3(8001)]-空闲"));
    EXPECT_EQ(CommandPrompt(QStringLiteral("Prompt\nTip &x")), QStringLiteral("Prompt"));
    EXPECT_EQ(CommandTooltip(QStringLiteral("Prompt\nTip &x\nmore")), QStringLiteral("Tip x\nmore"));
    EXPECT_EQ(CommandPrompt(QStringLiteral("no line feed")), QString());
    EXPECT_EQ(CommandTooltip(QStringLiteral("no line feed")), QString());
}

TEST(MainFrameRules, WhatALostRequestTellsTheUser)
{
    struct Row {
        int kind;
        unsigned int notSent, unanswered;
    };
    // A cancel and a cut from the hall that left may be done on the server: their own texts.
    const Row rows[] = {
        {156, 40629, 40630}, {167, 40631, 40632}, {168, 40633, 40633}, {187, 40636, 40636},
        {191, 40637, 40637},
        // Asked again by the library, or told by the window that asked: nothing here.
        {171, 0, 0}, {163, 0, 0}, {150, 0, 0}, {141, 0, 0}, {169, 0, 0}, {139, 0, 0}, {134, 0, 0},
        {157, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RequestLostText(row.kind, false), row.notSent) << row.kind;
        EXPECT_EQ(RequestLostText(row.kind, true), row.unanswered) << row.kind;
    }
}

TEST(MainFrameRules, ListColumnsByFolder)
{
    struct Row {
        int top, folder;
        bool hideSentCount, hidePagesAndSeal;
        unsigned int heading;
    };
    const Row rows[] = {
        {1, 1, true, false, 1719},   {1, 3, true, true, 1719},    {1, 4, true, false, 1719},
        {6, 6, false, false, 1719},  {7, 8, false, false, 1718},  {18, 19, false, false, 1718},
        {10, 3, false, false, 1718}, {0, 0, false, false, 1718},
    };
    for (const Row& row : rows) {
        const FolderListColumns columns = FolderListColumnsOf(row.top, row.folder);
        EXPECT_EQ(columns.hideSentCount, row.hideSentCount) << row.top << " " << row.folder;
        EXPECT_EQ(columns.hidePagesAndSeal, row.hidePagesAndSeal) << row.top << " " << row.folder;
        EXPECT_EQ(columns.timeHeading, row.heading) << row.top << " " << row.folder;
    }
    EXPECT_EQ(LoadUiString(1719), QStringLiteral("接收时间"));
    EXPECT_EQ(LoadUiString(1718), QStringLiteral("发送时间"));
}

// A handed-over list names each file once, whole: a name in quotes keeps its blanks, and a name
// is kept whether or not there is such a file (the window tells the user of those that are not).
TEST(MainFrameRules, SplitFileList)
{
    struct Case {
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("  "), {}},
        {QStringLiteral("/d/a.tif /d/b.tif"), {QStringLiteral("/d/a.tif"), QStringLiteral("/d/b.tif")}},
        {QStringLiteral("\"/d/测试 文件 一.pdf\""), {QStringLiteral("/d/测试 文件 一.pdf")}},
        {QStringLiteral("\"/d/a b.pdf\" /d/gone.pdf  \"/d/c  d.png\""),
         {QStringLiteral("/d/a b.pdf"), QStringLiteral("/d/gone.pdf"), QStringLiteral("/d/c  d.png")}},
        // Quotes around part of a name, and a pair around nothing.
        {QStringLiteral("/d/\"x y\".tif \"\" /d/z.tif"), {QStringLiteral("/d/x y.tif"), QStringLiteral("/d/z.tif")}},
        // A quote left open runs to the end.
        {QStringLiteral("/d/a.tif \"/d/open name.tif"), {QStringLiteral("/d/a.tif"), QStringLiteral("/d/open name.tif")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitFileList(c.text), c.names) << c.text.toStdString();
    EXPECT_EQ(SplitFileList(QStringLiteral("a b|\"c|d\""), QLatin1Char('|')), (QStringList{QStringLiteral("a b"), QStringLiteral("c|d")}));
}

TEST_F(MainFrameTest, LayoutMenusPanesAndMinimumSize)
{
    CMainFrame frame;
    // Wide enough for every status pane at its own width.
    frame.resize(1280, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_TRUE(frame.windowTitle().startsWith(QStringLiteral("ToviFaxQuillane")));
    EXPECT_EQ(frame.menuBar()->objectName(), QStringLiteral("59398"));
    EXPECT_EQ(frame.menuBar()->actions().size(), 5);
    EXPECT_EQ(frame.menuBar()->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(frame.menuBar()->font().pixelSize(), 14);
    EXPECT_EQ(frame.menuBar()->font().weight(), QFont::Normal);
    auto* toolBar = frame.findChild<QToolBar*>(QStringLiteral("110"));
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->windowTitle(), LoadUiString(1675));
    auto* newButton = toolBar->findChild<QToolButton*>(QStringLiteral("57600"));
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->text(), QStringLiteral("NEW"));
    EXPECT_NE(newButton->menu(), nullptr);
    EXPECT_EQ(ExpectToolbarPictures(toolBar), 1);

    const struct {
        int id;
        int width;
    } panes[] = {{194, 140}, {195, 180}, {196, 140}, {197, 150}, {199, 200}};
    for (const auto& pane : panes) {
        auto* label = frame.statusBar()->findChild<QLabel*>(QString::number(pane.id));
        ASSERT_NE(label, nullptr) << pane.id;
        // The widths grow with the font from the 9-point one they were set for.
        EXPECT_EQ(label->width(), FontScaledWidth(pane.width, frame.statusBar()->font())) << pane.id;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << pane.id;
    }
    EXPECT_GE(frame.statusBar()->findChild<QLabel*>(QStringLiteral("198"))->width(),
              FontScaledWidth(150, frame.statusBar()->font()));
    EXPECT_EQ(frame.StatusPaneText(0), QStringLiteral("姓名: 演示用户"));
    EXPECT_EQ(frame.StatusPaneText(1), QStringLiteral("传真号码: 01088886666"));
    EXPECT_EQ(frame.StatusPaneText(2), QStringLiteral("传真分机号: 801"));
    EXPECT_TRUE(frame.StatusPaneText(3).startsWith(QStringLiteral("本地时间: ")));
    EXPECT_TRUE(frame.StatusPaneText(4).startsWith(QStringLiteral("服务器时间: ")));

    EXPECT_EQ(frame.GetFlashFrame()->height(), 66);
    // No advertisement yet: the strip is the player's empty stage.
    const QImage strip = frame.GetFlashFrame()->grab().toImage();
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, 33), QColor(Qt::white));
    ASSERT_NE(frame.GetBannerDlg(), nullptr);
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kClockTimer), 999);
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kAdvertTimer0), 300000);
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kAdvertTimer1), 240000);
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kAdvertListTimer), 1800000);
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kTrayTimer), 1000);

    // Commands of windows that are not part of this build stay disabled; the frame's own work.
    EXPECT_FALSE(frame.IsCommandEnabled(32790)) << "new contact";
    EXPECT_FALSE(frame.IsCommandEnabled(32805)) << "options";
    EXPECT_TRUE(frame.IsCommandEnabled(32861));
    EXPECT_TRUE(frame.IsCommandEnabled(32858)) << "online update";
    EXPECT_TRUE(frame.IsCommandChecked(59392));
    frame.OnCommand(59392);
    EXPECT_FALSE(frame.IsCommandChecked(59392));
    frame.OnCommand(59392);
    SaveScreen(&frame, QStringLiteral("CMainFrame-offline"));

    frame.resize(300, 200);
    EXPECT_GE(frame.width(), kMinFrameWidth);
    EXPECT_GE(frame.height(), kMinFrameHeight);
    // In the narrowest window the panes give way and cut their texts; none lies over another.
    QTest::qWait(50);
    const int paneIds[] = {194, 195, 196, 197, 198, 199};
    for (size_t i = 1; i < std::size(paneIds); ++i) {
        const QWidget* left = frame.statusBar()->findChild<QLabel*>(QString::number(paneIds[i - 1]));
        const QWidget* right = frame.statusBar()->findChild<QLabel*>(QString::number(paneIds[i]));
        EXPECT_LE(left->geometry().right(), right->geometry().left()) << paneIds[i];
    }
    SaveScreen(&frame, QStringLiteral("CMainFrame-narrow"));
    frame.OnClose();
}

// With a font larger than the one the pane widths were set for, the panes grow with it and
// their texts stay whole.
TEST_F(MainFrameTest, StatusPanesGrowWithTheFont)
{
    const QFont old = QApplication::font();
    QFont large = old;
    large.setPixelSize(16);
    QApplication::setFont(large);
    {
        CMainFrame frame;
        frame.resize(1900, 640);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.SetStatusPaneText(3, QStringLiteral("本地时间: 23:59:58"));
        for (int id : {194, 195, 196, 197}) {
            const auto* pane = frame.statusBar()->findChild<QLabel*>(QString::number(id));
            ASSERT_NE(pane, nullptr) << id;
            EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()), pane->contentsRect().width()) << id;
        }
        frame.OnClose();
    }
    QApplication::setFont(old);
}

// A text wider than its pane (a long name with the offline mark after it) widens the pane while the
// bar has room, and the pane is back to its own width for a text that fits it.
TEST_F(MainFrameTest, AStatusPaneWidensForItsTextWhileTheBarHasRoom)
{
    CMainFrame frame;
    frame.resize(1600, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("194"));
    ASSERT_NE(pane, nullptr);
    const int own = FontScaledWidth(140, frame.statusBar()->font());
    const QString offline = FillUiText(LoadUiString(40625), {FillUiText(LoadUiString(1700), {QStringLiteral("Demo Two Office")})});
    ASSERT_GT(pane->fontMetrics().horizontalAdvance(offline), own) << "the case needs a text wider than the pane";
    frame.SetStatusPaneText(0, offline);
    EXPECT_TRUE(PumpUntil([pane] { return pane->fontMetrics().horizontalAdvance(pane->text()) <= pane->contentsRect().width(); }))
        << "the offline mark is not cut";
    frame.SetStatusPaneText(0, FillUiText(LoadUiString(1700), {QStringLiteral("D")}));
    EXPECT_TRUE(PumpUntil([pane, own] { return pane->width() == own; }));
    frame.OnClose();
}

TEST_F(MainFrameTest, LookLockIndicatorsAndTooltips)
{
    for (int style = 0; style < 4; ++style)
        EXPECT_TRUE(AppLookOf(style).bar.isValid()) << style;
    EXPECT_FALSE(AppLookOf(-1).bar.isValid());
    EXPECT_FALSE(AppLookOf(4).bar.isValid());
    EXPECT_EQ(AppLookOf(1).bar, QColor(83, 83, 83)) << "black";

    int redraws = 0;
    GetMainFrameServices().redrawOtherWindows = [&redraws] { ++redraws; };
    CMainFrame frame;
    frame.resize(1280, 640);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.SetAppLook(1);
    EXPECT_EQ(frame.AppLook(), 1);
    EXPECT_EQ(frame.menuBar()->palette().color(QPalette::Window), AppLookOf(1).bar);
    EXPECT_EQ(frame.statusBar()->palette().color(QPalette::WindowText), AppLookOf(1).text);
    frame.SetAppLook(9);
    EXPECT_EQ(frame.AppLook(), 1) << "an unknown look keeps the current one";
    EXPECT_EQ(redraws, 2) << "every open compose, approval and reading window is redrawn";
    EXPECT_TRUE(frame.GetBannerDlg()->isVisible());
    frame.OnCommand(32778);
    frame.SetAppLook(0);
    EXPECT_FALSE(frame.GetBannerDlg()->isVisible()) << "without the left bar no banner";
    frame.OnCommand(32778);
    frame.SetAppLook(0);
    EXPECT_TRUE(frame.GetBannerDlg()->isVisible());

    // The lock indicators follow the locks.
    bool capsOn = true;
    CKeyLocks::SetSource([&capsOn](CKeyLocks::Lock lock) { return lock == CKeyLocks::Caps ? capsOn : lock == CKeyLocks::Scroll; });
    frame.UpdateKeyIndicators();
    auto indicator = [&frame](int id) { return frame.statusBar()->findChild<QLabel*>(QString::number(id))->text(); };
    EXPECT_EQ(indicator(59137), QStringLiteral("CAP"));
    EXPECT_EQ(indicator(59138), QString());
    EXPECT_EQ(indicator(59139), QStringLiteral("SCRL"));
    capsOn = false;
    frame.OnClockTimer();
    EXPECT_EQ(indicator(59137), QString());
    CKeyLocks::SetSource(nullptr);

    // The bars' buttons show the program's tooltip with the short tip of their command.
    auto* toolBar = frame.findChild<QToolBar*>(QStringLiteral("110"));
    QAction* edit = toolBar->addAction(QStringLiteral("edit"));
    edit->setObjectName(QStringLiteral("32866"));
    DialogBuilder::SetTextSource(LoadUiString);
    QWidget* editButton = toolBar->widgetForAction(edit);
    ASSERT_NE(editButton, nullptr);
    ASSERT_TRUE(PumpUntil([toolBar, editButton, edit] {
        return toolBar->actionAt(editButton->geometry().center()) == edit;
    }));
    const QPoint at = editButton->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, editButton->mapToGlobal(at));
    QApplication::sendEvent(editButton, &help);
    ASSERT_NE(frame.ToolTip(), nullptr);
    EXPECT_TRUE(frame.ToolTip()->isVisible());
    EXPECT_EQ(frame.ToolTip()->GetDescription(), QStringLiteral("传真编辑"));
    SaveScreen(frame.ToolTip(), QStringLiteral("CToviToolTipCtrl-main"));
    QWidget* newButton = toolBar->findChild<QToolButton*>(QStringLiteral("57600"));
    QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), newButton->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(newButton, &none);
    EXPECT_TRUE(frame.ToolTip()->isVisible()) << "the picture's button is known by its text";
    EXPECT_EQ(frame.ToolTip()->GetDescription(), QStringLiteral("NEW"));
    EXPECT_EQ(frame.ToolTip()->GetIconSize(), QSize(0, 0));
    frame.OnClose();
}

TEST_F(MainFrameTest, CloseAndMinimiseByModeAndShift)
{
    struct Row {
        int closeMode;
        int trayMinimise;
        CMainFrame::SysCommand command;
        bool shift;
        bool taken;
        bool hidden;
    };
    using C = CMainFrame::SysCommand;
    const Row rows[] = {
        {1, 0, C::Close, false, false, false}, {1, 0, C::Close, true, false, false},
        {2, 0, C::Close, false, true, true},   {2, 0, C::Close, true, false, false},
        {1, 1, C::Minimise, false, true, true}, {1, 1, C::Minimise, true, false, false},
        {1, 0, C::Minimise, false, false, false}, {1, 0, C::Minimise, true, true, true},
    };
    for (const Row& row : rows) {
        GetPreferences()->m_nCloseMode = row.closeMode;
        GetPreferences()->m_nTrayMinimise = row.trayMinimise;
        CMainFrame frame;
        frame.show();
        EXPECT_EQ(frame.OnSysCommand(row.command, row.shift), row.taken) << int(row.command) << row.closeMode << row.shift;
        EXPECT_EQ(frame.IsHiddenToTray(), row.hidden);
        EXPECT_EQ(frame.isVisible(), !row.hidden);
        frame.OnTrayTimer();
        EXPECT_EQ(frame.IsTrayIconShown(), row.hidden || row.trayMinimise != 0 || row.closeMode == 2);
        if (row.hidden) {
            EXPECT_TRUE(frame.OnSysCommand(C::Restore, false));
            EXPECT_FALSE(frame.IsHiddenToTray());
            EXPECT_TRUE(frame.isVisible());
        }
        frame.OnClose();
        EXPECT_FALSE(frame.IsTrayIconShown()) << "closing removes the icon";
        EXPECT_EQ(frame.TimerInterval(CMainFrame::kTrayTimer), 0) << "closing stops the timers";
    }
}

TEST_F(MainFrameTest, WithoutNotificationIconsTheWindowIsMinimisedNotHidden)
{
    using C = CMainFrame::SysCommand;
    for (bool available : {true, false}) {
        g_tray.available = available;
        GetPreferences()->m_nTrayMinimise = 1;
        GetPreferences()->m_nCloseMode = 2;
        {
            // The title bar's minimise button.
            CMainFrame frame;
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            frame.setWindowState(frame.windowState() | Qt::WindowMinimized);
            EXPECT_TRUE(PumpUntil([&frame] { return frame.IsHiddenToTray() || frame.isMinimized(); })) << available;
            EXPECT_EQ(frame.IsHiddenToTray(), available);
            EXPECT_EQ(frame.isVisible(), !available) << "without an icon the window stays on the task bar";
            frame.OnClose();
        }
        {
            CMainFrame frame;
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            EXPECT_TRUE(frame.OnSysCommand(C::Close, false)) << "the close button keeps the program running";
            EXPECT_EQ(frame.IsHiddenToTray(), available);
            if (!available) {
                EXPECT_TRUE(PumpUntil([&frame] { return frame.isMinimized(); }));
                EXPECT_TRUE(frame.isVisible());
            }
            frame.OnClose();
        }
    }
}

TEST_F(MainFrameTest, CloseModeAskedFirstAndCancelKeepsTheWindow)
{
    GetPreferences()->m_nCloseMode = 0;
    CMainFrame frame;
    frame.show();
    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<CDlgCloseMode*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    EXPECT_TRUE(frame.OnSysCommand(CMainFrame::SysCommand::Close, false));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.IsHiddenToTray());
    EXPECT_EQ(GetPreferences()->m_nCloseMode, 0);
    frame.OnClose();
}

TEST_F(MainFrameTest, AMissingTrayIsTriedAgainOnlyOnceTheDesktopHasOne)
{
    g_tray.available = false;
    GetPreferences()->m_nTrayMinimise = 1;
    CMainFrame frame;
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kTrayProbeTimer), 60000) << "asked once a minute";
    const auto adds = [] { return g_tray.calls.count(QStringLiteral("add 1")); };
    for (int second = 0; second < 5; ++second)
        frame.OnTrayTimer();
    EXPECT_EQ(adds(), 1) << "one try, not one a second";
    EXPECT_FALSE(frame.IsTrayIconShown());
    frame.OnTrayProbeTimer();
    frame.OnTrayTimer();
    EXPECT_EQ(adds(), 1) << "the desktop still has no tray";
    g_tray.available = true;
    frame.OnTrayTimer();
    EXPECT_EQ(adds(), 1) << "not before the desktop was asked";
    frame.OnTrayProbeTimer();
    frame.OnTrayTimer();
    EXPECT_EQ(adds(), 2);
    EXPECT_TRUE(frame.IsTrayIconShown());
    EXPECT_FALSE(g_tray.icon.isNull());
    frame.OnClose();
    EXPECT_EQ(frame.TimerInterval(CMainFrame::kTrayProbeTimer), 0) << "closing stops the timers";
}

TEST_F(MainFrameTest, TrayIconFollowsTheSettings)
{
    GetPreferences()->m_nCloseMode = 1;
    CMainFrame frame;
    frame.OnTrayTimer();
    EXPECT_FALSE(frame.IsTrayIconShown());
    GetPreferences()->m_nCloseMode = 2;
    frame.OnTrayTimer();
    EXPECT_TRUE(frame.IsTrayIconShown());
    EXPECT_TRUE(g_tray.calls.contains(QStringLiteral("add 1")));
    EXPECT_TRUE(g_tray.calls.contains(QStringLiteral("tip 1 ToviFaxQuillane版本 3.7.0.0130"))) << g_tray.calls.join('|').toStdString();
    // The steady icon is icon 110, 16 x 16, not a picture of the new-fax flashing.
    const QPixmap steady = LoadSkinBitmap(110);
    ASSERT_EQ(steady.size(), QSize(16, 16));
    ASSERT_FALSE(g_tray.icon.isNull());
    EXPECT_EQ(g_tray.icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              steady.toImage().convertToFormat(QImage::Format_ARGB32));
    GetPreferences()->m_nCloseMode = 1;
    frame.OnTrayTimer();
    EXPECT_FALSE(frame.IsTrayIconShown());
    EXPECT_EQ(g_tray.calls.last(), QStringLiteral("remove 1"));

    // A double click on the icon hides the shown window and shows the hidden one.
    GetPreferences()->m_nCloseMode = 2;
    frame.show();
    frame.OnTrayTimer();
    ASSERT_NE(g_tray.activate, nullptr);
    (*g_tray.activate)(1, QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(frame.IsHiddenToTray());
    (*g_tray.activate)(1, QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(frame.IsHiddenToTray());
    frame.OnClose();
}

TEST_F(MainFrameTest, TheIconsMenuRestoresTheHiddenWindow)
{
    GetPreferences()->m_nCloseMode = 2;
    CMainFrame frame;
    frame.show();
    frame.OnTrayTimer();
    ASSERT_TRUE(frame.IsTrayIconShown());
    frame.HideToTray();
    QStringList items;
    QString defaultItem;
    QTimer::singleShot(0, [&items, &defaultItem] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            items.append(action->isSeparator() ? QStringLiteral("-") : action->objectName() + QLatin1Char(':') + action->text());
        QAction* restore = menu->defaultAction();
        if (!restore) {
            menu->close();
            return;
        }
        defaultItem = restore->objectName();
        menu->setActiveAction(restore);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    ASSERT_NE(g_tray.activate, nullptr);
    (*g_tray.activate)(1, QSystemTrayIcon::Context);
    EXPECT_EQ(items, QStringList({QStringLiteral("32860:恢复窗口(&O)"), QStringLiteral("-"),
                                  QStringLiteral("32801:全部发送/接收(&A)"), QStringLiteral("-"),
                                  QStringLiteral("32861:退出(&X)")}));
    EXPECT_EQ(defaultItem, QStringLiteral("32860"));
    EXPECT_FALSE(frame.IsHiddenToTray()) << "恢复窗口 restores the window";
    EXPECT_TRUE(frame.isVisible());
    frame.OnClose();
}

TEST_F(MainFrameTest, LibraryMessagesReachTheirHandlers)
{
    QTemporaryDir dir;
    const QString advert = dir.filePath(QStringLiteral("ad.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(advert));
    int audit = 0, userInfo = 0, password = 0, registration = 0, reloads = 0;
    // The window that asked goes on with each reply.
    constexpr WndHandle kAsker = 77;
    const auto count = [kAsker](int& counter) {
        return [&counter, kAsker](const Packet*, WndHandle asker) { counter += asker == kAsker ? 1 : 100; };
    };
    MainFrameServices& services = GetMainFrameServices();
    services.forwardAuditCheckReply = count(audit);
    services.forwardUserInfoReply = count(userInfo);
    services.forwardPasswordReply = count(password);
    services.forwardRegisterReply = count(registration);
    services.reloadPreview = [&reloads] { return ++reloads == 1; };
    GetPreferences()->m_nCloseMode = 2;

    CMainFrame frame;
    frame.show();
    const WndHandle wnd = frame.Handle();
    ASSERT_NE(wnd, 0u);

    // 0x868: the sound, the pop-up; hidden to the tray the icon flashes once.
    const QString text = QStringLiteral("收到新传真: 01088886666");
    EXPECT_EQ(SendMessage(wnd, WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&text)), 0);
    EXPECT_EQ(SendMessage(wnd, WM_LW_STATUSTEXT, 0), 0) << "a null text is ignored";
    EXPECT_EQ(g_soundsPlayed, 1);
    EXPECT_EQ(g_alerts, QStringList{text});
    EXPECT_FALSE(frame.IsTrayFlashing());
    frame.OnTrayTimer();
    frame.HideToTray();
    SendMessage(wnd, WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&text));
    EXPECT_TRUE(frame.IsTrayFlashing());
    PostMessage(wnd, CMainFrame::WM_RESTORE_MAINWND);
    QTest::qWait(20);
    EXPECT_FALSE(frame.IsHiddenToTray());
    EXPECT_FALSE(frame.IsTrayFlashing()) << "restoring stops the flashing";

    // 0x86A: the first file of a place is shown at once, a second waits for the rotation.
    EXPECT_FALSE(frame.GetFlashFrame()->IsMovieLoaded());
    SendMessage(wnd, WM_LW_ADVFILE, reinterpret_cast<WParam>(&advert), 0);
    EXPECT_TRUE(frame.GetFlashFrame()->IsMovieLoaded());
    SendMessage(wnd, WM_LW_ADVFILE, reinterpret_cast<WParam>(&advert), 1);
    EXPECT_TRUE(frame.GetBannerDlg()->IsMovieLoaded());
    SendMessage(wnd, WM_LW_ADVFILE, 0, 0);

    // 0x86B, 0x86D, 0x86E, 0x870 go to the dialogs that asked; null packets go nowhere.
    const int dummy = 0;
    for (unsigned int msg : {WM_LW_AUDITERROR, WM_LW_USERINFOREPLY, WM_LW_PASSWORDREPLY, WM_LW_REGISTERREPLY}) {
        EXPECT_EQ(SendMessage(wnd, msg, reinterpret_cast<WParam>(&dummy), LParam(kAsker)), 0);
        SendMessage(wnd, msg, 0, LParam(kAsker));
    }
    EXPECT_EQ(audit, 1);
    EXPECT_EQ(userInfo, 1);
    EXPECT_EQ(password, 1);
    EXPECT_EQ(registration, 1);
    // 0x879: a request no window waited for was lost: what it means is said once the library's
    // step is over; one the library asks again is not told.
    m_boxes.clear();
    EXPECT_EQ(SendMessage(wnd, WM_LW_REQUESTLOST, 156, CWaitingReplies::REQUEST_UNANSWERED), 0);
    EXPECT_EQ(SendMessage(wnd, WM_LW_REQUESTLOST, 171, CWaitingReplies::REQUEST_UNANSWERED), 0);
    EXPECT_TRUE(m_boxes.isEmpty());
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(40630)});
    m_boxes.clear();
    // 0x874: the server refused the user's log-on at a reconnection: the name shows the user
    // offline, and the log-on is offered once the library's step is over.
    int offered = 0;
    services.offerLogOn = [&offered](QWidget*, int result) { offered = result; };
    EXPECT_EQ(SendMessage(wnd, WM_LW_LOGONREFUSED, 3), 0);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(frame.StatusPaneText(0), FillUiText(LoadUiString(40625), {FillUiText(LoadUiString(1700), {CServer::GetUserInfo().SUserName})}));
    ASSERT_TRUE(PumpUntil([&offered] { return offered == 3; }));
    services.offerLogOn = nullptr;
    // 0x873: what the server did is kept, the database refused it: said with the database's reason
    // once the library's step is over.
    EXPECT_EQ(SendMessage(wnd, WM_LW_CHANGESKEPT), 0);
    EXPECT_TRUE(m_boxes.isEmpty());
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{FillUiText(LoadUiString(40510), {DatabaseRefusalReason()})});
    m_boxes.clear();

    // 0x86F: the channel pane.
    ChStatus_s status;
    status.ChID = 2;
    status.ChNumber = QStringLiteral("8002");
    status.ChStatus = QStringLiteral("接收中");
    SendMessage(wnd, WM_LW_CHSTATUS, reinterpret_cast<WParam>(&status));
    EXPECT_EQ(frame.StatusPaneText(5), QStringLiteral("[2(8002)]-接收中"));

    // 0x85F: a live preview's token gets 0x860, a stale one nothing, 0 reloads the main preview.
    QObject preview;
    int refreshed = 0;
    const WndHandle previewWnd = RegisterMsgTarget(&preview, [&refreshed](unsigned int msg, WParam, LParam) {
        refreshed += msg == CMainFrame::WM_FAXIMAGE_REFRESH;
        return LResult(0);
    });
    SendMessage(wnd, CMainFrame::WM_FAXIMAGE_SAVED, previewWnd);
    EXPECT_EQ(refreshed, 1);
    UnregisterMsgTarget(previewWnd);
    SendMessage(wnd, CMainFrame::WM_FAXIMAGE_SAVED, previewWnd);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(reloads, 0);
    SendMessage(wnd, CMainFrame::WM_FAXIMAGE_SAVED, 0);
    EXPECT_TRUE(m_boxes.isEmpty());
    SendMessage(wnd, CMainFrame::WM_FAXIMAGE_SAVED, 0);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(m_boxes, QStringList{LoadUiString(1747)}) << "a fax that cannot be shown again is reported";
    frame.OnClose();
}

// What the server did is kept while the database refuses it (0x873): the box, shown once the
// library's step is over, names the refusal that kept it (the full disk), whatever the steps
// before the box meet.
TEST_F(MainFrameTest, KeptChangesAreToldWithTheRefusalThatKeptThem)
{
    FullDisk disk(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("demo")));
    {
        CMainFrame frame;
        Record_s fax = OutgoingFax(19, "13");
        ASSERT_TRUE(disk.Fill());
        EXPECT_LE(CDBFaxRec::AddFaxRec(fax), 0);
        ASSERT_TRUE(CClientDBManager::LastErrorIsNoSpace()) << CClientDBManager::LastErrorText().toStdString();
        const QString reason = DatabaseRefusalReason();
        EXPECT_EQ(SendMessage(frame.Handle(), WM_LW_CHANGESKEPT), 0);
        // A later step, before the box, is refused for a reason of its own.
        EXPECT_FALSE(CClientDBManager::Guard(
            "test", false, [] { return CClientDBManager::Execute("INSERT INTO NoSuchTable VALUES(1);"); }));
        ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
        EXPECT_EQ(m_boxes, QStringList{FillUiText(LoadUiString(40510), {reason})});
    }
    disk.Free();
    CClientDBManager::Disconnect();
}

TEST_F(MainFrameTest, ExitOfTheFileMenuAndOfTheTrayMenuCloseWithoutAsking)
{
    // Asking would show the close-mode dialog; exit commands close the window at once.
    GetPreferences()->m_nCloseMode = 0;
    for (int id : {57665, 32861}) {
        CMainFrame frame;
        frame.show();
        if (id == 57665) {
            ASSERT_NE(frame.FindCommand(id), nullptr);
            EXPECT_TRUE(frame.FindCommand(id)->isEnabled()) << "退出(&X) of the File menu";
        }
        EXPECT_TRUE(frame.IsCommandEnabled(id)) << id;
        frame.OnCommand(id);
        EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); })) << id;
        EXPECT_EQ(frame.TimerInterval(CMainFrame::kTrayTimer), 0) << id;
        EXPECT_EQ(GetPreferences()->m_nCloseMode, 0) << id;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << id;
    }
}

namespace {

// Holds back the ticks of the timers that wait for a burst of lost faxes to go quiet, while it
// lives: the test says when the burst is over, not the machine's speed.
class BurstHeldOpen : public QObject {
public:
    BurstHeldOpen() { qApp->installEventFilter(this); }
    ~BurstHeldOpen() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* timer = qobject_cast<QTimer*>(watched);
        return event->type() == QEvent::Timer && timer && timer->interval() == CFaxesNotKept::GATHER_MS;
    }
};

} // namespace

// Faxes the server counts as delivered that the client could not keep: the faxes of one round in
// one box once the library's message is handled, each by sender and time with what became of it,
// and the way to fetch them again; a later round is told again.
TEST_F(MainFrameTest, FaxesNotKeptAreToldEachRoundBySenderAndTimeWithTheWayBack)
{
    CMainFrame frame;
    const WndHandle wnd = frame.Handle();
    Record_s listed;
    listed.SendNum = QStringLiteral("5550123");
    listed.SendTime = QStringLiteral("2026-03-04 09:15:00");
    listed.Title = QStringLiteral("Invoice");
    COPFaxFile::LostFile lost{};
    lost.folder = QStringLiteral("/data/Fax/Receive");
    lost.reason = QStringLiteral("No space left on device");
    Record_s refused;
    refused.SendTime = QStringLiteral("2026-03-04 09:20:00");
    refused.Title = QStringLiteral("Order");
    {
        const BurstHeldOpen burst;
        SendMessage(wnd, WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&listed), reinterpret_cast<LParam>(&lost));
        EXPECT_TRUE(m_boxes.isEmpty()) << "not inside the library's message";
        // The server hands waiting faxes over one message after another: one burst, one box.
        PumpFor(100);
        EXPECT_TRUE(m_boxes.isEmpty()) << "not before the burst has gone quiet";
        SendMessage(wnd, WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&refused), 0);
        SendMessage(wnd, WM_LW_FAXNOTKEPT, 0, 0);   // nothing to tell
    }
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    const QString expected = QStringLiteral(
        "服务器已经送达的以下传真没有保存在本机：\n"
        "5550123 于 2026-03-04 09:15:00 发来的“Invoice”：页面未能保存到“/data/Fax/Receive”：No space left on "
        "device。列表中标为“页面未保存”。\n"
        "号码未知的发送方 于 2026-03-04 09:20:00 发来的“Order”：本地数据库未能保存这份传真：%1。列表中没有这份传真。\n"
        "请释放磁盘空间，然后用“工具”中的“取回历史记录”取回这些传真所在日期的传真。");
    EXPECT_EQ(m_boxes, QStringList{expected.arg(DatabaseRefusalReason())});

    SendMessage(wnd, WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&listed), reinterpret_cast<LParam>(&lost));
    ASSERT_TRUE(PumpUntil([this] { return m_boxes.size() == 2; }));
    EXPECT_TRUE(m_boxes[1].contains(QStringLiteral("5550123 于 2026-03-04 09:15:00"))) << m_boxes[1].toStdString();
    PumpFor(50);
    EXPECT_EQ(m_boxes.size(), 2);
}

// What else the server sent that the database refused in a round (the log-on's synchronisation:
// seals, templates, settings, ...) is told in the same box as the faxes not kept, each once, with
// the database's reason and what becomes of it.
TEST_F(MainFrameTest, ListsAndSettingsNotStoredAreToldOnceWithTheFaxesNotKept)
{
    CMainFrame frame;
    const WndHandle wnd = frame.Handle();
    Record_s refused;
    refused.SendNum = QStringLiteral("5550123");
    refused.SendTime = QStringLiteral("2026-03-04 09:20:00");
    refused.Title = QStringLiteral("Order");
    SendMessage(wnd, WM_LW_NOTSTORED, 40570, NOTSTORED_ASKED);   // seals
    SendMessage(wnd, WM_LW_NOTSTORED, 1634, NOTSTORED_ASKED);    // templates
    SendMessage(wnd, WM_LW_NOTSTORED, 40570, NOTSTORED_ASKED);   // seals again: told once
    SendMessage(wnd, WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&refused), 0);
    SendMessage(wnd, WM_LW_NOTSTORED, 40573, NOTSTORED_ASKED);   // the global settings
    SendMessage(wnd, WM_LW_NOTSTORED, 40580, NOTSTORED_PUSHED);  // approval entries
    SendMessage(wnd, WM_LW_NOTSTORED, 1841, NOTSTORED_DELETION); // public contacts no longer permitted
    EXPECT_TRUE(m_boxes.isEmpty()) << "not inside the library's message";
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    const QString expected = QStringLiteral(
        "服务器已经送达的以下传真没有保存在本机：\n"
        "5550123 于 2026-03-04 09:20:00 发来的“Order”：本地数据库未能保存这份传真：%1。列表中没有这份传真。\n"
        "请释放磁盘空间，然后用“工具”中的“取回历史记录”取回这些传真所在日期的传真。\n\n"
        "服务器发来的以下内容未能保存到本地数据库：\n"
        "图章：%1。下次登录时服务器会再次发来。\n"
        "页眉页脚：%1。下次登录时服务器会再次发来。\n"
        "全局设置：%1。下次登录时服务器会再次发来。\n"
        "签审记录：%1。\n"
        "您已无权查看的公共联系人未能从本机删除：%1。下次登录时会再次删除。");
    EXPECT_EQ(m_boxes, QStringList{expected.arg(DatabaseRefusalReason())});

    // Alone, and in a later round, they are told again by themselves.
    SendMessage(wnd, WM_LW_NOTSTORED, 40574, NOTSTORED_ASKED);
    ASSERT_TRUE(PumpUntil([this] { return m_boxes.size() == 2; }));
    EXPECT_EQ(m_boxes[1], QStringLiteral("服务器发来的以下内容未能保存到本地数据库：\n传真页数配额：%1。下次登录时服务器会再次发来。")
                              .arg(DatabaseRefusalReason()));
    PumpFor(50);
    EXPECT_EQ(m_boxes.size(), 2);
}

// 退出 while files the server sent are unclaimed (received or being received, or lost on the way
// to the disk, their records not come): the user learns that faxes did not all arrive and how to
// have them again, without a number the client cannot know.
TEST_F(MainFrameTest, AnExitWhileFaxesArriveSaysSoAndHowToHaveThemAgain)
{
    GetPreferences()->m_nCloseMode = 0;
    struct Case {
        int files;
        int lost;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{0, 1}}) {
        SCOPED_TRACE(std::to_string(c.files) + " files, " + std::to_string(c.lost) + " lost");
        m_boxes.clear();
        for (int i = 0; i < c.files; ++i)
            COPFaxFile::m_arrFaxFile.push_back(new CPartFile);
        for (int i = 0; i < c.lost; ++i)
            COPFaxFile::m_arrLostFiles.push_back(COPFaxFile::LostFile{});
        CMainFrame frame;
        frame.show();
        frame.OnCommand(57665);
        EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); }));
        COPFaxFile::FreeFaxFile();
        if (c.files + c.lost == 0) {
            EXPECT_TRUE(m_boxes.isEmpty());
            continue;
        }
        EXPECT_EQ(m_boxes, QStringList{QStringLiteral(
                               "退出时服务器正在发来的传真没有全部收到，没有收到的传真没有保存在本机，服务器已将它们计为送达。下次登录后，请用“工具”中的“取回历史记录”取回今天的传真。")});
    }
}

// 退出 while a fax arrives from the server: receiving stops before anything is told, so what the
// server sends meanwhile is neither received nor filed under the box, and the box still tells the
// truth once answered: faxes did not all arrive. A fax received whole before is not among them,
// and an exit with nothing arriving says nothing; nor does one while a seal picture arrives in the
// answer to the seal list, which is no fax.
TEST_F(MainFrameTest, AnExitWhileAFaxArrivesStopsReceivingBeforeItTellsWhatDidNotArrive)
{
    using Bytes = TestFaxServer::Bytes;
    GetPreferences()->m_nCloseMode = 0;
    const auto content = [](size_t size, uint8_t seed) {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(seed + i * 31 + i / 7);
        return bytes;
    };
    const auto arrived = [](const Bytes& hash, uint32_t faxId) {
        Bytes body = hash;
        TestTagRecord().Int(2, faxId).Int(3, 60).Text(4, "01").Text(6, "Invoice").Text(24, "06")
            .Text(17, "2026-03-01 09:15:00").AppendTo(body);
        return body;
    };
    // A fax whole: its header, its one part, its record.
    const auto sendWhole = [&](TestFaxServer& server, uint32_t faxId) {
        const Bytes bytes = content(3000, uint8_t(faxId));
        const Bytes hash = TestFaxFiles::Md5(bytes);
        server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(bytes.size()), "tif"));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, true, 0, bytes));
        server.SendFrame(142, arrived(hash, faxId));
    };
    const auto received = [] {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, 4);
        return records.size();
    };
    enum Arriving { NOTHING, A_FAX, A_SEAL_PICTURE };
    for (const Arriving arriving : {NOTHING, A_FAX, A_SEAL_PICTURE}) {
        SCOPED_TRACE(arriving == A_FAX ? "a fax arriving" : arriving == A_SEAL_PICTURE ? "a seal picture arriving" : "nothing arriving");
        m_boxes.clear();
        TestFaxServer server;
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("demo")));
        const size_t before = received();
        CreateConnect(u"127.0.0.1", server.Port());
        ASSERT_TRUE(PumpUntil([&server] { return IsConnected() == 1 && server.IsClientConnected(); }));
        // Each round its own faxes: a fax the client holds already would take its own row again.
        const uint32_t first = 301 + 100 * uint32_t(arriving);
        sendWhole(server, first);
        ASSERT_TRUE(PumpUntil([&] { return received() == before + 1; }));
        // The next fax: its header and the first of its two parts; the rest, its record and a third
        // fax wait for the moment the box is shown.
        const Bytes second = content(4000, 2);
        const Bytes hash = TestFaxFiles::Md5(second);
        if (arriving == A_SEAL_PICTURE)
            COPBadge::SendBadge();
        if (arriving != NOTHING) {
            server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(second.size()), arriving == A_FAX ? "tif" : "ksb"));
            server.SendFrame(132, TestFaxFiles::PartBody(hash, false, 0, Bytes(second.begin(), second.begin() + 2048)));
            ASSERT_TRUE(PumpUntil([] {
                std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
                return !COPFaxFile::m_arrFaxFile.empty();
            }));
        }
        bool connectedUnderTheBox = false;
        MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_boxes.append(text);
            connectedUnderTheBox = IsConnected() == 1;
            server.SendFrame(132, TestFaxFiles::PartBody(hash, true, 2048, Bytes(second.begin() + 2048, second.end())));
            server.SendFrame(142, arrived(hash, first + 1));
            sendWhole(server, first + 2);
            // The box's wait: whatever reaches the client now would be received and filed.
            PumpUntil([&server] { return !server.IsClientConnected(); });
            return IDOK;
        });
        {
            CMainFrame frame;
            frame.show();
            frame.OnCommand(57665);
            EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); }));
        }
        EXPECT_FALSE(connectedUnderTheBox);
        EXPECT_EQ(received(), before + 1) << "nothing is received after 退出";
        if (arriving == A_FAX)
            EXPECT_EQ(m_boxes, QStringList{LoadUiString(40506)});
        else
            EXPECT_TRUE(m_boxes.isEmpty());
        CloseConnect();
        COPFaxFile::FreeFaxFile();
        CClientDBManager::Disconnect();
    }
}

// 退出 while the database still refuses what the server did: after one last try, the user is
// told once what ends with the program, fax by fax, with the database's reason.
TEST_F(MainFrameTest, AnExitWhileTheDatabaseRefusesNamesWhatIsNotStored)
{
    GetPreferences()->m_nCloseMode = 0;
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("demo")));
    // Named by all its numbers, those of its copies too.
    Record_s fax = OutgoingFax(9, "01");
    fax.TargetNum = QStringLiteral("01011110006");
    fax.CCNum = QStringLiteral("01011110007");
    ASSERT_GT(CDBFaxRec::AddFaxRec(fax), 0);
    ASSERT_TRUE(CClientDBManager::Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON TCFaxRecord BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const FaxRecChange sent = FaxRecChange().Set(&Record_s::FolderID, 19).Set(&Record_s::Status, QStringLiteral("13"));
    EXPECT_EQ(CKeptWrites::ChangeFaxRec(fax.RecID, sent), CDBFaxRec::CHANGE_KEPT);
    {
        CMainFrame frame;
        frame.show();
        frame.OnCommand(57665);
        EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); }));
    }
    const QString expected = QStringLiteral(
        "退出时本地数据库仍无法写入（%1），服务器已处理的以下更改没有保存：\n"
        "“Quote”，发往 01011110006、01011110007\n"
        "已上传的传真不会再次上传；下次登录后，列表中可能仍显示这些传真原来的状态。");
    EXPECT_EQ(m_boxes, QStringList{expected.arg(DatabaseRefusalReason())});

    // With the database taking it at the last try, nothing is said.
    m_boxes.clear();
    EXPECT_EQ(CKeptWrites::ChangeFaxRec(fax.RecID, sent), CDBFaxRec::CHANGE_KEPT);
    ASSERT_TRUE(CClientDBManager::Execute("DROP TRIGGER refuse;"));
    {
        CMainFrame frame;
        frame.show();
        frame.OnCommand(57665);
        EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); }));
    }
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    CKeptWrites::ShutDown();
    CClientDBManager::Disconnect();
}

// 退出 while faxes the client could not keep still wait for the burst's quiet time: they are told
// before the window goes, over it, also when 退出 came from the icon's menu of a window hidden to
// the tray.
TEST_F(MainFrameTest, FaxesNotKeptStillGatheringAtTheExitAreToldOverTheWindow)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        QStringList boxes;
        QList<bool> overShownWindow;
        MsgBox::setHandler([&](MsgBox::Owner owner, const QString& text, const QString&, unsigned int) {
            const QWidget* window = WndWidget(owner);
            boxes << text;
            overShownWindow << (window && window->isVisible() && !window->isMinimized());
            return IDOK;
        });
        CMainFrame frame;
        frame.show();
        if (hidden) {
            frame.HideToTray();
            ASSERT_FALSE(frame.isVisible());
        }
        Record_s refused;
        refused.SendNum = QStringLiteral("5550123");
        refused.SendTime = QStringLiteral("2026-03-04 09:20:00");
        refused.Title = QStringLiteral("Order");
        SendMessage(frame.Handle(), WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&refused), 0);
        frame.OnCommand(hidden ? 32861 : 57665);
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);   // the close the command posted
        EXPECT_FALSE(frame.isVisible());
        ASSERT_EQ(boxes.size(), 1) << "told at the exit, not after it";
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("5550123 于 2026-03-04 09:20:00 发来的“Order”"))) << boxes[0].toStdString();
        EXPECT_EQ(overShownWindow, QList<bool>{true});
    }
}

// Word that changes were kept, still queued when the end begins, is not told after it: the end
// names what is kept, and nothing retries it any more.
TEST_F(MainFrameTest, ChangesKeptWordQueuedBeforeTheEndIsNotToldAfterIt)
{
    CMainFrame frame;
    frame.show();
    SendMessage(frame.Handle(), WM_LW_CHANGESKEPT, 0, 0);
    frame.close();
    QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('|')).toStdString();
}

// The user's preferences row is stored as the session ends; a refusal is told with its reason, and
// the row stays as stored before.
TEST_F(MainFrameTest, APreferencesRowTheDatabaseRefusesAtTheExitIsTold)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("demo")));
    ASSERT_TRUE(CClientDBManager::Execute(
        "CREATE TRIGGER refusePreferences BEFORE UPDATE ON TCUsrCfg BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const UsrCfg_s before = CServer::m_UsrPref;
    CServer::m_UsrPref.nIntervalMin = before.nIntervalMin + 15;
    {
        CMainFrame frame;
        frame.show();
        frame.OnCommand(57665);
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
        EXPECT_FALSE(frame.isVisible());
    }
    const QString expected = QStringLiteral(
        "退出时您的选项（自动接收发传真的间隔、直接打印和默认打印机）未能保存到本地数据库：%1。下次登录时仍使用上次保存的这些选项。");
    EXPECT_EQ(m_boxes, QStringList{expected.arg(DatabaseRefusalReason())});
    // A refusal of the statement itself (the trigger's constraint): told by the engine's code.
    EXPECT_EQ(DatabaseRefusalReason(), QStringLiteral("数据库出错（代码 19）")) << DatabaseRefusalReason().toStdString();
    UsrCfg_s stored;
    ASSERT_TRUE(CDBUsrCfg::GetGlobalCfg(stored));
    EXPECT_EQ(stored.nIntervalMin, before.nIntervalMin);
    CServer::m_UsrPref = before;
    ASSERT_TRUE(CClientDBManager::Execute("DROP TRIGGER refusePreferences;"));
    CClientDBManager::Disconnect();
}

TEST_F(MainFrameTest, ALaterStartBringsTheWindowToTheTopUnlessHiddenToTheTray)
{
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&frame] { return frame.isMinimized(); }));
    ASSERT_FALSE(frame.IsHiddenToTray()) << "minimising hides to the tray only by the settings";
    frame.BringToTop();
    EXPECT_TRUE(PumpUntil([&frame] { return !frame.isMinimized(); }));
    EXPECT_TRUE(frame.isVisible());

    frame.HideToTray();
    frame.BringToTop();
    QApplication::processEvents();
    EXPECT_TRUE(frame.IsHiddenToTray());
    EXPECT_FALSE(frame.isVisible()) << "hidden to the tray it stays hidden";
    frame.OnClose();
}

TEST_F(MainFrameTest, OnlineUpdateReportsOrAsksAndLeavesTheUpdateForTheExit)
{
    // The update web server is the [Update] ServerUrl setting, pointed at a server on this machine.
    auto serveList = [](const TestHttpServer& server) {
        QFile preferences(QDir(AppDirs::dataDir()).filePath(QStringLiteral("Preferences.ini")));
        if (!preferences.open(QIODevice::WriteOnly))
            return false;
        return preferences.write("[Update]\nServerUrl=" + server.Url("/").toUtf8() + "\n") > 0;
    };
    const QByteArray upToDate = "<UpdateList><Item><OriginalName>ToviFaxC</OriginalName><NewName>ToviFaxC.z</NewName>"
                                "</Item></UpdateList>";
    const QByteArray newer = "<UpdateList><Item><OriginalName>NotInstalled.so</OriginalName><NewName>n.z</NewName>"
                             "<HashValue>0123456789abcdef0123456789abcdef01234567</HashValue></Item></UpdateList>";
    struct Row {
        int status;
        QByteArray list;
        int answer;
        unsigned int message;
        unsigned int caption;
        bool pending;
        bool closes;
    };
    const Row rows[] = {
        {404, "gone", IDYES, 1966, 1647, false, false},
        {200, upToDate, IDYES, 1967, 1647, false, false},
        {200, newer, IDCANCEL, 1968, 1648, false, false},
        {200, newer, IDNO, 1968, 1648, true, false},
        {200, newer, IDYES, 1968, 1648, true, true},
    };
    for (const Row& row : rows) {
        TestHttpServer server(row.status, row.list);
        ASSERT_TRUE(serveList(server));
        QStringList boxes;
        MsgBox::setHandler([&boxes, &row](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
            boxes.append(text + QLatin1Char('|') + caption + QLatin1Char('|') + QString::number(flags, 16));
            return row.answer;
        });
        g_bUpdatePending = false;
        CMainFrame frame;
        frame.show();
        frame.OnCommand(32858);
        const unsigned int flags = row.message == 1968 ? 0x23 : 0x30;
        EXPECT_EQ(boxes, QStringList{LoadUiString(row.message) + QLatin1Char('|') + LoadUiString(row.caption)
                                     + QLatin1Char('|') + QString::number(flags, 16)})
            << row.message;
        EXPECT_EQ(g_bUpdatePending, row.pending) << row.message << " " << row.answer;
        if (row.closes)
            EXPECT_TRUE(PumpUntil([&frame] { return !frame.isVisible(); })) << "Yes closes the client at once";
        else
            EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(server.Paths().value(0), QByteArray("/ToviFax/Download/Update/update.xml")) << row.message;
        frame.OnClose();
    }
    QFile::remove(QDir(AppDirs::dataDir()).filePath(QStringLiteral("Preferences.ini")));
    g_bUpdatePending = false;
}

// Without the download module the update check names the part of the installation that is
// missing, in the user's language, instead of blaming the server.
TEST_F(MainFrameTest, OnlineUpdateWithoutTheDownloadModuleNamesTheMissingPart)
{
    QTemporaryDir nowhere;
    CUpdateList::SetDownloadModule({nowhere.filePath(QStringLiteral("tovifax_webget.so"))});
    QStringList boxes;
    MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString& caption, unsigned int flags) {
        boxes.append(text + QLatin1Char('|') + caption + QLatin1Char('|') + QString::number(flags, 16));
        return IDOK;
    });
    g_bUpdatePending = false;
    CMainFrame frame;
    frame.show();
    frame.OnCommand(32858);
    CUpdateList::SetDownloadModule({});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("程序安装不完整：缺少下载模块（tovifax_webget.so）。请重新安装本程序。|提示|30")});
    EXPECT_FALSE(g_bUpdatePending);
    frame.OnClose();
}

TEST_F(MainFrameTest, HandedOverCommandLines)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tif"));
    const QString b = dir.filePath(QStringLiteral("b.tif"));
    const QString blank = dir.filePath(QStringLiteral("测试 文件 一.pdf"));
    const QString gone = dir.filePath(QStringLiteral("gone.pdf"));
    for (const QString& path : {a, b, blank}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList composed;
    QStringList opened;
    QString number;
    QString subject;
    // The new fax takes what the hand-over brought, or (no compose window can be made) nothing.
    GetMainFrameServices().commands.insert(32788, [&](QWidget*) {
        opened = g_arrCmdFiles;
        number = g_strCmdNumber;
        subject = g_strCmdSubject;
    });
    CMainFrame frame;
    g_arrCmdFiles.clear();
    frame.OnCopyData(QStringLiteral("/F:%1 /S:月度 报告 /N:01088886666").arg(a));
    EXPECT_EQ(opened, QStringList{a}) << "no compose window open: a new one takes the files";
    EXPECT_EQ(subject, QStringLiteral("月度 报告"));
    EXPECT_EQ(number, QStringLiteral("01088886666"));
    // The next hand-over brings its file alone: nothing of the one before is kept.
    frame.OnCopyData(QStringLiteral("/F:%1 /S:周报 /N:01066667777").arg(b));
    EXPECT_EQ(opened, QStringList{b});
    EXPECT_EQ(subject, QStringLiteral("周报"));
    EXPECT_TRUE(g_arrCmdFiles.isEmpty());
    EXPECT_TRUE(g_strCmdNumber.isEmpty());
    EXPECT_TRUE(g_strCmdSubject.isEmpty());

    struct Case {
        const char* what;
        QString cmdLine;
        QStringList opened;
        QString number;
        QString subject;
        QStringList told;
    };
    const QString missing = QStringLiteral("没有找到文件“%1”。");
    const Case cases[] = {
        {"F alone is a fax without number and subject", QStringLiteral("/F:%1").arg(a), {a}, {}, {}, {}},
        {"F with a number only", QStringLiteral("-f:\"%1\" /N:123").arg(blank), {blank}, QStringLiteral("123"), {}, {}},
        {"F alone naming nothing", QStringLiteral("/F:%1").arg(gone), {}, {}, {}, {missing.arg(gone)}},
        {"F naming a folder", QStringLiteral("/F:%1").arg(dir.path()), {}, {}, {}, {missing.arg(dir.path())}},
        {"the usage asked for takes nothing", QStringLiteral("/F:%1 /S:x /N:1 /?").arg(a), {}, {}, {}, {LoadUiString(2159)}},
        {"subject and number without a file", QStringLiteral("/S:x /N:1"), {}, {}, {}, {}},
        {"a quoted name with blanks", QStringLiteral("\"%1\"").arg(blank), {blank}, {}, {}, {}},
        // Beside files, the compose window that takes them tells a name not there.
        {"a list with a name not there", QStringLiteral("%1 \"%2\" %3").arg(gone, blank, a), {gone, blank, a}, {}, {}, {}},
        {"names not there, told together", QStringLiteral("%1 %2/x.tif").arg(gone, dir.path()), {}, {}, {},
         {missing.arg(gone) + QLatin1Char('\n') + missing.arg(dir.path() + QStringLiteral("/x.tif"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        number = subject = QStringLiteral("-");
        m_boxes.clear();
        frame.OnCopyData(c.cmdLine);
        EXPECT_TRUE(m_boxes.isEmpty() || c.told == QStringList{LoadUiString(2159)}) << "not inside the hand-over";
        EXPECT_EQ(opened, c.opened);
        if (!c.opened.isEmpty()) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(subject, c.subject);
        }
        QApplication::sendPostedEvents();
        EXPECT_EQ(m_boxes, c.told);
        EXPECT_TRUE(g_arrCmdFiles.isEmpty());
    }

    // An open compose window takes every name of the list (and tells those that are no file).
    GetMainFrameServices().addFileToOpenCompose = [&composed](const QString& file) {
        composed.append(file);
        return true;
    };
    opened.clear();
    m_boxes.clear();
    frame.OnCopyData(QStringLiteral("%1 %2 %3").arg(a, gone, b));
    EXPECT_EQ(composed, (QStringList{a, gone, b}));
    EXPECT_TRUE(opened.isEmpty());
    QApplication::sendPostedEvents();
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(g_arrCmdFiles.isEmpty());
    frame.OnClose();
}

} // namespace

namespace {

TEST(DlgAboutTest, ShowsTheVersionAndTheLinks)
{
    CDlgAbout about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于ToviFaxQuillane"));
    EXPECT_EQ(about.GetVersionText(), QStringLiteral("ToviFaxQuillane版本 3.7.0.0130"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("1228"))->text(), about.GetVersionText());
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("1230"))->text().contains(LoadUiString(1961).toHtmlEscaped()));
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("1229"))->text().contains(QStringLiteral("mailto:")));
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("1"))->text(), QStringLiteral("确定"));
    // The whole box shows pattern 233 repeated from its top left corner: the corners where no
    // control lies have the pattern's pixels.
    const QImage pattern = LoadSkinBitmap(233).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(pattern.size(), QSize(16, 16));
    const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 5), QPoint(2, shown.height() - 3), QPoint(shown.width() - 2, 1)})
        EXPECT_EQ(shown.pixel(at), pattern.pixel(at.x() % pattern.width(), at.y() % pattern.height())) << at.x() << "," << at.y();
    // The program's emblem stands beside the texts.
    const auto* logo = about.findChild<QLabel*>(QStringLiteral("logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pixmap().size(), QSize(45, 45));
    EXPECT_LE(logo->geometry().right(), about.findChild<QLabel*>(QStringLiteral("1228"))->geometry().left());
    SaveScreen(&about, QStringLiteral("CDlgAbout"));
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
