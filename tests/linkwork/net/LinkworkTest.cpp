/*
 * Exercises the Linkwork client against a TestFaxServer on the loopback address, comparing what
 * the client claims to have sent with the frames the server decoded. The connection, the send
 * queue and the send thread belong to the process rather than to a test object, so the fixture
 * takes them down after each test. Frames move only once a connection is up and StartSendProc has
 * run, which lets a test fill the queue first and release it later. Connection changes are awaited
 * with PumpUntil, because they are reported while the test thread pumps events. To prove that
 * something was not sent, tests queue a marker frame with opcode 165 and check what arrived ahead
 * of it.
 */
#include "NetTestSupport.h"

#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBUsrCfg.h"
#include "CLinkwork.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "Linkwork.h"
#include "RegisteredMainWnd.h"
#include "WinTimers.h"

#include <pthread.h>
#include <time.h>

#include <thread>

namespace {

// The whole frame as the server reads it: it opens with 0xF3, the protocol byte Queue also uses,
// and ends with 0x80, the opcode 128 that the keep-alive tests look for.
const Bytes kKeepAlive = {0xF3, 0x01, 0x00, 0x00, 0x00, 0x80};

// Builds a frame and hands it to SendPacket with false, so ownership stays here. The packet is a
// local that dies on return, so the queue must not depend on it afterwards. An empty body skips
// the write and gives a frame with an opcode only.
void Queue(uint8_t opcode, const Bytes& body)
{
    CSafeMemFile file(512);
    if (!body.empty())
        file.Write(body.data(), unsigned(body.size()));
    Packet packet(&file, 0xF3, opcode);
    SendPacket(&packet, false);
}

// Reads the CPU time a thread has used, not elapsed time, so a sleeping thread adds nothing.
// Seconds and nanoseconds are joined into milliseconds: 1 s and 500000000 ns give 1500. A thread
// without a readable clock gives -1.
double ThreadCpuMs(unsigned long thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(static_cast<pthread_t>(thread), &clock) != 0)
        return -1;
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

class LinkworkTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Sending stops before the connection closes, and the queue is emptied last, when no send
        // thread is left to take from it. ClearSend works on one opcode at a time, hence the loop
        // over all 256 values of a byte.
        StopSendProc();
        CloseConnect();
        UnInitLinkwork();
        // The queue outlives a closed connection; the next test starts empty.
        for (int opcode = 0; opcode < 256; ++opcode)
            ClearSend(opcode);
    }

    void Connect(TestFaxServer& server)
    {
        // Both ends are awaited, since the client can see the connection before the server has
        // accepted it.
        CreateConnect(u"127.0.0.1", server.Port());
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
        ASSERT_TRUE(PumpUntil([&server] { return server.IsClientConnected(); }));
    }
};

int g_notified = 0;
void CountingCallback(int, const void*) { ++g_notified; }
void OtherCallback(int, const void*) {}
void InsertProc(const Record_s*) {}
void RemoveProc(const Record_s*) {}
void TreeProc(int) {}

} // namespace

TEST_F(LinkworkTest, ConnectedOnlyOnceTheConnectIsReported)
{
    TestFaxServer server;
    CreateConnect(u"127.0.0.1", server.Port());
    // No events have been pumped since CreateConnect, so the connection cannot have been reported
    // yet.
    EXPECT_EQ(IsConnected(), 0);
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
    CloseConnect();
    EXPECT_EQ(IsConnected(), 0);
    EXPECT_FALSE(CLinkwork::Connection().IsAutoConnecting());
}

TEST_F(LinkworkTest, KeepAliveGoesOutOnlyWhileConnected)
{
    EXPECT_EQ(InitLinkwork(), 1);
    EXPECT_NE(CLinkwork::KeepAliveTimer(), 0u);
    // The interval is in milliseconds. At 40 seconds the timer stays out of the way of the short
    // waits below, so the test calls KeepAlive itself.
    EXPECT_EQ(GetTimerInterval(CLinkwork::KeepAliveTimer()), 40000u);
    TestFaxServer server;
    ASSERT_NE(StartSendProc(), 0u);

    CLinkwork::KeepAlive();   // never connected
    Connect(server);
    CLinkwork::KeepAlive();
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.ReceivedBytes(), kKeepAlive);

    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
    CLinkwork::KeepAlive();   // dropped: not queued while the connection is down
    // The client reconnects on its own after the server drops it, which the second accept shows.
    ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == 2 && IsConnected() == 1; }, 3000));
    // A frame queued now goes behind anything queued before: once it is read, so is all before it.
    Queue(165, {});
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 2 && server.Opcodes().back() == 165; }));
    // Of the three KeepAlive calls only the one made while connected appears, as 128.
    EXPECT_EQ(server.Opcodes(), (std::vector<uint8_t>{128, 165}));

    UnInitLinkwork();
    EXPECT_EQ(CLinkwork::KeepAliveTimer(), 0u);
}

