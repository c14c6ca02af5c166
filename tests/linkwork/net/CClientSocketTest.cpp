#include "NetTestSupport.h"

#include "CClientSocket.h"
#include "CHostLookup.h"
#include "CLinkwork.h"
#include "COPFaxAuditError.h"
#include "COPSTime.h"
#include "CServer.h"
#include "Linkwork.h"
#include "TimerTicks.h"
#include "WinTimers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct Message {
    unsigned int msg;
    uint8_t opcode;
    Bytes body;
    WParam wParam = 0;   // of the messages that carry no packet
};

// The library's one connection, connected to a fresh test server, with the send thread running.
class ClientSocketTest : public ::testing::Test {
protected:
    TestFaxServer server;
    std::vector<Message> mainFrame;
    WndHandle frameWnd = 0;

    void SetUp() override
    {
        CServer::m_bAllowAutoConnect = true;
        CreateConnect(u"127.0.0.1", server.Port());
        ASSERT_NE(StartSendProc(), 0u);
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
        ASSERT_TRUE(PumpUntil([this] { return server.IsClientConnected(); }));
    }

    void TearDown() override
    {
        SetMainWnd(0);
        SetMainViewWnd(0);
        SetLoginWnd(0);
        if (frameWnd)
            UnregisterMsgTarget(frameWnd);
        StopSendProc();
        CloseConnect();
        CServer::m_bAllowAutoConnect = true;
        CServer::m_ServerTimeDiff = 0;
        for (int opcode = 0; opcode < 256; ++opcode)
            ClearSend(opcode);
    }

    void RegisterMainFrame()
    {
        frameWnd = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam) -> LResult {
            // The answer to a time request is told after the time was taken; the tests here wait
            // for what the packets behind it bring.
            if (msg == WM_LW_SERVERTIME)
                return 0;
            // The end of a connection carries its number, a refused log-on the server's result, a
            // lost request its opcode; no packet.
            const bool carriesPacket = msg != WM_LW_DISCONNECTED && msg != WM_LW_LOGONREFUSED && msg != WM_LW_REQUESTLOST;
            const auto* packet = carriesPacket ? reinterpret_cast<const Packet*>(w) : nullptr;
            mainFrame.push_back({msg, packet ? packet->opcode : uint8_t(0), packet ? BodyOf(packet) : Bytes(),
                                 carriesPacket ? WParam(0) : w});
            return 0;
        });
        SetMainWnd(frameWnd);
    }
};

} // namespace

TEST_F(ClientSocketTest, RepliesForTheMainFrameArriveInOrderWhileOneIsRegistered)
{
    RegisterMainFrame();
    server.SendRaw(Concat({TestFaxServer::EncodeFrame(133, {1}), TestFaxServer::EncodeFrame(134, {2, 2}),
                           TestFaxServer::EncodeFrame(175, {3, 3, 3}), TestFaxServer::EncodeFrame(162, {9})}));
    ASSERT_TRUE(PumpUntil([this] { return mainFrame.size() == 4; }));
    EXPECT_EQ(mainFrame[0].msg, WM_LW_USERINFOREPLY);
    EXPECT_EQ(mainFrame[0].opcode, 133);
    EXPECT_EQ(mainFrame[0].body, Bytes{1});
    EXPECT_EQ(mainFrame[1].msg, WM_LW_PASSWORDREPLY);
    EXPECT_EQ(mainFrame[1].body, (Bytes{2, 2}));
    EXPECT_EQ(mainFrame[2].msg, WM_LW_AUDITERROR);
    EXPECT_EQ(mainFrame[2].opcode, 175);
    EXPECT_EQ(mainFrame[3].msg, WM_LW_REGISTERREPLY);
    EXPECT_EQ(mainFrame[3].opcode, 162);
    EXPECT_EQ(mainFrame[3].body, Bytes{9});

    // Unregistered, and a stale handle: dropped without harm.
    SetMainWnd(0);
    server.SendFrame(133, {9});
    const WndHandle stale = frameWnd;
    UnregisterMsgTarget(frameWnd);
    frameWnd = 0;
    SetMainWnd(stale);
    server.SendFrame(134, {9});
    server.SendFrame(175, {9});
    server.SendFrame(162, {9});
    server.SendFrame(165, Bytes(8, 0));   // a marker that everything before it was dispatched
    ASSERT_TRUE(PumpUntil([] { return CServer::m_ServerTimeDiff != 0; }));
    EXPECT_EQ(mainFrame.size(), 4u);
    EXPECT_EQ(IsConnected(), 1);
}

