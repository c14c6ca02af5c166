#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDBUsrCfg.h"
#include "CKeptWrites.h"
#include "DatabaseCloseWatch.h"
#include "FullDisk.h"
#include "TestFileLocks.h"
#include "CDlgAlert.h"
#include "CLinkwork.h"
#include "WidgetWnd.h"
#include "CDlgLogIn.h"
#include "CDlgSelFolder.h"
#include "CFaxTree.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CDlgOptionManager.h"
#include "CFaxNewBar.h"
#include "CFaxNewFrame.h"
#include "CToolBarList.h"
#include "CMainFrame.h"
#include "FaxPages.h"
#include "MainWindowPanes.h"
#include "StoredCipher.h"
#include "TreeItemData.h"
#include "CToviFaxCDoc.h"
#include "CTrayIcon.h"
#include "UiString.h"
#include "SaveScreen.h"
#include "CServer.h"
#include "CPreferences.h"
#include "CToviFaxCApp.h"
#include "CommonDigest.h"
#include "CpuFeatures.h"
#include "ProgramStart.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "TestFaxFiles.h"
#include "TestFaxServer.h"
#include "TestModal.h"
#include "TestPump.h"
#include "TestProgramRun.h"
#include "TestTagRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <thread>

#include <csignal>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Runs action on the log-on dialog as soon as the start-up shows it.
void WhenLogOnShows(const std::function<void(CDlgLogIn*)>& action)
{
    OnNextModal<CDlgLogIn>(action);
}

void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Home() + QStringLiteral("/config"));
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_boxes.append(text);
            return IDOK;
        });
    }
    void TearDown() override { MsgBox::setHandler(nullptr); }

    static QString Home() { return qEnvironmentVariable("TOVIFAX_HOME"); }
    // The server answers a log-on with the user "demo" (id 5), or with a success that names no
    // user, and the client's settings point at it.
    static void ServeLogOn(TestFaxServer& server, bool withUser = true)
    {
        server.SetFrameHook([withUser](TestFaxServer& s, const TestFaxServer::Frame& frame) {
            if (frame.opcode != 129)
                return;
            TestFaxServer::Bytes body;
            TestFaxServer::PutUInt32(body, 0x03070000);
            body.push_back(0);
            if (!withUser) {
                s.SendFrame(130, body);
                return;
            }
            TestTagRecord()
                .Int(48, 5)
                .Text(49, "demo")
                .Text(50, MD5String(QStringLiteral("demo")).toStdString())
                .Text(51, "Demo")
                .Text(54, "01088888888")
                .AppendTo(body);
            TestFaxServer::PutUInt32(body, 0x03070000);
            s.SendFrame(130, body);
        });
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\nTCPPort=%1\n").arg(server.Port()).toUtf8());
    }
    // Logs on as demo/demo once the log-on dialog shows and the connection stands.
    static void LogOnAsDemo() { WhenLogOnShows(LogOnOnceConnected); }
    static void LogOnOnceConnected(CDlgLogIn* dialog)
    {
        QTimer* waiter = new QTimer(dialog);
        QObject::connect(waiter, &QTimer::timeout, [dialog, waiter] {
            if (!IsConnected())
                return;
            waiter->stop();
            dialog->findChild<QComboBox*>(QStringLiteral("1002"))->setEditText(QStringLiteral("demo"));
            dialog->findChild<QLineEdit*>(QStringLiteral("1003"))->setText(QStringLiteral("demo"));
            Click(dialog, IDOK);
        });
        waiter->start(20);
    }
    static QString IniPath() { return Home() + QStringLiteral("/Preferences.ini"); }
    // 退出 of the window's menu in the program's own event loop; what the loop ended with (7 when
    // it did not end within timeoutMs). The last window's close asks for the end as well: that
    // request is not left for the loops of the tests after this one.
    static int ExitInTheEventLoop(CMainFrame* frame, int timeoutMs)
    {
        QTimer::singleShot(0, [frame] { frame->OnCommand(32861); });
        QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(7); });
        const int code = QApplication::exec();
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
        return code;
    }
    // 退出 as ExitInTheEventLoop, the compose window's draft question (1943) answered 否 and every
    // other box 确定.
    static int ExitDroppingTheDraft(CMainFrame* frame)
    {
        MsgBox::setHandler([](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            return text == LoadUiString(1943) ? IDNO : IDOK;
        });
        return ExitInTheEventLoop(frame, 10000);
    }
    QStringList m_boxes;
};

// A plain copy of a fax left in the private temporary folder by a run that did not end in order.
// Minimises the main window and starts the program once more with nothing to hand over: the
// start is handed to this copy, which brings the window back.
void ExpectALaterStartRaisesTheWindow(CMainFrame* frame)
{
    GetPreferences()->m_nTrayMinimise = 0;
    frame->showMinimized();
    ASSERT_TRUE(PumpUntil([frame] { return frame->isMinimized(); }));
    bool forwarded = false;
    std::thread later([&forwarded] {
        forwarded = CSingleInstance::ForwardCommandLine(CSingleInstance::DefaultFolder(), QString())
                    == CSingleInstance::Handover::Handled;
    });
    EXPECT_TRUE(PumpUntil([frame] { return !frame->isMinimized(); }));
    later.join();
    EXPECT_TRUE(forwarded);
    EXPECT_TRUE(frame->isVisible());
}

QString LeaveDecipheredCopy(const QString& home)
{
    const QString path = home + QStringLiteral("/Temp/FaxPic/left-behind.tif");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("II*\0", 4) == 4 ? path : QString();
}

// A later start of the program, made in folder with arguments.
std::unique_ptr<QProcess> StartLater(const QString& folder, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto start = std::make_unique<QProcess>();
    start->setProcessEnvironment(env);
    start->setWorkingDirectory(folder);
    start->start(QStringLiteral(CLIENT_PROGRAM), arguments);
    return start;
}

// The start's exit code once it has ended, this process's events served meanwhile (the running
// client answers from them); -1 when it did not end or crashed.
int ExitCodeOf(QProcess& start)
{
    const bool ended = PumpUntil([&start] { return start.state() == QProcess::NotRunning; }, 20000);
    return ended && start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
}

// Whether the start waits for the running client's answer (or has ended: false). Its state is
// Running once the start is known to have begun, which a quick start may reach only after it
// already waits.
bool WaitsForTheAnswer(QProcess& start)
{
    return start.waitForStarted(10000)
           && PumpUntil([&start] { return WaitsOnLocalSocket(start.processId()) || start.state() == QProcess::NotRunning; },
                        10000)
           && start.state() == QProcess::Running;
}

// A command line handed to the running client on its socket, byte for byte as a later start
// writes it.
std::unique_ptr<QLocalSocket> HandOverOnTheSocket(const QString& cmdLine)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(CSingleInstance::SocketPath(CSingleInstance::DefaultFolder()));
    if (!socket->waitForConnected(5000))
        return socket;
    QByteArray frame(8 + 2 * cmdLine.size(), Qt::Uninitialized);
    qToLittleEndian<quint32>(0x4A, frame.data());
    qToLittleEndian<quint32>(quint32(2 * cmdLine.size()), frame.data() + 4);
    for (int i = 0; i < cmdLine.size(); ++i)
        qToLittleEndian<quint16>(cmdLine[i].unicode(), frame.data() + 8 + 2 * i);
    socket->write(frame);
    socket->flush();
    return socket;
}

// The running client's next answer byte on the socket; empty when the connection ended without.
QByteArray NextAnswer(QLocalSocket& socket)
{
    PumpUntil([&socket] { return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState; }, 20000);
    return socket.read(1);
}

// The entries of the fax list of the compose window made last.
QStringList FaxListEntries()
{
    QStringList entries;
    for (int i = 0; g_pFaxNewFrame && i < g_pFaxNewFrame->FaxNewBar()->FaxList()->GetCount(); ++i)
        entries << g_pFaxNewFrame->FaxNewBar()->FaxList()->GetItemText(i);
    return entries;
}