TEST_F(LinkworkTest, ClearSendOfUploadPartsLeavesTheKeepAlive)
{
    TestFaxServer server;
    Connect(server);   // the send thread is not running: everything stays queued
    for (uint8_t part = 0; part < 3; ++part)
        Queue(132, Bytes(2048, part));
    CLinkwork::KeepAlive();
    // Removal goes by opcode: the three parts carry 132 and go, while the keep-alive carries 128
    // and stays.
    ClearSend(132);
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.ReceivedBytes(), kKeepAlive);
    // Anything left queued was queued before this frame, and is read before it.
    Queue(165, {});
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 2; }));
    EXPECT_EQ(server.Opcodes(), (std::vector<uint8_t>{128, 165}));
}

TEST_F(LinkworkTest, ManyPartsArriveWholeAndInOrder)
{
    TestFaxServer server;
    Connect(server);
    ASSERT_NE(StartSendProc(), 0u);
    // Sizes vary so that batches of frames end at every kind of place, empty bodies included.
    constexpr int kParts = 2000;
    // Part 0 is empty, part 135 has 4995 bytes and part 136 wraps round to 32. As 37 shares no
    // factor with 5000, no size repeats within the 2000 parts. Opcodes run from 128 to 187, so
    // they fit a byte.
    auto sizeOf = [](int i) { return size_t(i * 37 % 5000); };
    for (int i = 0; i < kParts; ++i)
        Queue(uint8_t(128 + i % 60), Sequence(sizeOf(i), uint8_t(i)));
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == kParts; }, 10000));
    const auto frames = server.Frames();
    for (int i = 0; i < kParts; ++i) {
        ASSERT_EQ(frames[i].opcode, 128 + i % 60);
        ASSERT_EQ(frames[i].body, Sequence(sizeOf(i), uint8_t(i))) << i;
    }
    EXPECT_EQ(server.DecodeErrors(), 0);
}

TEST_F(LinkworkTest, StartingTheSendThreadTwiceLeavesOne)
{
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_NE(StartSendProc(), 0u);
    // The count is allowed time to settle at one, then checked again after a further 20 ms to show
    // that the remaining thread stays.
    ASSERT_TRUE(PumpUntil([] { return CLinkwork::SendThreadCount() == 1; }));
    PumpFor(20);
    EXPECT_EQ(CLinkwork::SendThreadCount(), 1);
    EXPECT_NE(StopSendProc(), 0);
    EXPECT_EQ(CLinkwork::SendThreadCount(), 0);
    // With no thread left to stop, the result is zero.
    EXPECT_EQ(StopSendProc(), 0);
}

// How long the shut-down takes is the send-path benchmark's (bench_linkwork_net).
TEST_F(LinkworkTest, ShutDownEndsEveryThread)
{
    TestFaxServer server;
    InitLinkwork();
    Connect(server);
    ASSERT_NE(StartSendProc(), 0u);
    // Frames are still being queued right up to the shut-down, so it has to cope with unsent work.
    for (int i = 0; i < 50; ++i)
        Queue(132, Bytes(2048, 1));
    StopSendProc();
    CloseConnect();
    UnInitLinkwork();
    EXPECT_EQ(CLinkwork::SendThreadCount(), 0);
    EXPECT_EQ(IsConnected(), 0);
    EXPECT_FALSE(CLinkwork::Connection().IsAutoConnecting()) << "nothing connects again after CloseConnect";
    EXPECT_EQ(server.AcceptCount(), 1);
}