TEST_F(ClientSocketTest, ServerTimeSetsTheDifference)
{
    Bytes body;
    TestFaxServer::PutUInt64(body, uint64_t(std::time(nullptr)) + 3600);
    server.SendFrame(165, body);
    ASSERT_TRUE(PumpUntil([] { return CServer::m_ServerTimeDiff != 0; }));
    EXPECT_NEAR(double(CServer::m_ServerTimeDiff), 3600.0, 1.0);

    body.clear();
    TestFaxServer::PutUInt64(body, uint64_t(std::time(nullptr)) - 120);
    server.SendFrame(165, body);
    ASSERT_TRUE(PumpUntil([] { return CServer::m_ServerTimeDiff < 0; }));
    EXPECT_NEAR(double(CServer::m_ServerTimeDiff), -120.0, 1.0);

    // A time cut short changes nothing; the 133 behind them tells when they were handled.
    RegisterMainFrame();
    for (size_t cut : {7, 0, 1})
        server.SendFrame(165, Bytes(body.begin(), body.begin() + std::ptrdiff_t(cut)));
    server.SendFrame(133, {1});
    ASSERT_TRUE(PumpUntil([this] { return mainFrame.size() == 1; }));
    EXPECT_NEAR(double(CServer::m_ServerTimeDiff), -120.0, 1.0);
}

// Times no date can be shown for are a broken server clock: ignored, the difference kept. The
// difference of an accepted time never leaves the signed 64-bit range, nor does the local clock
// plus it.
TEST_F(ClientSocketTest, AServerTimeBeyondTheYear9999IsIgnored)
{
    RegisterMainFrame();
    const int64_t now = int64_t(std::time(nullptr));
    struct Case {
        uint64_t serverTime;
        bool taken;
    } cases[] = {
        {0x8000000000000000ULL, false},
        {0xFFFFFFFFFFFFFFFFULL, false},
        {0x7FFFFFFFFFFFFFFFULL, false},
        {253402300800ULL, false},   // 10000-01-01 00:00:00
        {253402300799ULL, true},    // 9999-12-31 23:59:59
        {0, true},
        {uint64_t(now) + 60, true},
    };
    int64_t expected = 0;
    for (const Case& c : cases) {
        Bytes body;
        TestFaxServer::PutUInt64(body, c.serverTime);
        mainFrame.clear();
        server.SendFrame(165, body);
        server.SendFrame(133, {1});   // handled once the 133 behind it arrived
        ASSERT_TRUE(PumpUntil([this] { return mainFrame.size() == 1; })) << c.serverTime;
        if (c.taken)
            expected = int64_t(c.serverTime) - now;
        EXPECT_NEAR(double(CServer::m_ServerTimeDiff), double(expected), 2.0) << c.serverTime;
        int64_t serverNow = 0;
        ASSERT_FALSE(__builtin_add_overflow(int64_t(std::time(nullptr)), CServer::m_ServerTimeDiff, &serverNow))
            << c.serverTime;
        EXPECT_GE(serverNow, -2) << c.serverTime;
        EXPECT_LE(serverNow, int64_t(253402300799) + 2) << c.serverTime;
    }
    EXPECT_EQ(IsConnected(), 1);
}

TEST_F(ClientSocketTest, IgnoredOpcodesChangeNothing)
{
    RegisterMainFrame();
    Bytes stream;
    for (int op : {127, 128, 129, 131, 140, 141, 146, 147, 150, 157, 161, 163, 166, 171, 191, 193, 255, 0})
        stream = Concat({stream, TestFaxServer::EncodeFrame(uint8_t(op), {1, 2, 3})});
    stream = Concat({stream, TestFaxServer::EncodeFrame(133, {4})});
    server.SendRaw(stream);
    ASSERT_TRUE(PumpUntil([this] { return mainFrame.size() == 1; }));
    EXPECT_EQ(mainFrame[0].opcode, 133);
    EXPECT_EQ(IsConnected(), 1);
    EXPECT_EQ(server.AcceptCount(), 1);
}

TEST_F(ClientSocketTest, LoginReplyGoesToTheLoginWindowAsACopyItOwns)
{
    std::vector<Bytes> replies;
    const WndHandle loginWnd = RegisterMsgTarget(nullptr, [&replies](unsigned int msg, WParam w, LParam) -> LResult {
        EXPECT_EQ(msg, WM_LW_LOGINREPLY);
        Packet* copy = reinterpret_cast<Packet*>(w);
        replies.push_back(BodyOf(copy));
        delete copy;
        return 0;
    });
    SetLoginWnd(loginWnd);
    server.SendFrame(130, {0, 0, 7, 3, 0});
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], (Bytes{0, 0, 7, 3, 0}));

    // Without a log-on window (and already logged on) nothing changes.
    SetLoginWnd(0);
    CServer::m_bLogin = true;
    server.SendFrame(130, {0, 0, 7, 3, 0});
    server.SendFrame(165, Bytes(8, 0));
    ASSERT_TRUE(PumpUntil([] { return CServer::m_ServerTimeDiff != 0; }));
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_TRUE(CServer::m_bLogin);
    CServer::m_bLogin = false;
    UnregisterMsgTarget(loginWnd);
}