// Types into the compose window's pane until it holds something never kept.
bool MakeUnsaved(CFaxNewFrame* compose)
{
    for (QLineEdit* edit : compose->FaxNewBar()->findChildren<QLineEdit*>()) {
        edit->setText(QStringLiteral("报价"));
        if (!compose->FaxNewBar()->IsSaved())
            return true;
    }
    return false;
}

TEST_F(StartupTest, CancelAtLogOnEndsTheProgramAndWritesTheSettings)
{
    const QString leftBehind = LeaveDecipheredCopy(Home());
    ASSERT_FALSE(leftBehind.isEmpty());
    CToviFaxCApp app(QString{});
    bool goneAtLogOn = false;
    WhenLogOnShows([&goneAtLogOn, &leftBehind](CDlgLogIn* dialog) {
        goneAtLogOn = !QFile::exists(leftBehind);
        Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(goneAtLogOn) << "the copies of an earlier run go before the log-on";
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_FALSE(QFile::exists(IniPath())) << "settings reach the file only at exit";
    EXPECT_TRUE(QDir(Home()).exists(QStringLiteral("Data/Advertisement")));
    EXPECT_TRUE(QDir(Home()).exists(QStringLiteral("Temp/FaxPic")));
    app.ExitInstance();
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp"))) << "the private temporary folder goes at exit";
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("[General]\nRWLogin=1\n")) << content.constData();
    EXPECT_TRUE(content.contains("Language=2052\n"));
    EXPECT_TRUE(content.contains("[Server]\nAddress=127.0.0.1\nTCPPort=61188\nUDPPort=61189\n"));
}

TEST_F(StartupTest, TheDataFolderSettingHoldsTheUsersFolders)
{
    TestFaxServer server;
    ServeLogOn(server);
    const QString elsewhere = Home() + QStringLiteral("/elsewhere/");
    {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Fax]\nDBFolder=%1\n").arg(elsewhere).toUtf8());
    }
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(GetUserDir(CServer::GetUserInfo()), elsewhere + QStringLiteral("Users/demo/"));
    EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("Users/demo/user.kq"))) << "the database lies there";
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Users/demo")));
    app.ExitInstance();
    SetUsersDataFolder(QString());
}

TEST_F(StartupTest, APendingUpdateStartsOnlyTheUpdateProgramAtExit)
{
    CToviFaxCApp app(QString{});
    WhenLogOnShows([](CDlgLogIn* dialog) { Click(dialog, IDCANCEL); });
    EXPECT_FALSE(app.InitInstance());
    QStringList started;
    SetProgramStarter([&started](const QString& program, const QStringList& arguments) {
        started.append(program + QLatin1Char('|') + arguments.join(QLatin1Char(' ')));
        return true;
    });
    g_bUpdatePending = true;
    g_bChangeUser = true;
    app.ExitInstance();
    g_bUpdatePending = false;
    g_bChangeUser = false;
    SetProgramStarter(nullptr);
    EXPECT_EQ(started, QStringList{QDir(GetModuleDir()).filePath(QStringLiteral("Updater")) + QLatin1Char('|')});
}

TEST_F(StartupTest, SecondStartEndsWithoutTouchingTheSettings)
{
    // The first start holds the lock and takes no hand-over (it does not listen).
    CSingleInstance first(CSingleInstance::DefaultFolder());
    ASSERT_TRUE(first.TryAcquire());
    // The first one's working copies are in use.
    const QString inUse = LeaveDecipheredCopy(Home());
    ASSERT_FALSE(inUse.isEmpty());
    CToviFaxCApp second(QStringLiteral("/F:/tmp/a.tif /N:123"));
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(QFile::exists(inUse));
    // What it was given is not lost without a word, and its end says so, naming the process.
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("正在运行的传真客户端（进程 %1）没有应答，本次启动的命令行没有交给它：\n/F:/tmp/a.tif /N:123\n请稍后再试一次。")
                                       .arg(::getpid())});
    EXPECT_EQ(second.ExitInstance(), 1);
    EXPECT_FALSE(QFile::exists(IniPath()));
    EXPECT_TRUE(QFile::exists(inUse)) << "only the first instance empties the temporary folder";
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Data")));
}

// A data folder held by a client on another computer (a network home both share): a start here
// says which one holds it, with or without a command line, and ends having touched nothing.
TEST_F(StartupTest, AStartOnADataFolderHeldOnAnotherComputerSaysWhichHoldsIt)
{
    QFile lock(Home() + QStringLiteral("/ToviFaxC.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_GT(lock.write("5150\nfax-room-pc\n/run/user/1000/ToviFaxC-0123456789abcdef.sock\n"), 0);
    ASSERT_TRUE(lock.flush());
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX), 0);
    const QString inUse = LeaveDecipheredCopy(Home());
    ASSERT_FALSE(inUse.isEmpty());
    struct Row {
        QString cmdLine;
        QString box;
    };
    const Row rows[] = {
        {QString(), QStringLiteral("数据文件夹“%1”正由计算机“fax-room-pc”上的传真客户端（进程 5150）使用。"
                                   "一个数据文件夹同时只能由一个传真客户端使用。").arg(Home())},
        {QStringLiteral("/F:/tmp/a.tif"),
         QStringLiteral("数据文件夹“%1”正由计算机“fax-room-pc”上的传真客户端（进程 5150）使用。"
                        "一个数据文件夹同时只能由一个传真客户端使用，本次启动的命令行没有交给它：\n/F:/tmp/a.tif").arg(Home())},
    };
    for (const Row& row : rows) {
        m_boxes.clear();
        CToviFaxCApp later(row.cmdLine);
        EXPECT_FALSE(later.InitInstance());
        EXPECT_EQ(m_boxes, QStringList{row.box});
        EXPECT_EQ(later.ExitInstance(), 1);
    }
    EXPECT_TRUE(QFile::exists(inUse));
    EXPECT_FALSE(QFile::exists(IniPath()));
}