TEST_F(LinkworkTest, SendThreadIdlesWithoutCpuAndWaitsWhenThePeerStopsReading)
{
    TestFaxServer server(4096);
    Connect(server);
    const unsigned long thread = StartSendProc();
    ASSERT_NE(thread, 0u);
    PumpFor(50);
    double before = ThreadCpuMs(thread);
    PumpFor(500);
    // A thread that polled in a loop would use close to the full 500 ms. The limit of 20 ms leaves
    // room only for brief wake-ups.
    EXPECT_LT(ThreadCpuMs(thread) - before, 20.0) << "idle";

    server.SetReading(false);
    // About 4 MB of bodies, 2000 times 2048 bytes, is queued so that the unread data backs up as
    // far as the client's socket.
    for (int i = 0; i < 2000; ++i)
        Queue(132, Bytes(2048, 7));
    ASSERT_TRUE(PumpUntil([] { return CLinkwork::Connection().IsBusy(); }, 10000)) << "the socket's buffers fill up";
    before = ThreadCpuMs(thread);
    PumpFor(500);
    EXPECT_LT(ThreadCpuMs(thread) - before, 50.0) << "blocked peer";
    EXPECT_GT(CLinkwork::Connection().GetPendingSize(), 0u);

    server.SetReading(true);
    // All 2000 frames must still arrive once reading resumes, so the stall may delay data but not
    // lose or damage it.
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 2000; }, 10000))
        << server.FrameCount() << " frames, " << server.DecodeErrors() << " errors, pending "
        << CLinkwork::Connection().GetPendingSize() << " state " << int(CLinkwork::Connection().GetState())
        << " busy " << CLinkwork::Connection().IsBusy() << " bytes " << server.ReceivedByteCount();
    EXPECT_EQ(server.DecodeErrors(), 0);
}

TEST_F(LinkworkTest, RegistrationsReturnWhatTheyRegistered)
{
    // Each setter returns the value now in force, not the previous one. Null is accepted here and
    // clears the registration, unlike in RegMsgCallback. Ending on null and 0 also leaves nothing
    // registered for later tests.
    EXPECT_EQ(SetInsertRec(InsertProc), &InsertProc);
    EXPECT_EQ(SetListRemoveRec(RemoveProc), &RemoveProc);
    EXPECT_EQ(SetUpdateTreeNum(TreeProc), &TreeProc);
    EXPECT_EQ(SetInsertRec(nullptr), nullptr);
    EXPECT_EQ(SetListRemoveRec(nullptr), nullptr);
    EXPECT_EQ(SetUpdateTreeNum(nullptr), nullptr);

    EXPECT_EQ(SetMainWnd(17), 17u);
    EXPECT_EQ(GetRegisteredMainWnd(), 17u);   // message boxes fall back to it
    EXPECT_EQ(CLinkwork::MainWnd(), 17u);
    EXPECT_EQ(SetMainWnd(0), 0u);
    EXPECT_EQ(GetRegisteredMainWnd(), 0u);
    EXPECT_EQ(SetMainViewWnd(5), 5u);
    EXPECT_EQ(SetMainViewWnd(0), 0u);
    EXPECT_EQ(SetLoginWnd(6), 6u);
    EXPECT_EQ(SetLoginWnd(0), 0u);
}

TEST_F(LinkworkTest, NullMessageCallbackKeepsTheEarlierOne)
{
    EXPECT_EQ(RegMsgCallback(CountingCallback), 1);
    EXPECT_EQ(RegMsgCallback(nullptr), 0);
    // The counter is global, so it is reset just before the notification it measures.
    g_notified = 0;
    CLinkwork::NotifyMsg(LW_NOTIFY_ARRIVED, nullptr);
    EXPECT_EQ(g_notified, 1);
    EXPECT_EQ(RegMsgCallback(OtherCallback), 1);
    CLinkwork::NotifyMsg(LW_NOTIFY_ARRIVED, nullptr);
    // The second notification went to OtherCallback, so the count stays at 1: a new callback
    // replaces the old one instead of joining it.
    EXPECT_EQ(g_notified, 1);
}

TEST_F(LinkworkTest, QueuedWhileClosedIsDropped)
{
    TestFaxServer server;
    Connect(server);
    CloseConnect();
    Queue(165, {});
    // Allocated on the heap because passing true gives the packet away, even when it is dropped.
    // It must not be touched after the call.
    auto* handed = new Packet(165, 0, 0xF3, false);
    SendPacket(handed, true);   // freed by the library
    EXPECT_EQ(CLinkwork::Connection().GetPendingSize(), 0u);
}