// The answer to the log-on a connect sent again for the user logged on: an acceptance changes
// nothing; a refusal ends the log-on (no log-on at later connects), takes the user offline, closes
// the connection and stops automatic connection, and tells the main frame the server's reason.
TEST_F(ClientSocketTest, ARefusedLogOnAtAConnectTakesTheUserOfflineAndIsNotSentAgain)
{
    RegisterMainFrame();
    struct Case {
        uint8_t result;
        bool refused;
    };
    const Case cases[] = {{0, false}, {5, false}, {2, true}, {3, true}, {4, true}, {14, true}, {15, true}, {16, true}, {17, true}, {18, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        mainFrame.clear();
        CServer::m_bLogin = true;
        CServer::SetLogMode(LOGIN_ONLINE);
        server.SendFrame(130, {0, 0, 7, 3, c.result});
        if (!c.refused) {
            // Handled once the 133 behind it arrived.
            server.SendFrame(133, {1});
            ASSERT_TRUE(PumpUntil([this] { return !mainFrame.empty(); }));
            EXPECT_EQ(mainFrame[0].msg, WM_LW_USERINFOREPLY);
            EXPECT_TRUE(CServer::m_bLogin);
            EXPECT_FALSE(CServer::IsOffline());
            EXPECT_EQ(IsConnected(), 1);
            continue;
        }
        ASSERT_TRUE(PumpUntil([this] {
            return std::any_of(mainFrame.begin(), mainFrame.end(), [](const Message& m) { return m.msg == WM_LW_LOGONREFUSED; });
        }));
        const Message& told = mainFrame.back();
        EXPECT_EQ(told.msg, WM_LW_LOGONREFUSED);
        EXPECT_EQ(told.wParam, WParam(c.result));
        EXPECT_EQ(mainFrame.front().msg, WM_LW_DISCONNECTED) << "the requests asked on it are told lost first";
        EXPECT_FALSE(CServer::m_bLogin);
        EXPECT_TRUE(CServer::IsOffline());
        EXPECT_FALSE(CServer::m_bAllowAutoConnect);
        EXPECT_EQ(IsConnected(), 0);

        // At the user's word the client connects again, without the refused log-on.
        server.ClearReceived();
        const int accepts = server.AcceptCount();
        CServer::m_bAllowAutoConnect = true;
        ASSERT_TRUE(PumpUntil([this, accepts] { return server.AcceptCount() == accepts + 1 && IsConnected() == 1; }));
        COPSTime::SendReqTime();
        ASSERT_TRUE(PumpUntil([this] { return server.FrameCount() >= 1; }));
        EXPECT_EQ(server.Frames().front().opcode, 165) << "no log-on ahead of it";
    }
    CServer::m_bLogin = false;
    CServer::SetLogMode(LOGIN_OFFLINE);
}

TEST_F(ClientSocketTest, FramingErrorClosesAndAutomaticConnectionReconnects)
{
    struct Case {
        const char* name;
        Bytes bad;
    };
    const Case cases[] = {
        {"protocol byte", TestFaxServer::EncodeFrame(133, {1}, 0x00)},
        {"oversized length", TestFaxServer::EncodeHeader(0xF3, 2000002, 133)},
    };
    int accepts = server.AcceptCount();
    for (const Case& c : cases) {
        server.SendRaw(c.bad);
        ASSERT_TRUE(PumpUntil([this, accepts] { return server.AcceptCount() == accepts + 1; }, 3000)) << c.name;
        ++accepts;
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; })) << c.name;
    }
    // The new connection reads frames again.
    RegisterMainFrame();
    server.SendFrame(134, {5});
    ASSERT_TRUE(PumpUntil([this] { return mainFrame.size() == 1; }));
}

// The time it takes on a real machine is the send-path benchmark's (bench_linkwork_net).
TEST_F(ClientSocketTest, DroppedConnectionIsReestablishedOnTheNextTickOfTheOneSecondTimer)
{
    const CClientSocket& connection = CLinkwork::Connection();
    ASSERT_EQ(GetTimerInterval(connection.AutoConnectTimer()), CClientSocket::AUTO_CONNECT_INTERVAL_MS);
    TimerTicks ticks([&connection] { return connection.AutoConnectTimer(); });
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([this] { return server.AcceptCount() == 2; }, 10000));
    EXPECT_GE(ticks.Count(), 1) << "made again by a tick of the timer";
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
}