// A start with the same data folder from another login session (another runtime folder) meets
// the running client: it waits for the client's log-on to hand its file over, and leaves the
// client's working files and settings alone.
TEST_F(StartupTest, AStartFromAnotherSessionOnTheSameDataFolderGoesToTheRunningClient)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(CLIENT_PROGRAM), {});
    // The first start made its folders once it held the lock; it now waits in its log-on dialog.
    ASSERT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));
    const QString workingCopy = QDir(Home()).filePath(QStringLiteral("Temp/FaxPic/in-use.tif"));
    {
        QFile file(workingCopy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir session;
    ASSERT_TRUE(QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    QProcess later;
    later.setProcessEnvironment(env);
    later.start(QStringLiteral(CLIENT_PROGRAM), {QStringLiteral("/F:/tmp/a.tif")});
    EXPECT_TRUE(WaitsForTheAnswer(later));
    EXPECT_TRUE(QFile::exists(workingCopy)) << "the running client's working files stay";
    later.kill();
    later.waitForFinished();
    first.kill();
    first.waitForFinished();
}

TEST_F(StartupTest, LogOnAgainstTheServerThenOrderlyEnd)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    SetCpuFeatureFlags(0);
    ASSERT_TRUE(app.InitInstance()) << "the main window takes over after the log-on";
    EXPECT_EQ(g_bSse2, (DetectCpuFeatures() & 0x20) != 0) << "the resampler's vector forms follow the processor";
    EXPECT_TRUE(CServer::m_bLogin);
    EXPECT_EQ(CServer::GetUserInfo().LoginID, QStringLiteral("demo"));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("ToviFaxQuillane")));
    EXPECT_EQ(frame->StatusPaneText(0), QStringLiteral("姓名: %1").arg(CServer::GetUserInfo().SUserName));
    // The options sheet of the Tools menu, owned by the main window.
    EXPECT_TRUE(frame->IsCommandEnabled(32805));
    bool optionsShown = false;
    OnNextModal<CDlgOptionManager>([&optionsShown, frame](CDlgOptionManager* sheet) {
        optionsShown = sheet->parentWidget() == frame;
        Click(sheet, IDCANCEL);
    });
    frame->OnCommand(32805);
    EXPECT_TRUE(optionsShown);

    // A later start of the program, with nothing to hand over, brings the minimised window back.
    ASSERT_NO_FATAL_FAILURE(ExpectALaterStartRaisesTheWindow(frame));

    // Change user: the window closes, and once this copy has let go of everything, a new one
    // starts as the first instance. The user's database is closed while the lock is still held:
    // a start that waits for the lock opens it only after.
    bool lockHeldAtTheClose = false;
    DatabaseCloseWatch closeWatch([&lockHeldAtTheClose] {
        CSingleInstance probe(CSingleInstance::DefaultFolder());
        lockHeldAtTheClose = !probe.TryAcquire();
    });
    ASSERT_TRUE(closeWatch.Armed());
    QStringList started;
    bool lockFree = false;
    SetProgramStarter([&started, &lockFree](const QString& program, const QStringList& arguments) {
        started.append(program + QLatin1Char('|') + arguments.join(QLatin1Char(' ')));
        CSingleInstance probe(CSingleInstance::DefaultFolder());
        lockFree = probe.TryAcquire() && !IsConnected();
        return true;
    });
    frame->OnCommand(32853);
    EXPECT_TRUE(PumpUntil([frame] { return !frame->isVisible(); }));
    EXPECT_TRUE(started.isEmpty());
    app.ExitInstance();
    SetProgramStarter(nullptr);
    g_bChangeUser = false;
    EXPECT_EQ(started, QStringList{QDir(GetModuleDir()).filePath(QStringLiteral("ToviFaxC")) + QLatin1Char('|')});
    EXPECT_TRUE(lockFree);
    EXPECT_TRUE(lockHeldAtTheClose);
    EXPECT_FALSE(closeWatch.Armed()) << "the database was closed";
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(IsConnected());
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(QStringLiteral("TCPPort=%1\n").arg(server.Port()).toUtf8()));
}

// 退出 on a disk that is still full: first the connection and the retries stop (no answer of the
// server is handled under the boxes, nothing is retried), then each box, over the window, says
// what is not stored, and that is what the disk holds after the end, also when room comes back
// while the first box is open.
TEST_F(StartupTest, AnExitOnAFullDiskStopsFirstAndTellsWhatTheDiskHoldsAfterTheEnd)
{
    FullDisk disk(Home());
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    TestFaxServer server;
    ServeLogOn(server);
    const QByteArray iniBefore = [] {
        QFile ini(IniPath());
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }();
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // Two faxes being sent, stored while there was room.
    auto addSending = [](int faxId, const QString& title) {
        Record_s record;
        record.RecType = 1;
        record.FolderID = 9;
        record.FaxID = faxId;
        record.SubType = 1;
        record.Status = QStringLiteral("01");
        record.Type = QStringLiteral("01");
        record.Title = title;
        record.TargetNum = QStringLiteral("111|222");
        return CDBFaxRec::AddFaxRec(record);
    };
    const int cancelled = addSending(77, QStringLiteral("报价"));
    const int answeredLate = addSending(78, QStringLiteral("合同"));
    ASSERT_GT(cancelled, 0);
    ASSERT_GT(answeredLate, 0);
    // Settings and options changed in this run.
    GetPreferences()->m_nCloseMode = 1;
    const int intervalBefore = CServer::m_UsrPref.nIntervalMin;
    CServer::m_UsrPref.nIntervalMin = intervalBefore + 15;

    // The disk fills; the server cancels the first fax: the change is kept, and said.
    ASSERT_TRUE(disk.Fill());
    server.SendFrame(156, {77, 0, 0, 0});
    ASSERT_TRUE(PumpUntil([this] {
        return !m_boxes.filter(QStringLiteral("服务器已处理的更改未能保存到本地数据库")).isEmpty();
    }, 10000));

    struct Box {
        QString text;
        bool overShownWindow;
    };
    std::vector<Box> boxes;
    bool serverSawTheEnd = false;
    bool keptLeft = true;
    MsgBox::setHandler([&](MsgBox::Owner owner, const QString& text, const QString&, unsigned int) {
        const QWidget* window = WndWidget(owner);
        boxes.push_back({text, window && window->isVisible()});
        if (boxes.size() == 1) {
            // Room comes back while the box is open, and the server answers about the other fax.
            disk.Free();
            server.SendFrame(156, {78, 0, 0, 0});
            serverSawTheEnd = PumpUntil([&server] { return !server.IsClientConnected(); }, 10000);
            keptLeft = !CKeptWrites::IsEmpty();
        }
        return IDOK;
    });
    EXPECT_EQ(ExitInTheEventLoop(frame, 30000), 0);
    app.ExitInstance();
    EXPECT_TRUE(serverSawTheEnd) << "the connection ended before the first box";
    EXPECT_FALSE(keptLeft) << "nothing is left to retry under the boxes";
    EXPECT_EQ(server.AcceptCount(), 1);

    for (const Box& box : boxes)
        EXPECT_TRUE(box.overShownWindow) << box.text.toStdString();
    EXPECT_EQ(boxes.size(), 3u);
    boxes.resize(3);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("退出时本地数据库仍无法写入（"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("服务器已处理的以下更改没有保存：\n“报价”，发往 111、222\n")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("退出时您的选项（自动接收发传真的间隔、直接打印和默认打印机）未能保存到本地数据库：")))
        << boxes[1].text.toStdString();
    EXPECT_TRUE(boxes[2].text.startsWith(QStringLiteral("设置未能保存到 %1，原有的设置文件保持不变").arg(IniPath())))
        << boxes[2].text.toStdString();

    // What the disk holds after the end is what the boxes said, though room came back under them.
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), iniBefore);
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("demo")));
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, cancelled));
    EXPECT_EQ(stored.FolderID, 9) << "the cancel the box named not stored";
    EXPECT_EQ(stored.Status, QStringLiteral("01"));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, answeredLate));
    EXPECT_EQ(stored.FolderID, 9) << "no answer is handled under the box";
    UsrCfg_s options;
    ASSERT_TRUE(CDBUsrCfg::GetGlobalCfg(options));
    EXPECT_EQ(options.nIntervalMin, intervalBefore);
    CClientDBManager::Disconnect();
}

// A start while the program ends (its end's box still open) waits for it instead of handing over
// to a window that goes, and starts once it has gone.
TEST_F(StartupTest, AStartWhileTheProgramEndsWaitsForItAndThenStarts)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    GetPreferences()->m_nCloseMode = 1;
    // A fax the client could not keep, not told yet: the end tells it in a box.
    Record_s refused;
    refused.SendNum = QStringLiteral("5550123");
    refused.Title = QStringLiteral("Order");
    SendMessage(frame->Handle(), WM_LW_FAXNOTKEPT, reinterpret_cast<WParam>(&refused), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess later;
    later.setProcessEnvironment(env);
    bool waited = false;
    int boxes = 0;
    MsgBox::setHandler([&](MsgBox::Owner, const QString&, const QString&, unsigned int) {
        if (++boxes == 1) {
            later.start(QStringLiteral(CLIENT_PROGRAM), {});
            waited = PumpUntil([&later] { return WaitsForFileLock(later.processId()) || later.state() == QProcess::NotRunning; },
                               10000)
                     && later.state() == QProcess::Running;
        }
        return IDOK;
    });
    EXPECT_EQ(ExitInTheEventLoop(frame, 30000), 0);
    app.ExitInstance();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(waited) << "the later start waited for the end";
    // This one has gone (its temporary folder with it): the later start runs as the first.
    EXPECT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));
    EXPECT_EQ(later.state(), QProcess::Running);
    later.kill();
    later.waitForFinished();
}

