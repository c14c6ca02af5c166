// The main window's document against the test fax server: send and receive with its 10-second
// rule, the automatic timer through the main window's command routing, new faxes through the
// compose window's interface.
#include "CDlgSelData.h"
#include "CHostLookup.h"
#include "CMainFrame.h"
#include "COPSTime.h"
#include "COutbox.h"
#include "CFaxPreviewFrame.h"
#include "CToviFaxCDoc.h"
#include "FaxComposeServices.h"
#include "MainFrameServices.h"
#include "NotConnected.h"
#include "OnlineFixture.h"
#include "TestModal.h"
#include "Packet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <thread>

namespace {

// A document whose clock the test sets.
class ClockedDoc : public CToviFaxCDoc {
public:
    using CToviFaxCDoc::CToviFaxCDoc;
    qint64 now = 0;

protected:
    qint64 CurrentTime() const override { return now; }
};

class DocTest : public OnlineFixture {
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        TakeAsLoggedOn(5);
        CServer::m_bLogin = true;
        CServer::m_enumLogMode = LOGIN_ONLINE;
    }

    void TearDown() override
    {
        COutbox::StopSending();
        CServer::Permission.ParsePerm(QString());
        GetFaxComposeServices().createFaxNewFrame = nullptr;
        g_arrCmdFiles.clear();
        g_strCmdNumber.clear();
        g_strCmdSubject.clear();
        OnlineFixture::TearDown();
    }

    // Everything queued so far has reached the server once a time request sent now has.
    size_t CountReceived(uint8_t opcode)
    {
        const size_t marks = Count(165) + 1;
        COPSTime::SendReqTime();
        EXPECT_TRUE(PumpUntil([&] { return Count(165) >= marks; }));
        return Count(opcode);
    }

    size_t Count(uint8_t opcode) const
    {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return size_t(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
};

TEST_F(DocTest, SendAndReceiveRunsAtMostOnceInTenSeconds)
{
    struct Case {
        const char* what;
        std::vector<qint64> times;   // clock at each command
        size_t runs;
    };
    const qint64 t = 1800000000;
    const Case cases[] = {
        {"the first always runs", {t}, 1},
        {"5 seconds apart", {t, t + 5}, 1},
        {"9 seconds apart", {t, t + 9}, 1},
        {"10 seconds apart", {t, t + 10}, 2},
        {"an ignored command does not move the last run", {t, t + 6, t + 12, t + 15}, 2},
        {"the clock set back an hour", {t, t - 3600, t - 3590, t + 9}, 1},
        {"the clock set back, then past the last run", {t, t - 3600, t + 10}, 2},
        {"the clock at 0 and then on", {0, 0, 10}, 3},
    };
    for (const bool hall : {false, true}) {
        CServer::Permission.ParsePerm(hall ? QStringLiteral("17") : QString());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (hall ? " (hall)" : ""));
            server.ClearReceived();
            COutbox::StopSending();
            ClockedDoc doc(nullptr);
            for (qint64 time : c.times) {
                doc.now = time;
                doc.OnSendReceiveAll();
            }
            EXPECT_EQ(CountReceived(141), c.runs);
            EXPECT_EQ(Count(169), hall ? c.runs : 0u) << "the hall is asked only with its permission";
            EXPECT_TRUE(COutbox::IsRunning()) << "each run starts the outbox";
            const std::vector<Bytes> expected(c.runs, Bytes{5, 0, 0, 0});
            std::vector<Bytes> bodies;
            for (const TestFaxServer::Frame& frame : server.Frames())
                if (frame.opcode == 141)
                    bodies.push_back(frame.body);
            EXPECT_EQ(bodies, expected) << "each request names the user";
        }
    }
}