TEST_F(ClientSocketTest, AnEndedConnectionDropsItsUnsentChecksAndTellsTheMainFrameOnce)
{
    RegisterMainFrame();
    // Nothing goes out while the send thread stands: the check and a keep-alive wait queued.
    ASSERT_NE(StopSendProc(), 0);
    COPFaxAuditError::SendAuditError(7, 1, 0);
    CLinkwork::KeepAlive();
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
    ASSERT_TRUE(PumpUntil([this] { return server.AcceptCount() == 2 && IsConnected() == 1; }, 3000));
    ASSERT_NE(StartSendProc(), 0u);
    CLinkwork::KeepAlive();
    ASSERT_TRUE(PumpUntil([this] { return server.FrameCount() == 1; }));
    PumpFor(100);
    const std::vector<TestFaxServer::Frame> frames = server.Frames();
    ASSERT_EQ(frames.size(), 1u) << "nothing asked on the old connection reaches the new one";
    EXPECT_EQ(frames[0].opcode, 128);
    EXPECT_EQ(frames[0].connection, 2);
    const auto told = std::count_if(mainFrame.begin(), mainFrame.end(),
                                    [](const Message& m) { return m.msg == WM_LW_DISCONNECTED; });
    EXPECT_EQ(told, 1) << "once per connection that ended, not per reconnection attempt";
}

TEST_F(ClientSocketTest, AConnectionTheClientEndsItselfDropsItsUnsentChecksAndTellsTheMainFrame)
{
    // The client closes its own connection on a framing error, and when automatic connection is
    // switched off; automatic connection stays off until the end is seen, so no reconnection
    // hides it.
    struct Case {
        const char* name;
        bool framingError;
    };
    const Case cases[] = {{"framing error", true}, {"automatic connection off", false}};
    RegisterMainFrame();
    int accepts = server.AcceptCount();
    for (const Case& c : cases) {
        mainFrame.clear();
        server.ClearReceived();
        // Nothing goes out while the send thread stands: the check and a keep-alive wait queued.
        ASSERT_NE(StopSendProc(), 0) << c.name;
        COPFaxAuditError::SendAuditError(7, 1, 0);
        CLinkwork::KeepAlive();
        CServer::m_bAllowAutoConnect = false;
        if (c.framingError)
            server.SendRaw(TestFaxServer::EncodeFrame(133, {1}, 0x00));
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }, 3000)) << c.name;
        const auto told = [this] {
            return std::count_if(mainFrame.begin(), mainFrame.end(),
                                 [](const Message& m) { return m.msg == WM_LW_DISCONNECTED; });
        };
        EXPECT_TRUE(PumpUntil([&] { return told() >= 1; })) << c.name;
        // No connection is made while automatic connection is off, so no other end can be told.
        EXPECT_EQ(told(), 1) << c.name;

        CServer::m_bAllowAutoConnect = true;
        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == accepts + 1 && IsConnected() == 1; }, 3000))
            << c.name;
        ++accepts;
        ASSERT_NE(StartSendProc(), 0u) << c.name;
        CLinkwork::KeepAlive();
        ASSERT_TRUE(PumpUntil([this] { return server.FrameCount() == 1; })) << c.name;
        PumpFor(100);
        const std::vector<TestFaxServer::Frame> frames = server.Frames();
        ASSERT_EQ(frames.size(), 1u) << c.name << ": nothing asked on the old connection reaches the new one";
        EXPECT_EQ(frames[0].opcode, 128) << c.name;
        EXPECT_EQ(frames[0].connection, accepts) << c.name;
    }
}

// A user logged on, whose log-on every new connection opens with.
void LogOnAs(const QString& loginId)
{
    UserInfo_s user;
    user.SUserID = 7;
    user.LoginID = loginId;
    user.SPassWord = QStringLiteral("0123456789abcdef0123456789abcdef");
    CServer::SetUserInfo(user, true);
    CServer::m_bLogin = true;
}

// Frames queued on a connection that ends never go out on the next one, which opens with its log-on
// (the server drops every request read before it); a group bound to the connection that ended is
// told dropped. What is queued on the new connection goes behind its log-on.
namespace {

// The server accepts every log-on a connect sends again: what waits behind it goes then.
void AcceptEveryReLogOn(TestFaxServer& server, const TestFaxServer::Frame& frame)
{
    if (frame.opcode == 129)
        server.SendFrame(130, TestFaxServer::Bytes{0, 0, 0, 0, 0});
}

} // namespace