// The desktop's notification area as the tests see it: it shows icons, and keeps none.
class ShownTray : public TrayBackend {
public:
    bool Available() override { return true; }
    bool Add(int) override { return true; }
    bool SetIcon(int, const QIcon&) override { return true; }
    bool SetTip(int, const QString&) override { return true; }
    bool Remove(int) override { return true; }
};

// 退出 of the icon's menu while a compose window holds what was never kept, and 取消 at its draft
// question, in the program's own event loop: the client stays as it was, with its window and its
// icon, the question asked once and the compose window still open; a later start brings the
// window up, and a later 退出 ends the program.
TEST_F(StartupTest, CancelAtTheDraftQuestionOfTheExitLeavesTheClientAsItWas)
{
    CTrayIcon::SetBackendFactory([] { return std::make_unique<ShownTray>(); });
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    GetPreferences()->m_nTrayMinimise = 1;
    frame->OnTrayTimer();
    ASSERT_TRUE(frame->IsTrayIconShown());
    CFaxNewFrame* compose = CreateFaxNewFrame();
    QPointer<CFaxNewFrame> composeAlive(compose);
    // Something typed that was never kept.
    for (QLineEdit* edit : compose->FaxNewBar()->findChildren<QLineEdit*>()) {
        edit->setText(QStringLiteral("报价"));
        if (!compose->FaxNewBar()->IsSaved())
            break;
    }
    ASSERT_FALSE(compose->FaxNewBar()->IsSaved());

    QStringList asked;
    int draftAnswer = IDCANCEL;
    // A fax handed over while the question is open waits for the answer.
    QTemporaryDir otherDir;
    const QString offer = QDir(otherDir.path()).filePath(QStringLiteral("报价.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(offer, {FaxPages::MakePage(1728, 300, 1)}));
    std::unique_ptr<QLocalSocket> socket;
    QByteArray firstAnswer;
    MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        asked << text;
        if (text == LoadUiString(1943) && !socket) {
            socket = HandOverOnTheSocket(offer);
            firstAnswer = NextAnswer(*socket);
        }
        return text == LoadUiString(1943) ? draftAnswer : IDOK;
    });
    QTimer::singleShot(0, [frame] { frame->OnCommand(32861); });
    QTimer::singleShot(1500, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7) << "the program went on";
    EXPECT_EQ(asked, QStringList{LoadUiString(1943)}) << "the draft question is asked once";
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(firstAnswer, QByteArray("\3"));
    // 取消 keeps the client: it takes the fax then, into the compose window still open.
    ASSERT_EQ(NextAnswer(*socket), QByteArray("\1"));
    EXPECT_EQ(FaxListEntries(), QStringList{offer});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->IsTrayIconShown());
    EXPECT_NE(frame->TimerInterval(CMainFrame::kTrayTimer), 0) << "the timers run on";
    ASSERT_FALSE(composeAlive.isNull());
    EXPECT_TRUE(compose->isVisible());

    // A later start, handed over to this one, brings the minimised window up.
    ASSERT_NO_FATAL_FAILURE(ExpectALaterStartRaisesTheWindow(frame));

    // 退出 again, the draft given up this time: every window goes and the program ends.
    asked.clear();
    draftAnswer = IDNO;
    EXPECT_EQ(ExitInTheEventLoop(frame, 10000), 0);
    EXPECT_EQ(asked, QStringList{LoadUiString(1943)});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->IsTrayIconShown());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(composeAlive.isNull());
    app.ExitInstance();
    CTrayIcon::SetBackendFactory(nullptr);
}

// The demo user's database before the start: a folder with a folder below it under the inbox,
// faxes (read and unread) in them and in the received folder, each a stored, enciphered TIFF.
struct DemoFaxes {
    int clients = 0;
    int beijing = 0;
    int unreadFax = 0;
    int failedFax = 0;

    // The record names a bare file; the database places it in the user's fax folders.
    int AddFax(int folderId, bool read, const QString& title, int seed)
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.SubType = read ? 1 : 0;
        rec.Title = title;
        rec.PageNum = 2;
        rec.SendTime = QStringLiteral("2026-01-0%1 08:00:00").arg(seed % 9 + 1);
        rec.Status = QStringLiteral("04");
        rec.StorePath = QStringLiteral("stored-%1.tif").arg(seed);
        rec.FaxID = 1000 + seed;
        const int recId = CDBFaxRec::AddFaxRec(rec);
        Record_s stored;
        if (recId <= 0 || !CDBFaxRec::GetFaxRecByRecID(stored, recId))
            return 0;
        const QString path = stored.StorePath;
        if (!QDir().mkpath(QFileInfo(path).path())
            || !FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 1100, seed), FaxPages::MakePage(1728, 1100, seed + 1)})
            || !EncryptFile(path, QStringLiteral("demo")))
            return 0;
        return recId;
    }

    bool Make()
    {
        // The stored files' folders are the logged-on user's.
        UserInfo_s user;
        user.SUserID = 5;
        user.LoginID = QStringLiteral("demo");
        CServer::SetUserInfo(user, false);
        if (!CClientDBManager::ConnectDB(QStringLiteral("demo")))
            return false;
        FolderInf_s folder;
        folder.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
        folder.ParentID = 1;
        folder.FolderName = QStringLiteral("客户");
        clients = int(CDBFolder::AddFolder(folder));
        folder.FolderID = clients + 1;
        folder.ParentID = clients;
        folder.FolderName = QStringLiteral("北京");
        beijing = int(CDBFolder::AddFolder(folder));
        AddFax(clients, true, QStringLiteral("报价单"), 1);
        unreadFax = AddFax(clients, false, QStringLiteral("合同草稿"), 3);
        AddFax(clients, false, QStringLiteral("发票"), 5);
        AddFax(beijing, false, QStringLiteral("会议通知"), 7);
        AddFax(4, false, QStringLiteral("来自总部"), 9);
        failedFax = AddFax(5, true, QStringLiteral("未收全"), 11);
        CClientDBManager::Disconnect();
        return clients > 0 && beijing > clients && unreadFax > 0 && failedFax > 0;
    }
};

QTreeWidgetItem* FolderItem(CFaxTree* tree, int folderId)
{
    return tree->FindFolderItem(folderId);
}