TEST_F(LinkworkTest, WithoutAUserNothingIsSentOrQueued)
{
    TestFaxServer server;
    Connect(server);
    char16_t channels[256 * 4] = {};
    EXPECT_EQ(GetSendCh(channels), 0);
    EXPECT_EQ(channels[0], u'\0');
    EXPECT_EQ(SendFax(u"t", u"123", u"/nonexistent.tif", 0, u"", -1, u"trade"), 0);
    StartSending();
    StopSending();
    // Anything queued above was queued before this frame, and would be read before it.
    ASSERT_NE(StartSendProc(), 0u);
    Queue(165, {});
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 1; }));
    // The send thread starts only after the calls above, so a frame from one of them would show up
    // ahead of 165 in this exact comparison.
    EXPECT_EQ(server.Opcodes(), std::vector<uint8_t>{165});
}

TEST_F(LinkworkTest, CloseConnectStoresThePreferencesOfTheOpenDatabase)
{
    // The result tells whether preferences were stored: 0 without an open database, 1 with one.
    EXPECT_EQ(CloseConnect(), 0);   // no database open
    ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("netuser")));
    CServer::m_UsrPref.nIntervalMin = 37;
    CServer::m_UsrPref.strPrinter = QStringLiteral("打印机");
    TestFaxServer server;
    Connect(server);
    EXPECT_EQ(CloseConnect(), 1);
    EXPECT_EQ(IsConnected(), 0);
    // Read back from the database rather than from m_UsrPref, and before UnInitLinkwork closes it.
    UsrCfg_s stored;
    ASSERT_TRUE(CDBUsrCfg::GetGlobalCfg(stored));
    EXPECT_EQ(stored.nIntervalMin, 37);
    EXPECT_EQ(stored.strPrinter, QStringLiteral("打印机"));
    UnInitLinkwork();   // closes the database
    EXPECT_EQ(CloseConnect(), 0);
    // The preferences are static, so the defaults are put back for the tests that follow.
    CServer::m_UsrPref = UsrCfg_s();
}

TEST(FaxNotify, TextsAreCutTo255CharactersWithTheirZero)
{
    FaxNotify_s notify;
    // Filling the array first proves that the closing zero is written by CopyNotifyText and was
    // not there already. Of the 300 characters, 255 land in places 0 to 254 and the zero takes
    // place 255.
    std::fill(std::begin(notify.Title), std::end(notify.Title), u'x');
    CLinkwork::CopyNotifyText(notify.Title, QString(300, QChar(u'传')));
    EXPECT_EQ(notify.Title[254], u'传');
    EXPECT_EQ(notify.Title[255], u'\0');
    CLinkwork::CopyNotifyText(notify.Numbers, QStringLiteral("123|456"));
    EXPECT_EQ(std::u16string(notify.Numbers), u"123|456");
    CLinkwork::CopyNotifyText(notify.TradeID, QString());
    EXPECT_EQ(notify.TradeID[0], u'\0');
    // Pins the structure's layout size: adding a field or resizing an array fails here.
    EXPECT_EQ(sizeof(FaxNotify_s), 2068u);
}

TEST_F(LinkworkTest, InitWithoutAnEventLoopReportsFailure)
{
    // Starts at -1 so that a 0 can only have come from InitLinkwork. The join makes the result
    // ready to read.
    int result = -1;
    std::thread([&result] { result = InitLinkwork(); }).join(); // a plain thread runs no timers
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CLinkwork::KeepAliveTimer(), 0u);
}

// A host name travels as text in the wire code page and is read back in it: full-width digits
// and stops, sent by a Chinese system as code page 936 bytes, name the loopback address.
TEST_F(LinkworkTest, ANonAsciiHostNameIsReadInTheWireCodePage)
{
    // LC_ALL applies to the whole process, so the outcome is kept in a variable and the setting
    // put back before it is checked.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    TestFaxServer server;
    CreateConnect(u"\uFF11\uFF12\uFF17\uFF0E\uFF10\uFF0E\uFF10\uFF0E\uFF11", server.Port());
    const bool connected = PumpUntil([] { return IsConnected() == 1; }, 5000);
    qputenv("LC_ALL", saved);
    EXPECT_TRUE(connected);
}