TEST_F(ClientSocketTest, ANewConnectionReadsTheLogOnFirstAndNothingBoundToTheOldOne)
{
    struct Case {
        const char* name;
        bool framingError;   // the client closes; else the server does
    };
    const Case cases[] = {{"the server closes", false}, {"the client closes on a framing error", true}};
    LogOnAs(QStringLiteral("approver"));
    server.SetFrameHook(AcceptEveryReLogOn);
    int accepts = server.AcceptCount();
    for (const Case& c : cases) {
        server.ClearReceived();
        // Nothing goes out while the send thread stands: a decision bound to this connection and a
        // keep-alive wait queued.
        ASSERT_NE(StopSendProc(), 0) << c.name;
        const unsigned int decision = BeginConnectionGroup(ConnectionNumber());
        Packet picture(132, 3, CPacketSocket::PROTOCOL, true);
        Packet audit(146, 2, CPacketSocket::PROTOCOL, true);
        CLinkwork::Connection().SendPacket(&picture, false, decision);
        CLinkwork::Connection().SendPacket(&audit, false, decision);
        CLinkwork::KeepAlive();
        if (c.framingError)
            server.SendRaw(TestFaxServer::EncodeFrame(133, {1}, 0x00));
        else
            server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == accepts + 1 && IsConnected() == 1; }, 3000))
            << c.name;
        ++accepts;
        EXPECT_EQ(TakeGroupFate(decision), LW_GROUP_DROPPED) << c.name;
        CLinkwork::KeepAlive();
        ASSERT_NE(StartSendProc(), 0u) << c.name;
        ASSERT_TRUE(PumpUntil([this] { return server.FrameCount() == 2; })) << c.name;
        PumpFor(100);
        std::vector<uint8_t> read;
        for (const TestFaxServer::Frame& frame : server.Frames()) {
            EXPECT_EQ(frame.connection, accepts) << c.name;
            read.push_back(frame.opcode);
        }
        EXPECT_EQ(read, (std::vector<uint8_t>{129, 128})) << c.name;
    }
    server.SetFrameHook({});
    CServer::m_bLogin = false;
    CServer::SetUserInfo(UserInfo_s(), true);
}

// A connection that ends before any of its log-on went out (a relay or proxy that accepts and
// closes while the server restarts) takes that log-on along: however many such connections came
// before, the one that carries requests opens with one log-on, its own.
TEST_F(ClientSocketTest, EachConnectionOpensWithOneLogOnHowManyEverEndedBeforeTheirsWentOut)
{
    LogOnAs(QStringLiteral("approver"));
    server.SetFrameHook(AcceptEveryReLogOn);
    int accepts = server.AcceptCount();
    // Nothing goes out while the send thread stands: each connection's log-on waits queued.
    ASSERT_NE(StopSendProc(), 0);
    for (int ended = 0; ended < 2; ++ended) {
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == accepts + 1 && IsConnected() == 1; }, 3000));
        ++accepts;
    }
    server.ClearReceived();
    CLinkwork::KeepAlive();
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([this] { return server.FrameCount() >= 2; }));
    PumpFor(100);
    std::vector<uint8_t> read;
    for (const TestFaxServer::Frame& frame : server.Frames()) {
        EXPECT_EQ(frame.connection, accepts);
        read.push_back(frame.opcode);
    }
    EXPECT_EQ(read, (std::vector<uint8_t>{129, 128}));
    server.SetFrameHook({});
    CServer::m_bLogin = false;
    CServer::SetUserInfo(UserInfo_s(), true);
}

// The server drops every request it reads before the log-on, and reads a frame cut off by the end
// of a connection as garbage at the head of the next. So when a connection ends in the middle of a
// frame, the next one carries the log-on first, then what is asked on it, and nothing of the old
// one: neither the rest of the frame that was cut nor the frames that waited whole behind it.
TEST(ClientSocketReconnection, TheLogOnIsReadFirstEvenWhenTheOldConnectionEndedInsideAFrame)
{
    TestFaxServer server(4096);
    server.SetFrameHook(AcceptEveryReLogOn);
    CServer::m_bAllowAutoConnect = true;
    LogOnAs(QStringLiteral("sender"));
    CreateConnect(u"127.0.0.1", server.Port());
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return IsConnected() == 1 && server.FrameCount() == 1; }));
    ASSERT_TRUE(PumpUntil([] { return !CLinkwork::Connection().IsReLogOnPending(); }));

    server.SetReading(false);
    CClientSocket& connection = CLinkwork::Connection();
    constexpr uint8_t kParts = 4;
    for (uint8_t part = 1; part <= kParts; ++part) {
        Packet upload(132, CPacketSocket::MAX_BODY, CPacketSocket::PROTOCOL, true);
        std::memset(upload.pBuffer, part, upload.size);
        connection.SendPacket(&upload, false);
    }
    CLinkwork::KeepAlive();
    const uint32_t frameSize = CPacketSocket::MAX_BODY + 6;
    ASSERT_TRUE(PumpUntil([&] {
        const uint32_t pending = connection.GetPendingSize();
        return connection.IsBusy() && pending % frameSize != 0;
    }, 10000)) << "a frame is cut: part of it went out, the rest waits";
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return !server.IsClientConnected(); }, 20000));
    server.SetReading(true);
    // The new connection is up: a keep-alive asked on it ends what it carries.
    ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == 2 && IsConnected() == 1; }, 20000));
    CLinkwork::KeepAlive();
    ASSERT_TRUE(PumpUntil([&] {
        const auto frames = server.Frames();
        return server.DecodeErrors() > 0 || (!frames.empty() && frames.back().connection == 2 && frames.back().opcode == 128);
    }, 20000));
    PumpFor(100);

    std::vector<uint8_t> second;
    for (const TestFaxServer::Frame& frame : server.Frames())
        if (frame.connection == 2)
            second.push_back(frame.opcode);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), 129) << "the log-on is read first";
    EXPECT_EQ(second, (std::vector<uint8_t>{129, 128})) << "nothing queued on the old connection follows it";
    EXPECT_EQ(server.DecodeErrors(), 0);

    StopSendProc();
    CloseConnect();
    CServer::m_bLogin = false;
    CServer::SetUserInfo(UserInfo_s(), true);
    for (int opcode = 0; opcode < 256; ++opcode)
        ClearSend(opcode);
}