TEST_F(StartupTest, LoggedOnUserSeesFoldersFaxesAndTheSelectedFax)
{
    DemoFaxes faxes;
    ASSERT_TRUE(faxes.Make());
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    MainWindowPanes* panes = app.Panes();
    ASSERT_NE(panes, nullptr);
    ASSERT_NE(panes->FaxBar(), nullptr);
    EXPECT_EQ(frame->GetListView(), panes->ListView());
    EXPECT_EQ(frame->GetPreviewFrame(), panes->PreviewFrame());
    EXPECT_EQ(frame->GetBannerDlg(), panes->FaxBar()->Banner()) << "one banner, the fax bar's";
    EXPECT_EQ(GetFaxFolderHost(), panes);
    EXPECT_EQ(WndWidget(CLinkwork::MainViewWnd()), panes->ListView()) << "the library's main view is the list";
    EXPECT_EQ(SendMessage(CLinkwork::MainViewWnd(), WM_LW_RELOADLISTS), 0);
    // Send and receive after the log-on asks the server for new faxes; the automatic one runs
    // every ten minutes, the preferences row's default.
    EXPECT_TRUE(PumpUntil([&server] {
        for (const TestFaxServer::Frame& f : server.Frames())
            if (f.opcode == 141)
                return true;
        return false;
    }));
    EXPECT_EQ(AutoReceiveTimerInterval(), 10 * 60000);
    // The conversion agent stands: a PostScript page becomes a fax page.
    const QString ps = QDir(Home()).filePath(QStringLiteral("page.ps"));
    {
        QFile file(ps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%!PS\n/Helvetica findfont 40 scalefont setfont 72 700 moveto (Fax) show showpage\n");
    }
    const QString converted = QDir(Home()).filePath(QStringLiteral("page.tif"));
    EXPECT_TRUE(app.ConvertDocByPrinter(ps, converted));
    EXPECT_EQ(FaxPages::ReadTiff(converted).size(), 1u);

    // The folders with their unread counts, bold where there are unread faxes.
    CFaxTree* tree = panes->FaxBar()->Tree();
    EXPECT_EQ(FolderItem(tree, 0)->text(0), QStringLiteral("Demo"));
    QTreeWidgetItem* clients = FolderItem(tree, faxes.clients);
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->parent(), FolderItem(tree, 1));
    EXPECT_EQ(clients->text(0), QStringLiteral("客户(2)"));
    EXPECT_TRUE(tree->IsItemBold(clients));
    QTreeWidgetItem* beijing = FolderItem(tree, faxes.beijing);
    ASSERT_NE(beijing, nullptr);
    EXPECT_EQ(beijing->parent(), clients);
    EXPECT_EQ(beijing->text(0), QStringLiteral("北京(1)"));
    FolderInf_s received;
    ASSERT_TRUE(CDBFolder::GetFolder(4, received));
    EXPECT_EQ(FolderItem(tree, 4)->text(0), received.FolderName + QStringLiteral("(1)"));
    EXPECT_FALSE(tree->IsItemBold(FolderItem(tree, 18))) << "no unread fax: plain";

    // Selecting a folder fills the list with its faxes and titles the time column for the inbox.
    CToviFaxCView* list = panes->ListView();
    tree->setCurrentItem(clients);
    ASSERT_EQ(list->Model()->rowCount(), 3);
    EXPECT_EQ(list->Model()->headerData(COL_SENDTIME, Qt::Horizontal).toString(), QStringLiteral("接收时间"));
    EXPECT_TRUE(list->isColumnHidden(COL_SENTCOUNT));
    EXPECT_FALSE(list->isColumnHidden(COL_PAGES));
    // The fax folder lists the received faxes and those whose reception failed.
    tree->setCurrentItem(FolderItem(tree, 2));
    EXPECT_EQ(list->Model()->rowCount(), 2);
    EXPECT_GE(list->FindRowByRecID(faxes.failedFax), 0);
    tree->setCurrentItem(FolderItem(tree, 18));
    EXPECT_EQ(list->Model()->rowCount(), 0);
    EXPECT_EQ(list->Model()->headerData(COL_SENDTIME, Qt::Horizontal).toString(), QStringLiteral("发送时间"));
    EXPECT_FALSE(list->isColumnHidden(COL_SENTCOUNT));

    // Selecting an unread fax marks it read, recounts its folder and shows it in the preview.
    tree->setCurrentItem(clients);
    const int row = list->FindRowByRecID(faxes.unreadFax);
    ASSERT_GE(row, 0);
    list->selectRow(row);
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, faxes.unreadFax));
    EXPECT_EQ(rec.SubType & 1, 1);
    EXPECT_EQ(clients->text(0), QStringLiteral("客户(1)"));
    auto* preview = qobject_cast<CFaxPreviewFrame*>(frame->GetPreviewFrame());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageBox()->text(), QStringLiteral("1/2"));
    EXPECT_FALSE(m_boxes.contains(LoadUiString(1747))) << m_boxes.join('|').toStdString();

    frame->resize(1280, 800);
    QTest::qWait(50);
    SaveScreen(frame, QStringLiteral("CMainFrame"));

    // News from the library shows in the new-fax pop-up.
    const QString news = QStringLiteral("收到新传真: 01066668881");
    SendMessage(frame->Handle(), WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&news));
    auto* alert = frame->findChild<CDlgAlert*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->Text(), news);
    alert->HideAlert();
    // Also while the window is hidden to the tray.
    frame->HideToTray();
    SendMessage(frame->Handle(), WM_LW_STATUSTEXT, reinterpret_cast<WParam>(&news));
    EXPECT_TRUE(alert->isVisible());
    alert->HideAlert();
    frame->RestoreFromTray();

    // The image editor's word from another process: the token of a live viewer gets 0x860, 0
    // reloads the main preview, which reports a fax whose file has gone.
    auto imageSaved = [](quint64 token) {
        QProcess editor;
        editor.start(QStringLiteral(PEER_PROGRAM),
                     {CSingleInstance::DefaultFolder(), QStringLiteral("--image-saved"), QString::number(token)});
        PumpUntil([&editor] { return editor.state() == QProcess::NotRunning; }, 10000);
        return editor.exitCode();
    };
    QObject viewer;
    int refreshed = 0;
    const WndHandle viewerWnd = RegisterMsgTarget(&viewer, [&refreshed](unsigned int msg, WParam, LParam) {
        refreshed += msg == CMainFrame::WM_FAXIMAGE_REFRESH;
        return LResult(0);
    });
    EXPECT_EQ(imageSaved(viewerWnd), 3);
    EXPECT_EQ(refreshed, 1);
    UnregisterMsgTarget(viewerWnd);
    EXPECT_EQ(imageSaved(0), 3);
    EXPECT_EQ(preview->GetPreview()->m_nPageCount, 2);
    EXPECT_FALSE(m_boxes.contains(LoadUiString(1747)));
    ASSERT_TRUE(QFile::remove(rec.StorePath));
    EXPECT_EQ(imageSaved(0), 3);
    EXPECT_TRUE(m_boxes.contains(LoadUiString(1747)));

    // A fax arriving from the server while its folder is shown joins the list and the count.
    tree->setCurrentItem(FolderItem(tree, 4));
    ASSERT_EQ(list->Model()->rowCount(), 1);
    {
        const QString path = QDir(Home()).filePath(QStringLiteral("arriving.tif"));
        ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 1100, 11)}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const TestFaxFiles::Bytes content(bytes.begin(), bytes.end());
        const TestFaxFiles::Bytes hash = TestFaxFiles::Md5(content);
        server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(content.size()), "tif"));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, true, 0, content));
        TestFaxFiles::Bytes body = hash;
        TestTagRecord().Int(2, 801).Text(4, "01").Text(6, "Arrived").Text(24, "06").AppendTo(body);
        server.SendFrame(142, body);
    }
    ASSERT_TRUE(PumpUntil([list] { return list->Model()->rowCount() == 2; }, 10000));
    EXPECT_EQ(list->Model()->Text(0, COL_TITLE), QStringLiteral("Arrived")) << "a new row goes to the top";
    EXPECT_EQ(FolderItem(tree, 4)->text(0), received.FolderName + QStringLiteral("(2)"));

    // Another folder empties the preview.
    tree->setCurrentItem(FolderItem(tree, 18));
    tree->setCurrentItem(beijing);
    EXPECT_EQ(list->Model()->rowCount(), 1);
    EXPECT_EQ(preview->GetPreview()->m_nPageCount, 0);
    EXPECT_FALSE(panes->PreviewShowsAudio());

    // A record shown from elsewhere (the search): its folder selected, its row selected.
    panes->ShowRecord(faxes.clients, faxes.unreadFax);
    EXPECT_EQ(tree->currentItem(), clients);
    QVector<int> shown;
    list->GetSelectedRecIDs(shown);
    EXPECT_EQ(shown, QVector<int>{faxes.unreadFax});
    panes->ShowRecord(faxes.clients, faxes.unreadFax);
    EXPECT_EQ(list->Model()->rowCount(), 3) << "the folder shown already is filled again, not twice";

    // The main window's menus run the list's commands by the list's rules.
    EXPECT_TRUE(frame->IsCommandEnabled(32809));
    EXPECT_TRUE(frame->IsCommandEnabled(32797));
    EXPECT_FALSE(frame->IsCommandEnabled(32876)) << "restore only in the deleted folder";
    // Move to a folder picked in the folder dialog.
    OnNextModal<CDlgSelFolder>([&faxes](CDlgSelFolder* dialog) {
        dialog->Tree()->setCurrentItem(dialog->Tree()->FindFolderItem(faxes.beijing));
        Click(dialog, 1);
    });
    list->OnCommand(32850);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, faxes.unreadFax));
    EXPECT_EQ(rec.FolderID, faxes.beijing);
    EXPECT_EQ(rec.LastFolderID, faxes.clients);
    EXPECT_EQ(list->FindRowByRecID(faxes.unreadFax), -1);
    app.ExitInstance();
    EXPECT_EQ(GetFaxFolderHost(), nullptr);
    EXPECT_EQ(CLinkwork::MainViewWnd(), 0u);
    EXPECT_EQ(AutoReceiveTimerInterval(), 0);
    EXPECT_FALSE(app.ConvertDocByPrinter(ps, converted)) << "the agent is gone";
}