// 全部发送/接收, 全部发送 and 取回历史记录 when the server cannot be asked: offline (working offline,
// or after a refused log-on the user did not take up again) each says so and offers the log-on;
// without a connection each says that connecting failed. Nothing is asked, and a command not
// carried out leaves the next one free to run. The automatic timer's turn passes quietly.
TEST_F(DocTest, CommandsThatNeedTheServerSaySoOfflineOrWithoutConnection)
{
    int offered = 0;
    SetLogOnOffer([&offered](QWidget*, const QString&) { ++offered; });
    CMainFrame frame;
    SetMainWnd(frame.Handle());
    ClockedDoc doc(&frame);
    doc.now = 1800000000;
    StartAutoReceiveTimer(1);
    const int commands[] = {CToviFaxCDoc::ID_SEND_RECEIVE_ALL, CToviFaxCDoc::ID_SEND_ALL, CToviFaxCDoc::ID_LOAD_HISTORY};
    CServer::m_enumLogMode = LOGIN_OFFLINE;
    for (int command : commands) {
        SCOPED_TRACE(command);
        frame.OnCommand(command);
        EXPECT_EQ(offered, 1) << "offline: the log-on is offered";
        EXPECT_TRUE(boxes.empty());
        offered = 0;
    }
    AutoReceiveTimerProc(2);
    EXPECT_EQ(offered, 0) << "the timer offers nothing";

    CServer::m_enumLogMode = LOGIN_ONLINE;
    CServer::m_bAllowAutoConnect = false;
    CloseConnect();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
    for (int command : commands) {
        SCOPED_TRACE(command);
        boxes.clear();
        frame.OnCommand(command);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("连接服务器失败。"));
    }
    boxes.clear();
    AutoReceiveTimerProc(2);
    EXPECT_TRUE(boxes.empty()) << "the timer says nothing";
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(doc.m_tLastSendReceive, 0) << "a command not carried out leaves the next one free to run";
    EXPECT_FALSE(COutbox::IsRunning());
    EXPECT_EQ(Count(141), 0u);
    StopAutoReceiveTimer();
    SetLogOnOffer(nullptr);
    frame.OnClose();
}

TEST_F(DocTest, TheTimerSendsCommand32801ThroughTheMainWindow)
{
    CMainFrame frame;
    SetMainWnd(frame.Handle());
    ClockedDoc doc(&frame);
    doc.now = 1800000000;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ToviFaxQuillane"));
    doc.SetTitle(QStringLiteral("Untitled"));
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("ToviFaxQuillane")) << "the title is always the program's";
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ToviFaxQuillane"));

    struct Period {
        int minutes;
        int ms;
    };
    for (const Period& p : {Period{10, 600000}, Period{1, 60000}, Period{0, 60000}, Period{-5, 60000},
                            Period{35791, 2147460000}, Period{65536, 2147483647}}) {
        StartAutoReceiveTimer(p.minutes);
        EXPECT_EQ(AutoReceiveTimerInterval(), p.ms) << p.minutes << " minutes";
    }
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTimer*>(QStringLiteral("2")).size(), 1)
        << "starting again replaces the timer";

    // Let the running timer come round at once: its tick reaches the document through the window.
    QTimer* timer = QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("2"));
    ASSERT_NE(timer, nullptr);
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer->setInterval(5);
    ASSERT_TRUE(PumpUntil([this] { return Count(141) >= 1; }));
    EXPECT_EQ(doc.m_tLastSendReceive, 1800000000);
    // Further ticks within ten seconds are ignored by the document's rule.
    const int sent = ticks;
    ASSERT_TRUE(PumpUntil([&] { return ticks >= sent + 3; }));
    EXPECT_EQ(CountReceived(141), 1u);

    AutoReceiveTimerProc(3);
    StopAutoReceiveTimer();
    EXPECT_EQ(AutoReceiveTimerInterval(), 0);
    EXPECT_EQ(QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("2")), nullptr);
    doc.now += 60;
    AutoReceiveTimerProc(2);
    EXPECT_EQ(CountReceived(141), 1u) << "a stopped timer has no window to send to";

    // Without a registered main window there is nothing to set the timer on.
    SetMainWnd(0);
    StartAutoReceiveTimer(10);
    EXPECT_EQ(AutoReceiveTimerInterval(), 0);
    frame.OnClose();
}