TEST_F(ClientSocketTest, WithoutAutomaticConnectionAnOpenConnectionClosesAndStaysClosed)
{
    const CClientSocket& connection = CLinkwork::Connection();
    TimerTicks ticks([&connection] { return connection.AutoConnectTimer(); });
    CServer::m_bAllowAutoConnect = false;
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }, 2000));
    ASSERT_TRUE(PumpUntil([this] { return !server.IsClientConnected(); }, 2000));
    // Two more ticks, either of which would connect again were automatic connection on.
    ASSERT_TRUE(ticks.WaitFor(2));
    EXPECT_EQ(IsConnected(), 0);
    EXPECT_EQ(server.AcceptCount(), 1);
    CServer::m_bAllowAutoConnect = true;
    ASSERT_TRUE(PumpUntil([this] { return server.AcceptCount() == 2; }, 3000));
}

TEST_F(ClientSocketTest, UpdateLocalAsksTheMainViewToReload)
{
    std::vector<unsigned int> viewMessages;
    const WndHandle view = RegisterMsgTarget(nullptr, [&](unsigned int msg, WParam, LParam) -> LResult {
        viewMessages.push_back(msg);
        return 0;
    });
    CClientSocket::UpdateLocal();
    EXPECT_TRUE(viewMessages.empty());
    SetMainViewWnd(view);
    CClientSocket::UpdateLocal();
    EXPECT_EQ(viewMessages, std::vector<unsigned int>{WM_LW_RELOADLISTS});
    UnregisterMsgTarget(view);
}