TEST_F(StartupTest, AStopSignalEndsTheStartAndTheRunningProgramInOrder)
{
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    // Asked to stop while the log-on dialog waits.
    {
        CToviFaxCApp app(QString{});
        WhenLogOnShows([](CDlgLogIn*) { ASSERT_EQ(raise(SIGTERM), 0); });
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(app.StopRequested());
        app.ExitInstance();
        EXPECT_TRUE(QFile::exists(IniPath()));
        EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp")));
    }
    // The stop ended every event loop and leaves later ones ending at once, as a program that
    // stops wants it; the test's own loops run again once a main loop has run and ended.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    // Asked to stop while the main window runs.
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.StopRequested());
    ASSERT_FALSE(LeaveDecipheredCopy(Home()).isEmpty());
    QTimer::singleShot(0, [] { raise(SIGINT); });
    // A handler that does not end the loop fails here instead of hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(app.StopRequested());
    app.ExitInstance();
    EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp")));
    EXPECT_FALSE(IsConnected());
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous handler is back after the end";
}

TEST_F(StartupTest, TheProgramEndsInOrderOnSigtermAndSigint)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(IniPath());
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(CLIENT_PROGRAM), {});
        ASSERT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));
        // A fax page deciphered while it runs.
        const QString copy = LeaveDecipheredCopy(Home());
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_EQ(kill(pid_t(client.processId()), signalNumber), 0);
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_FALSE(QDir(Home()).exists(QStringLiteral("Temp"))) << "no plain copy outlives the program";
        EXPECT_TRUE(QFile::exists(IniPath())) << "the settings are written as at every exit";
    }
}

TEST_F(StartupTest, ALogOnReplyWithoutAUserKeepsTheLogOnDialogOpen)
{
    TestFaxServer server;
    ServeLogOn(server, false);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    // The malformed reply is refused; the dialog stays for another try, which the user cancels.
    bool stayed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this, &stayed, &watch] {
        if (!m_boxes.contains(QStringLiteral("服务器的登录应答缺少用户信息，无法登录。")))
            return;
        watch.stop();
        QTimer::singleShot(50, [&stayed] {
            auto* dialog = qobject_cast<CDlgLogIn*>(QApplication::activeModalWidget());
            stayed = dialog && dialog->isVisible();
            if (dialog)
                Click(dialog, IDCANCEL);
        });
    });
    watch.start(20);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(stayed) << m_boxes.join('|').toStdString();
    EXPECT_EQ(m_boxes.count(QStringLiteral("服务器的登录应答缺少用户信息，无法登录。")), 1);
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_EQ(app.MainFrame(), nullptr);
    app.ExitInstance();
}

TEST_F(StartupTest, WithoutTheConversionAgentTheStartEnds)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    const bool started = app.InitInstance();
    qputenv("PATH", path);
    EXPECT_FALSE(started);
    EXPECT_TRUE(m_boxes.contains(QStringLiteral("格式转换初始化失败"))) << m_boxes.join('|').toStdString();
    EXPECT_FALSE(app.ConvertDocByPrinter(QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/a.tif")));
    app.ExitInstance();
}

TEST_F(StartupTest, TheProgramStartedTwiceHoldsTheSecondWithoutASetting)
{
    {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nLanguage=2052\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(CLIENT_PROGRAM), {});
    // The first start made its folders once it held the lock; it now waits in its log-on dialog.
    ASSERT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));

    // The second waits for the first's log-on, having read and written no setting.
    const std::unique_ptr<QProcess> second = StartLater(QDir::currentPath(), {QStringLiteral("/F:/tmp/a.tif")});
    EXPECT_TRUE(WaitsForTheAnswer(*second));
    EXPECT_EQ(first.state(), QProcess::Running);
    second->kill();
    second->waitForFinished();
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[General]\nLanguage=2052\n"));
    first.kill();
    first.waitForFinished();
}

// Starts of the program made in another folder than the running client's hand their files over:
// a fax named there relative to it reaches the compose window as that folder's fax; a name that is
// not there, or names a folder, is told with its full path; a document the conversion agent cannot
// convert (random bytes, a broken PDF) is told with the agent's reason for it.
TEST_F(StartupTest, ALaterStartsFilesAreTakenInTheFolderItWasMadeIn)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    QTemporaryDir workDir;
    const QString converted = QDir(workDir.path()).filePath(QStringLiteral("out.tif"));
    unsigned int reason = 0;
    // Before the start has its conversion agent, a conversion says the agent did not start.
    EXPECT_FALSE(app.ConvertDocByPrinter(QStringLiteral("/nonexistent.pdf"), converted, nullptr, &reason));
    EXPECT_EQ(reason, 40642u);
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // What the start itself said (the default language taken) is not the hand-over's.
    m_boxes.clear();
    QTemporaryDir otherDir;
    const QString other = QFileInfo(otherDir.path()).canonicalFilePath();
    ASSERT_FALSE(other.isEmpty());
    ASSERT_NE(other, QFileInfo(QDir::currentPath()).canonicalFilePath());
    const QString fax = QDir(other).filePath(QStringLiteral("周报.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(fax, {FaxPages::MakePage(1728, 300, 1), FaxPages::MakePage(1728, 300, 2)}));
    const QString random = QDir(other).filePath(QStringLiteral("随机 字节.bin"));
    {
        QFile file(random);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("8f03c2e4a1775d09b6e2f0113c7a5e88d1"));
    }
    const QString brokenPdf = QDir(other).filePath(QStringLiteral("坏.pdf"));
    {
        QFile file(brokenPdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n");
    }
    ASSERT_TRUE(QDir(other).mkdir(QStringLiteral("文件夹")));
    // In the running client's own folder the name names nothing.
    ASSERT_FALSE(QFile::exists(QStringLiteral("周报.tif")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto later = [&](const QStringList& arguments) {
        QProcess start;
        start.setProcessEnvironment(env);
        start.setWorkingDirectory(other);
        start.start(QStringLiteral(CLIENT_PROGRAM), arguments);
        // This client answers the hand-over from its event loop.
        const bool ended = PumpUntil([&start] { return start.state() == QProcess::NotRunning; }, 20000);
        return ended && start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
    };
    EXPECT_EQ(later({QStringLiteral("/F:周报.tif"), QStringLiteral("/S:周报"), QStringLiteral("/N:01088886666")}), 0);
    ASSERT_TRUE(PumpUntil([] { return g_pFaxNewFrame && g_pFaxNewFrame->FaxNewBar()->FaxList()->GetCount() == 1; }));
    CFaxNewFrame* compose = g_pFaxNewFrame;
    CFaxNewBar* bar = compose->FaxNewBar();
    EXPECT_EQ(bar->FaxList()->GetItemText(0), fax);
    EXPECT_EQ(bar->ControlText(1080), QStringLiteral("01088886666"));
    EXPECT_EQ(bar->ControlText(1084), QStringLiteral("周报"));
    EXPECT_TRUE(PumpUntil([compose] { return compose->GetPreview()->m_nPageCount == 2; })) << "the fax is shown";
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();

    // Handed over to the compose window made last, each told once the hand-over has returned.
    EXPECT_EQ(later({QStringLiteral("/F:gone.pdf"), QStringLiteral("/S:x"), QStringLiteral("/N:1")}), 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("没有找到文件“%1/gone.pdf”。").arg(other)});
    m_boxes.clear();
    EXPECT_EQ(later({QStringLiteral("/F:文件夹"), QStringLiteral("/S:x"), QStringLiteral("/N:1")}), 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("没有找到文件“%1/文件夹”。").arg(other)});
    m_boxes.clear();
    // The agent's reason for a name it cannot read as a document.
    EXPECT_FALSE(app.ConvertDocByPrinter(QDir(other).filePath(QStringLiteral("文件夹")), converted, nullptr, &reason));
    EXPECT_EQ(reason, 40646u);
    EXPECT_EQ(later({QStringLiteral("/F:随机 字节.bin"), QStringLiteral("/S:x"), QStringLiteral("/N:1")}), 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }, 20000));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("“%1”未能转换为传真：%2。").arg(random, LoadUiString(40645))});
    EXPECT_EQ(bar->SourceList()->GetItemText(0), random);
    m_boxes.clear();
    EXPECT_EQ(later({QStringLiteral("/F:坏.pdf"), QStringLiteral("/S:x"), QStringLiteral("/N:1")}), 0);
    ASSERT_TRUE(PumpUntil([this] { return !m_boxes.isEmpty(); }, 60000));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("“%1”未能转换为传真：%2。").arg(brokenPdf, LoadUiString(40644))});
    EXPECT_EQ(bar->SourceList()->GetItemText(bar->SourceList()->GetCount() - 1), brokenPdf);
    EXPECT_EQ(g_FaxNewFrames.size(), 1u);
    SaveScreen(compose, QStringLiteral("CFaxNewFrame-handed-over-from-another-folder"));

    EXPECT_EQ(ExitDroppingTheDraft(frame), 0);
    app.ExitInstance();
}