TEST_F(DocTest, CommandsOfTheMainWindowReachTheDocument)
{
    CMainFrame frame;
    {
        ClockedDoc doc(&frame);
        doc.now = 1800000000;
        EXPECT_TRUE(frame.IsCommandEnabled(32801));
        EXPECT_TRUE(frame.IsCommandEnabled(32800));
        EXPECT_FALSE(frame.IsCommandEnabled(32788)) << "no compose window in this build";
        frame.OnCommand(32801);
        EXPECT_EQ(doc.m_tLastSendReceive, 1800000000);
        COutbox::StopSending();
        frame.OnCommand(32800);
        EXPECT_TRUE(COutbox::IsRunning());
    }
    EXPECT_FALSE(COutbox::IsRunning()) << "the document's end stops the outbox";
    EXPECT_FALSE(frame.IsCommandEnabled(32801)) << "without a document its commands are gone";
    EXPECT_EQ(GetToviFaxCDoc(), nullptr);
    frame.OnClose();
}

TEST_F(DocTest, NewFaxTakesTheFilesNumberAndSubjectOnce)
{
    std::vector<std::pair<unsigned int, QStringList>> received;
    QObject owner;
    const WndHandle pane = RegisterMsgTarget(&owner, [&received](unsigned int msg, WParam w, LParam l) {
        // A number or a subject may come alone: the other is no text at all ("<none>").
        const auto text = [](const void* p) { return p ? *static_cast<const QString*>(p) : QStringLiteral("<none>"); };
        QStringList texts{text(reinterpret_cast<const void*>(w))};
        if (msg == WM_FAXNEW_SETADDRESS)
            texts.append(text(reinterpret_cast<const void*>(l)));
        received.emplace_back(msg, texts);
        return LResult(0);
    });
    int made = 0;
    bool composePreview = false;
    WndHandle answer = pane;
    GetFaxComposeServices().createFaxNewFrame = [&] {
        ++made;
        composePreview = g_bComposePreview;
        return answer;
    };
    CMainFrame frame;
    ClockedDoc doc(&frame);
    EXPECT_TRUE(frame.IsCommandEnabled(32788));

    g_arrCmdFiles = QStringList{QStringLiteral("/tmp/b.tif"), QStringLiteral("/tmp/a.doc")};
    g_strCmdNumber = QStringLiteral("01088886666");
    g_strCmdSubject = QStringLiteral("月度报告");
    g_bComposePreview = false;
    frame.OnCommand(32788);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(composePreview) << "the preview frame is told it serves a compose window";
    using Sent = std::vector<std::pair<unsigned int, QStringList>>;
    EXPECT_EQ(received, (Sent{{0x856, {QStringLiteral("/tmp/b.tif")}},
                              {0x856, {QStringLiteral("/tmp/a.doc")}},
                              {0x855, {QStringLiteral("01088886666"), QStringLiteral("月度报告")}}}));
    EXPECT_TRUE(g_arrCmdFiles.isEmpty());
    EXPECT_TRUE(g_strCmdNumber.isEmpty());
    EXPECT_TRUE(g_strCmdSubject.isEmpty());

    received.clear();
    frame.OnCommand(32788);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(received.empty()) << "a second new fax opens empty";

    // A number or a subject alone reaches the new fax by itself, and is used up.
    received.clear();
    g_strCmdNumber = QStringLiteral("123");
    frame.OnCommand(32788);
    EXPECT_EQ(received, (Sent{{0x855, {QStringLiteral("123"), QStringLiteral("<none>")}}}));
    EXPECT_TRUE(g_strCmdNumber.isEmpty());
    received.clear();
    g_strCmdSubject = QStringLiteral("周报");
    frame.OnCommand(32788);
    EXPECT_EQ(received, (Sent{{0x855, {QStringLiteral("<none>"), QStringLiteral("周报")}}}));
    EXPECT_TRUE(g_strCmdSubject.isEmpty());

    // A window that could not be made takes nothing: the files wait for the next one.
    answer = 0;
    g_arrCmdFiles = QStringList{QStringLiteral("/tmp/c.tif")};
    frame.OnCommand(32788);
    EXPECT_EQ(g_arrCmdFiles, QStringList{QStringLiteral("/tmp/c.tif")});
    frame.OnClose();
}