namespace {

// A name service of the test's own: "fax.test" is the loopback address, answered after a delay
// or once the test lets it answer.
std::atomic<int> g_nameDelayMs{0};
std::atomic<bool> g_namesHeld{false};
std::atomic<int> g_lookups{0};
std::atomic<int> g_lookupsRunning{0};
std::atomic<int> g_mostLookupsAtOnce{0};

std::vector<uint32_t> SlowNameService(const QByteArray& name)
{
    ++g_lookups;
    const int now = ++g_lookupsRunning;
    int most = g_mostLookupsAtOnce.load();
    while (now > most && !g_mostLookupsAtOnce.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(g_nameDelayMs.load()));
    while (g_namesHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --g_lookupsRunning;
    return name == "fax.test" ? std::vector<uint32_t>{htonl(INADDR_LOOPBACK)} : std::vector<uint32_t>{};
}

// The test's name service in place of the system's while it lives.
struct SlowNameServiceInPlace {
    CHostLookup::Resolver previous = CHostLookup::SetResolver(&SlowNameService);
    ~SlowNameServiceInPlace() { CHostLookup::SetResolver(previous); }
};

} // namespace

// A server given by a name whose name service answers only after one or more ticks of automatic
// connection (every second while the connection is down) connects all the same, through one
// look-up at a time. How long it takes is the send-path benchmark's (bench_linkwork_net).
TEST(ClientSocketByName, ANameServiceSlowerThanTheReconnectTickStillConnects)
{
    const SlowNameServiceInPlace nameService;
    CServer::m_bAllowAutoConnect = true;
    for (const int heldTicks : {1, 2, 3}) {
        TestFaxServer server;
        g_nameDelayMs = 0;
        g_namesHeld = true;
        g_lookups = 0;
        g_mostLookupsAtOnce = 0;
        const CClientSocket& connection = CLinkwork::Connection();
        TimerTicks ticks([&connection] { return connection.AutoConnectTimer(); });
        ASSERT_NE(CreateConnect(u"fax.test", server.Port()), 0) << heldTicks;
        EXPECT_TRUE(ticks.WaitFor(heldTicks)) << heldTicks;
        EXPECT_EQ(IsConnected(), 0) << heldTicks << ": the name is not known yet";
        g_namesHeld = false;
        EXPECT_TRUE(PumpUntil([] { return IsConnected() == 1; }, 10000)) << heldTicks;
        EXPECT_TRUE(PumpUntil([&server] { return server.IsClientConnected(); })) << heldTicks;
        EXPECT_EQ(g_mostLookupsAtOnce, 1) << heldTicks;
        CloseConnect();
        EXPECT_TRUE(PumpUntil([] { return g_lookupsRunning == 0; })) << heldTicks;
        EXPECT_LE(g_lookups, 2) << heldTicks;
    }
}

namespace {

// A loopback listener whose accept queue is full (backlog 0 and one connection waiting, never
// accepted), so that the kernel drops every SYN that reaches it, as a busy server does; once freed,
// the next SYN is answered.
class FullQueueListener {
public:
    FullQueueListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_listener, 0), 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        pollfd queued{m_listener, POLLIN, 0};
        EXPECT_EQ(::poll(&queued, 1, 5000), 1) << "the filler waits in the accept queue";
    }
    ~FullQueueListener()
    {
        for (const int fd : {m_accepted, m_filler, m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    uint16_t Port() const { return m_port; }
    // Takes the waiting filler off the queue: the next SYN is answered.
    void Free()
    {
        const int filler = ::accept(m_listener, nullptr, nullptr);
        EXPECT_GE(filler, 0);
        ::close(filler);
    }
    // The dotted address of the connection accepted after Free, which stays open; empty when none
    // came within timeoutMs.
    std::string AcceptClient(int timeoutMs)
    {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, timeoutMs) != 1)
            return {};
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        m_accepted = ::accept(m_listener, reinterpret_cast<sockaddr*>(&peer), &len);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        return text;
    }
    bool AnotherWaits()
    {
        pollfd waiting{m_listener, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_accepted = -1;
    uint16_t m_port = 0;
};

} // namespace

// A connect that takes longer than the reconnect tick (the server's first SYN dropped, the name
// service slow, or both) is left to finish: the socket that started it is the one that connects,
// after the name was looked up once. Every re-made socket would be bound to the next local
// address, so the server sees from which socket the connection came.
TEST(ClientSocketSlowConnect, AConnectUnderWayOnATickIsLeftToFinish)
{
    const SlowNameServiceInPlace nameService;
    const struct Case {
        const char* name;
        const char* host;
        int nameDelayMs;
        int freedAfterTicks;   // the queue stays full until then
        int lookups;
    } cases[] = {
        {"first SYN dropped", "127.0.0.1", 0, 1, 0},
        {"a name answered on a tick, then the first SYN dropped", "fax.test", 1000, 2, 1},
    };
    CServer::m_bAllowAutoConnect = true;
    for (const Case& c : cases) {
        FullQueueListener listener;
        g_nameDelayMs = c.nameDelayMs;
        g_lookups = 0;
        CClientSocket socket;
        ASSERT_TRUE(socket.Create(std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.3"})) << c.name;
        ASSERT_TRUE(socket.Connect(std::string(c.host), listener.Port())) << c.name;
        socket.StartAutoConnect();
        TimerTicks ticks([&socket] { return socket.AutoConnectTimer(); });
        EXPECT_TRUE(ticks.WaitFor(c.freedAfterTicks)) << c.name;
        EXPECT_NE(socket.GetState(), CPacketSocket::STATE_CONNECTED) << c.name << ": the queue was full";
        listener.Free();
        EXPECT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CONNECTED; }, 10000)) << c.name;
        EXPECT_EQ(listener.AcceptClient(1000), "127.0.0.1") << c.name << ": the first socket connected";
        PumpFor(100);
        EXPECT_EQ(socket.GetState(), CPacketSocket::STATE_CONNECTED) << c.name;
        EXPECT_FALSE(listener.AnotherWaits()) << c.name;
        EXPECT_EQ(g_lookups, c.lookups) << c.name;
        socket.StopAutoConnect();
        socket.Close();
        EXPECT_TRUE(PumpUntil([] { return g_lookupsRunning == 0; })) << c.name;
    }
}

namespace {

// Three connections to the server in a row from the socket created on its list, the socket
// closed and created again between them, as automatic reconnection does.
void ConnectThreeTimes(CClientSocket& socket, TestFaxServer& server)
{
    ASSERT_TRUE(socket.Connect(std::string("127.0.0.1"), server.Port()));
    for (int accepted = 1; accepted <= 3; ++accepted) {
        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == accepted; })) << accepted;
        if (accepted == 3)
            break;
        socket.Close();
        ASSERT_TRUE(socket.Create()) << "re-creation " << accepted << " bound an address that cannot reach the server";
        ASSERT_TRUE(socket.Connect());
    }
}

} // namespace