// Starts made in another folder hand each name over whole: a name the shell passed as one
// argument keeps its blanks, so does an absolute path with a blank, and a fax named with "/F:"
// alone is taken without number and subject. A name not there is told with its full path while
// the others of its list are taken; no entry of the fax list stands for it.
TEST_F(StartupTest, ALaterStartsNamesAreTakenWholeAndThoseNotTakenAreTold)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    QTemporaryDir otherDir;
    const QString other = QFileInfo(otherDir.path()).canonicalFilePath();
    ASSERT_NE(other, QFileInfo(QDir::currentPath()).canonicalFilePath());
    ASSERT_TRUE(QDir(other).mkdir(QStringLiteral("带 空格")));
    const QString blanks = other + QStringLiteral("/测试 文件 一.tif");
    const QString pic = other + QStringLiteral("/pic.tif");
    const QString absolute = other + QStringLiteral("/带 空格/a b.tif");
    const QString doc = other + QStringLiteral("/doc.tif");
    int seed = 1;
    for (const QString& path : {blanks, pic, absolute, doc})
        ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 300, seed++)}));
    m_boxes.clear();

    struct Case {
        const char* what;
        QStringList arguments;
        QString added;
        QStringList told;
    };
    const Case cases[] = {
        {"a name with blanks as one argument", {QStringLiteral("测试 文件 一.tif")}, blanks, {}},
        {"a name not there beside one that is", {QStringLiteral("gone.pdf"), QStringLiteral("pic.tif")}, pic,
         {QStringLiteral("没有找到文件“%1/gone.pdf”。").arg(other)}},
        {"an absolute path with a blank", {absolute}, absolute, {}},
        {"a fax named with /F: alone", {QStringLiteral("/F:doc.tif")}, doc, {}},
    };
    QStringList listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        const std::unique_ptr<QProcess> later = StartLater(other, c.arguments);
        EXPECT_EQ(ExitCodeOf(*later), 0);
        listed << c.added;
        EXPECT_TRUE(PumpUntil([&] { return FaxListEntries() == listed && m_boxes.size() == c.told.size(); }, 10000))
            << FaxListEntries().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_boxes, c.told);
    }
    EXPECT_EQ(g_FaxNewFrames.size(), 1u);
    ASSERT_NE(g_pFaxNewFrame, nullptr);
    SaveScreen(g_pFaxNewFrame, QStringLiteral("CFaxNewFrame-names-handed-over-whole"));

    EXPECT_EQ(ExitDroppingTheDraft(frame), 0);
    app.ExitInstance();
}

// A later start's number and subject go with its fax to the compose window that takes it: a new
// window is filled with them; a window open already adds the number to the recipients the user
// chose (once: a number there already is not added again) and takes the subject as its subject.
TEST_F(StartupTest, ALaterStartsNumberAndSubjectGoWithItsFaxToTheOpenComposeWindow)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    QTemporaryDir otherDir;
    const QString other = QFileInfo(otherDir.path()).canonicalFilePath();
    ASSERT_FALSE(other.isEmpty());
    int seed = 1;
    for (const char* name : {"first.tif", "pic.tif", "third.tif"})
        ASSERT_TRUE(FaxPages::WriteTiff(other + QLatin1Char('/') + QLatin1String(name), {FaxPages::MakePage(1728, 300, seed++)}));
    m_boxes.clear();

    struct Case {
        const char* what;
        QStringList arguments;
        QString recipients;
        QString subject;
    };
    const Case cases[] = {
        {"no window open: a new one", {"/F:first.tif", "/N:01011110006", "/S:First"}, "01011110006", "First"},
        {"a window open", {"/F:pic.tif", "/N:01012345678", "/S:Trial subject"}, "01011110006;01012345678;", "Trial subject"},
        {"a number there already, no subject", {"/F:third.tif", "/N:01012345678"}, "01011110006;01012345678;",
         "Trial subject"},
    };
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QProcess> later = StartLater(other, c.arguments);
        EXPECT_EQ(ExitCodeOf(*later), 0);
        ++files;
        ASSERT_TRUE(PumpUntil([files] { return FaxListEntries().size() == qsizetype(files); }, 10000))
            << FaxListEntries().join(QLatin1Char('|')).toStdString();
        CFaxNewBar* bar = g_pFaxNewFrame->FaxNewBar();
        EXPECT_EQ(bar->ControlText(1080), c.recipients);
        EXPECT_EQ(bar->ControlText(1084), c.subject);
        EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
    }
    EXPECT_EQ(g_FaxNewFrames.size(), 1u);
    SaveScreen(g_pFaxNewFrame, QStringLiteral("CFaxNewFrame-number-and-subject-handed-over"));

    EXPECT_EQ(ExitDroppingTheDraft(frame), 0);
    app.ExitInstance();
}

// A start made while the running client still shows its log-on dialog waits: its fax, and one
// handed over on the socket (answered at once that it waits), reach the compose window once the
// user has logged on, in the order they came, and the start ends as handed over.
TEST_F(StartupTest, AHandOverDuringTheLogOnIsTakenOnceTheUserHasLoggedOn)
{
    TestFaxServer server;
    ServeLogOn(server);
    QTemporaryDir otherDir;
    const QString other = QFileInfo(otherDir.path()).canonicalFilePath();
    const QString weekly = other + QStringLiteral("/周报.tif");
    const QString direct = other + QStringLiteral("/直接 交来.tif");
    ASSERT_TRUE(FaxPages::WriteTiff(weekly, {FaxPages::MakePage(1728, 300, 1)}));
    ASSERT_TRUE(FaxPages::WriteTiff(direct, {FaxPages::MakePage(1728, 300, 2)}));

    CToviFaxCApp app(QString{});
    std::unique_ptr<QProcess> later;
    std::unique_ptr<QLocalSocket> socket;
    bool laterWaited = false;
    QByteArray firstAnswer;
    WhenLogOnShows([&](CDlgLogIn* dialog) {
        SaveScreen(dialog, QStringLiteral("CDlgLogIn-a-later-start-waiting"));
        later = StartLater(other, {QStringLiteral("/F:周报.tif")});
        laterWaited = WaitsForTheAnswer(*later);
        socket = HandOverOnTheSocket(QStringLiteral("\"%1\"").arg(direct));
        firstAnswer = NextAnswer(*socket);
        LogOnOnceConnected(dialog);
    });
    ASSERT_TRUE(app.InitInstance());
    // What the start itself says (the default language taken) is not the hand-over's.
    m_boxes.removeAll(LoadUiString(1312));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(laterWaited) << "the later start waits for the log-on";
    EXPECT_EQ(firstAnswer, QByteArray("\3")) << "held back until the log-on";
    EXPECT_EQ(ExitCodeOf(*later), 0);
    EXPECT_EQ(NextAnswer(*socket), QByteArray("\1"));
    EXPECT_TRUE(PumpUntil([&] { return FaxListEntries().size() == 2; }, 10000));
    EXPECT_EQ(FaxListEntries(), (QStringList{weekly, direct}));
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
    if (g_pFaxNewFrame)
        SaveScreen(g_pFaxNewFrame, QStringLiteral("CFaxNewFrame-handed-over-during-the-log-on"));

    EXPECT_EQ(ExitDroppingTheDraft(frame), 0);
    app.ExitInstance();
}