TEST_F(DocTest, HistoryAsksForTheRangeAndSendsItWithTheUser)
{
    CMainFrame frame;
    ClockedDoc doc(&frame);
    EXPECT_TRUE(frame.IsCommandEnabled(32856));
    OnNextModal<CDlgSelData>([](CDlgSelData* dialog) {
        dialog->findChild<QDateTimeEdit*>(QStringLiteral("1216"))->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        dialog->findChild<QDateTimeEdit*>(QStringLiteral("1217"))->setDateTime(QDateTime(QDate(2026, 3, 31), QTime(18, 30)));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    frame.OnCommand(32856);
    ASSERT_EQ(CountReceived(157), 1u);
    // User id, the two times as counted texts, then seven empty lists of fax ids.
    Bytes expected{5, 0, 0, 0, 19, 0};
    for (char c : std::string("2026-03-01 08:00:05"))
        expected.push_back(uint8_t(c));
    expected.insert(expected.end(), {19, 0});
    for (char c : std::string("2026-03-31 18:30:00"))
        expected.push_back(uint8_t(c));
    expected.resize(expected.size() + 7 * 4, 0);
    EXPECT_EQ(BodyOf(157), expected);

    // Cancel sends nothing.
    OnNextModal<CDlgSelData>([](CDlgSelData* dialog) { dialog->reject(); });
    frame.OnCommand(32856);
    EXPECT_EQ(CountReceived(157), 1u);

    // Offline, the history cannot be fetched: message 1758 and no dialog.
    CServer::m_enumLogMode = LOGIN_OFFLINE;
    frame.OnCommand(32856);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("连接服务器失败。"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(CountReceived(157), 1u);
    frame.OnClose();
}

// A name service that answers "fax.test" with the loopback address, a second and a half late.
std::vector<uint32_t> SlowNameService(const QByteArray& name)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return name == "fax.test" ? std::vector<uint32_t>{htonl(INADDR_LOOPBACK)} : std::vector<uint32_t>{};
}

// While the server's name is still being looked up the history cannot be fetched yet, and the
// message says the client is still connecting, as the connection comes up a moment later; once
// connecting has failed (the server refuses), it says so.
TEST_F(DocTest, HistoryBeforeTheConnectionCameUpSaysWhetherItIsStillConnecting)
{
    struct InPlace {
        CHostLookup::Resolver previous = CHostLookup::SetResolver(&SlowNameService);
        ~InPlace() { CHostLookup::SetResolver(previous); }
    } nameService;
    CMainFrame frame;
    ClockedDoc doc(&frame);
    CreateConnect(u"fax.test", server.Port());
    ASSERT_EQ(IsConnected(), 0);
    frame.OnCommand(32856);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("正在连接服务器，请稍候再试。"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(PumpUntil([] { return IsConnected() == 1; }, 6000)) << "the connection came up a moment later";

    // A port nobody listens on: the connect is refused.
    uint16_t closedPort = 0;
    {
        TestFaxServer gone;
        closedPort = gone.Port();
    }
    CreateConnect(u"127.0.0.1", closedPort);
    EXPECT_TRUE(PumpUntil([] { return IsStillConnecting() == 0; }));
    boxes.clear();
    frame.OnCommand(32856);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("连接服务器失败。"));
    frame.OnClose();
}

} // namespace