// A connect under way is given up at its bound (shortened here): until then it is left to finish
// and counts as still connecting; at the bound the socket is made anew on the next address, whose
// connect is the one that comes through once the server answers, and from then on the client no
// longer says it is still connecting, as an attempt has failed.
TEST(ClientSocketSlowConnect, AConnectIsGivenUpAtItsBound)
{
    CServer::m_bAllowAutoConnect = true;
    FullQueueListener listener;
    CClientSocket socket;
    ASSERT_TRUE(socket.Create(std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    ASSERT_TRUE(socket.Connect(std::string("127.0.0.1"), listener.Port()));
    socket.StartAutoConnect();
    TimerTicks ticks([&socket] { return socket.AutoConnectTimer(); });
    EXPECT_TRUE(socket.IsStillConnecting());
    ASSERT_TRUE(ticks.WaitFor(1));   // a tick within the bound
    EXPECT_TRUE(socket.IsStillConnecting()) << "a connect within its bound is left to finish";
    // The bound passes (ended here, not waited for); the next tick gives the connect up and makes
    // the socket anew, whose connect is then left to finish.
    socket.SetConnectBound(0);
    EXPECT_FALSE(socket.IsStillConnecting());
    ASSERT_TRUE(ticks.WaitFor(1));
    socket.SetConnectBound(CClientSocket::CONNECT_BOUND_MS);
    EXPECT_FALSE(socket.IsStillConnecting()) << "an attempt has failed";
    listener.Free();
    EXPECT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CONNECTED; }, 10000));
    EXPECT_EQ(listener.AcceptClient(1000), "127.0.0.2") << "the socket made anew at the bound connected";
    EXPECT_FALSE(socket.IsStillConnecting());
    socket.StopAutoConnect();
    socket.Close();
}

TEST(ClientSocketAddresses, EachRecreationTakesTheNextLocalAddressInTurn)
{
    TestFaxServer server;
    CClientSocket socket;
    EXPECT_FALSE(socket.Create(std::vector<std::string>{}));
    EXPECT_FALSE(socket.Create());
    ASSERT_TRUE(socket.Create(std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    ConnectThreeTimes(socket, server);
    EXPECT_EQ(server.PeerAddresses(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.1"}));
    socket.Close();
    EXPECT_FALSE(CClientSocket().Connect());
}

// The turn goes round the addresses that can reach the server: with the server on loopback, an
// outside address of the list (here one of the documentation range, which no machine has) is never
// bound; the loopback ones take their turns as before.
TEST(ClientSocketAddresses, TheTurnSkipsAddressesThatCannotReachTheServer)
{
    TestFaxServer server;
    CClientSocket socket;
    ASSERT_TRUE(socket.Create(std::vector<std::string>{"127.0.0.1", "192.0.2.7", "127.0.0.2", "198.51.100.9"}));
    ConnectThreeTimes(socket, server);
    EXPECT_EQ(server.PeerAddresses(), (std::vector<std::string>{"127.0.0.1", "127.0.0.2", "127.0.0.1"}));
    socket.Close();
}

TEST(ClientSocketAddresses, ALoopbackAddressReachesOnlyLoopbackAndTheOthersOnlyTheOthers)
{
    const auto address = [](const char* dotted) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, dotted, &parsed), 1) << dotted;
        return parsed.s_addr;
    };
    const struct Case {
        const char* local;
        const char* server;
        bool reaches;
    } cases[] = {
        {"127.0.0.1", "203.0.113.5", false}, {"127.0.1.1", "10.1.2.3", false},
        {"10.1.2.3", "203.0.113.5", true},   {"192.168.4.2", "10.1.2.3", true},
        {"127.0.0.1", "127.0.0.1", true},    {"127.0.0.2", "127.0.1.1", true},
        {"10.1.2.3", "127.0.0.1", false},    {"", "203.0.113.5", true},
        {"", "127.0.0.1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClientSocket::CanReach(c.local, address(c.server)), c.reaches) << c.local << " -> " << c.server;
}

namespace {

// Exposes what OnConnect puts at the head of the queue of every new connection.
class OpeningProbe : public CClientSocket {
public:
    using CClientSocket::MakeOpening;
};

} // namespace

// Every connection opens with the log-on of the user logged on (the stored log-on id and password
// digest, an ordinary log-on), and with nothing while nobody is.
TEST(ClientSocketOpening, TheLogOnOfTheUserLoggedOnOrNothing)
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("u");
    user.SPassWord = QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69");
    CServer::SetUserInfo(user, true);
    Bytes logOn = {0x01, 0x01, 0x00, 0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x75, 0x20, 0x00};
    for (char digit : std::string("5ebe2294ecd0e0f08eab7690d2a6ee69"))
        logOn.push_back(uint8_t(digit));
    for (uint8_t byte : {0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFB, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0xFC, 0x02, 0x01, 0x00, 0x00, 0x00, 0x20, 0xFD, 0x02, 0x01, 0x00, 0x00, 0x00, 0x20})
        logOn.push_back(byte);
    OpeningProbe socket;
    CServer::m_bLogin = true;
    const std::unique_ptr<Packet> opening = socket.MakeOpening();
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->opcode, 129);
    EXPECT_EQ(BodyOf(opening.get()), logOn);
    CServer::m_bLogin = false;
    EXPECT_FALSE(socket.MakeOpening());
    CServer::SetUserInfo(UserInfo_s(), true);
}