// A start waiting when the user cancels the log-on is not lost with this one: it waits until this
// one has gone and starts on its own, with its own log-on.
TEST_F(StartupTest, AStartWaitingWhenTheLogOnIsCancelledStartsOnItsOwn)
{
    CToviFaxCApp app(QString{});
    std::unique_ptr<QProcess> later;
    bool laterWaited = false;
    WhenLogOnShows([&](CDlgLogIn* dialog) {
        later = StartLater(QDir::tempPath(), {QStringLiteral("/F:/nonexistent/周报.tif")});
        laterWaited = WaitsForTheAnswer(*later);
        Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(laterWaited) << "the later start waits for the log-on";
    // This one has gone (its temporary folder with it): the later start runs as the first.
    EXPECT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));
    EXPECT_EQ(later->state(), QProcess::Running);
    later->kill();
    later->waitForFinished();
}

// A start made while 退出 asks whether to keep a draft is not handed to the client that is
// closing, where its document would go with the window: it waits, and once the client has gone
// it starts on its own. The question comes up with its compose window, over the main window.
TEST_F(StartupTest, AStartDuringTheExitsDraftQuestionWaitsAndThenStartsOnItsOwn)
{
    TestFaxServer server;
    ServeLogOn(server);
    CToviFaxCApp app(QString{});
    LogOnAsDemo();
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    GetPreferences()->m_nCloseMode = 1;
    CFaxNewFrame* compose = CreateFaxNewFrame();
    ASSERT_TRUE(MakeUnsaved(compose));
    // The user works in the main window, the compose window minimised.
    compose->showMinimized();
    frame->activateWindow();
    ASSERT_TRUE(PumpUntil([frame] { return QApplication::activeWindow() == frame; }));
    QTemporaryDir otherDir;
    const QString other = QFileInfo(otherDir.path()).canonicalFilePath();
    const QString offer = other + QStringLiteral("/报价.tif");
    ASSERT_TRUE(FaxPages::WriteTiff(offer, {FaxPages::MakePage(1728, 300, 1)}));

    std::unique_ptr<QProcess> later;
    std::unique_ptr<QLocalSocket> socket;
    bool askedOverItsWindow = false;
    bool laterWaited = false;
    QByteArray firstAnswer;
    int listedAtTheQuestion = -1;
    MsgBox::setHandler([&](MsgBox::Owner owner, const QString& text, const QString&, unsigned int) {
        if (text != LoadUiString(1943))
            return IDOK;
        askedOverItsWindow = owner == WidgetWnd(compose) && !compose->isMinimized()
                             && PumpUntil([compose] { return QApplication::activeWindow() == compose; });
        later = StartLater(other, {QStringLiteral("报价.tif")});
        laterWaited = WaitsForTheAnswer(*later);
        socket = HandOverOnTheSocket(QStringLiteral("\"%1\"").arg(offer));
        firstAnswer = NextAnswer(*socket);
        listedAtTheQuestion = compose->FaxNewBar()->FaxList()->GetCount();
        return IDNO;
    });
    EXPECT_EQ(ExitInTheEventLoop(frame, 30000), 0);
    app.ExitInstance();
    EXPECT_TRUE(askedOverItsWindow) << "the question comes up with its window";
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(laterWaited) << "the later start waits";
    EXPECT_EQ(firstAnswer, QByteArray("\3")) << "held back while the question is open";
    EXPECT_EQ(listedAtTheQuestion, 0) << "nothing handed to the closing window";
    EXPECT_EQ(NextAnswer(*socket), QByteArray("\2")) << "told that the client ends";
    // This one has gone (its temporary folder with it): the later start runs as the first.
    EXPECT_TRUE(PumpUntil([] { return QDir(Home()).exists(QStringLiteral("Temp/FaxPic")); }, 10000));
    EXPECT_EQ(later->state(), QProcess::Running);
    later->kill();
    later->waitForFinished();
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// A copy of the client in a program folder where an update was stopped half way: a.txt replaced
// (its original kept aside), n.txt new; the journal says so, or cannot be read.
TEST_F(StartupTest, AStartPutsBackAnUpdateThatWasStoppedHalfWay)
{
    const QByteArray whole = "ToviFax update journal 1\nstaging .update-AbC123\naside .replaced-XyZ789\nreplace a.txt\nadd n.txt\nend\n";
    const struct {
        const char* what;
        QByteArray journal;
        QStringList after;
        bool told;
    } cases[] = {
        {"whole journal", whole, {"ToviFaxC", "a.txt"}, false},
        {"unreadable journal", whole.left(whole.size() - 4),
         {".replaced-XyZ789", ".update-AbC123", ".update.journal", "ToviFaxC", "a.txt", "n.txt"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir program;
        const auto write = [&program](const char* name, const QByteArray& content) {
            QDir().mkpath(QFileInfo(program.filePath(QLatin1String(name))).path());
            QFile file(program.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        ASSERT_TRUE(QFile::copy(QStringLiteral(CLIENT_PROGRAM), program.filePath(QStringLiteral("ToviFaxC"))));
        write("a.txt", "new a");
        write("n.txt", "new n");
        write(".replaced-XyZ789/a.txt", "old a");
        write(".update-AbC123/.keep", "");
        QFile::remove(program.filePath(QStringLiteral(".update-AbC123/.keep")));
        write(".update.journal", c.journal);
        // The client waits in its log-on dialog, and is stopped there.
        TestProgramRun run;
        EXPECT_FALSE(run.Run(program.filePath(QStringLiteral("ToviFaxC")), {}, 4000));
        QStringList after = QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        after.sort();
        EXPECT_EQ(after, c.after);
        QFile a(program.filePath(QStringLiteral("a.txt")));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), c.told ? QByteArray("new a") : QByteArray("old a"));
        const QString text = QStringLiteral("上次中断的更新未能撤消，以下文件未能恢复原状：.update.journal。被替换的原有文件保存在“%1”中，请将其放回程序文件夹。")
                                 .arg(QDir::cleanPath(program.path()));
        // (The language box of a folder without language files may come too.)
        EXPECT_EQ(run.Boxes().filter(QStringLiteral("更新")), c.told ? QStringList({LoadUiString(1647) + QLatin1Char('|') + text}) : QStringList());
    }
}

TEST_F(StartupTest, HelpMenuCommands)
{
    CToviFaxCApp app(QString{});
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "Open");
    app.OnHomePage();
    app.OnProductInfo();
    app.OnContactUs();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(recorder.urls[2].scheme(), QStringLiteral("mailto"));

    ASSERT_FALSE(QFile::exists(CToviFaxCApp::HelpFilePath()));
    app.OnHelp();
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("无法打开帮助文件，请检查帮助文件是否存在。")});
}

} // namespace

#include "StartupTest.moc"
