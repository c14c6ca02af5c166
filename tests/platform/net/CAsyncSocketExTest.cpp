/*
 * Drives CAsyncSocketEx against a TestFaxServer on the loopback address and checks which events it
 * reports, in what order and how often. RecordingSocket turns each event into a word in a list and
 * keeps the bytes it reads. Events are expected only while the event loop runs, so a test acts,
 * pumps until the list shows what it waits for, and where an event must not come twice or at all,
 * pumps a little longer before it checks.
 */
#include "CAsyncSocketEx.h"
#include "TestFaxServer.h"
#include "TestPump.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the events in the order they arrive and reads whatever OnReceive offers.
class RecordingSocket : public CAsyncSocketEx {
public:
    std::vector<std::string> events;
    std::vector<uint8_t> received;
    // Both errors start at -1, so a 0 found later proves that the event came and carried no error.
    int connectError = -1;
    int closeError = -1;
    // Runs at the end of OnReceive, while the call still counts in receiveDepth; a test can pump
    // the event loop here to act as a handler that waits.
    std::function<void()> onReceiveExtra;
    int receiveDepth = 0;
    // Stays 1 as long as OnReceive is never entered while an earlier call of it is still running.
    int maxReceiveDepth = 0;

    // Creates, connects to the loopback port and waits for the connect event.
    bool ConnectTo(uint16_t port)
    {
        // A failed connect is recorded under another word and so never ends this wait. The first
        // "send" may still be to come when this returns.
        return Create() && Connect("127.0.0.1", port)
               && PumpUntil([this] { return std::count(events.begin(), events.end(), "connect") == 1; });
    }

protected:
    void OnConnect(int error) override
    {
        connectError = error;
        events.push_back(error ? "connect-failed" : "connect");
    }
    void OnSend(int) override { events.push_back("send"); }
    void OnClose(int error) override
    {
        closeError = error;
        events.push_back("close");
    }
    void OnHangup(int) override { events.push_back("hangup"); }
    void OnReceive(int) override
    {
        ++receiveDepth;
        maxReceiveDepth = std::max(maxReceiveDepth, receiveDepth);
        events.push_back("receive");
        uint8_t buffer[4096];
        // One read per event, of at most 4096 bytes; a result of 0 or less adds nothing to
        // received.
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
        if (onReceiveExtra)
            onReceiveExtra();
        --receiveDepth;
    }
};

// Binds to port 0, so that the system picks a free port, reads that port back and closes the
// socket. Nothing listens there afterwards, so a connect to it is refused.
uint16_t UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

int Count(const std::vector<std::string>& events, const std::string& what)
{
    return int(std::count(events.begin(), events.end(), what));
}

} // namespace

TEST(CAsyncSocketEx, ConnectIsReportedFromTheEventLoopThenTheSocketIsWritable)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create(0, CAsyncSocketEx::SOCKTYPE_STREAM, CAsyncSocketEx::ALL_EVENTS, "127.0.0.1"));
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    // Nothing is reported from inside Connect, even though a loopback connect can finish at once.
    EXPECT_TRUE(socket.events.empty());
    ASSERT_TRUE(PumpUntil([&] { return socket.events.size() >= 2; }));
    EXPECT_EQ(socket.events, (std::vector<std::string>{"connect", "send"}));
    EXPECT_EQ(socket.connectError, 0);
    EXPECT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
}

TEST(CAsyncSocketEx, RefusedConnectReportsTheError)
{
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create());
    const bool started = socket.Connect("127.0.0.1", UnusedPort());
    // A true result means only that the connect was started; the refusal comes later, as an event.
    ASSERT_TRUE(started);
    ASSERT_TRUE(PumpUntil([&] { return !socket.events.empty(); }));
    // Time for a stray "send" or "close" to show itself: a failed connect must be the only event.
    PumpFor(20);
    EXPECT_EQ(socket.events, (std::vector<std::string>{"connect-failed"}));
    EXPECT_EQ(socket.connectError, ECONNREFUSED);
}

TEST(CAsyncSocketEx, ReceivesDataAndThenOneCloseWhenThePeerDrops)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    server.SendRaw({1, 2, 3, 4, 5});
    ASSERT_TRUE(PumpUntil([&] { return socket.received.size() == 5; }));
    EXPECT_EQ(socket.received, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return Count(socket.events, "close") == 1; }));
    // A second close would arrive in this time.
    PumpFor(30);
    EXPECT_EQ(Count(socket.events, "close"), 1);
    EXPECT_EQ(socket.closeError, 0);
}

TEST(CAsyncSocketEx, ReceiveHandlerIsNeverEnteredAgainFromANestedLoop)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    bool nested = false;
    socket.onReceiveExtra = [&] {
        // The bytes sent below bring OnReceive a second time, after the first call returned;
        // without this guard that call would send and wait again.
        if (nested)
            return;
        nested = true;
        server.SendRaw({9, 9});
        PumpFor(50);   // like a handler that shows a modal box
    };
    server.SendRaw({1});
    // One byte is read before the nested loop runs and the two sent from inside the handler after
    // it, 1 + 2 = 3.
    ASSERT_TRUE(PumpUntil([&] { return socket.received.size() == 3; }));
    EXPECT_EQ(socket.maxReceiveDepth, 1);
}

// A handler that waits in a nested event loop (a question to the user) learns at once that the peer
// closed (the hang-up), with the receive handler not entered again; what the peer sent before its
// close is read once the handler returned, and only then comes the close, once.
TEST(CAsyncSocketEx, ThePeersCloseIsNoticedWhileAReceiveHandlerWaitsAndReportedAfterItsLastBytes)
{
    // The second case leaves two bytes unread when the peer closes, so the close has to wait for
    // them.
    const struct Case {
        const char* name;
        std::vector<uint8_t> lastBytes;
    } cases[] = {{"nothing unread", {}}, {"bytes unread before the close", {9, 9}}};
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        bool nested = false;
        bool noticedWhileWaiting = false;
        std::vector<std::string> eventsWhileWaiting;
        socket.onReceiveExtra = [&] {
            if (nested)
                return;
            nested = true;
            if (!c.lastBytes.empty())
                server.SendRaw(c.lastBytes);
            server.CloseClient();
            noticedWhileWaiting = PumpUntil([&] { return Count(socket.events, "hangup") == 1; });
            PumpFor(50);
            // The hang-up is known but the close is not yet reported; the socket counts as
            // draining between the two.
            EXPECT_TRUE(socket.IsDraining()) << c.name;
            eventsWhileWaiting = socket.events;
        };
        server.SendRaw({1});
        ASSERT_TRUE(PumpUntil([&] { return Count(socket.events, "close") == 1; })) << c.name;
        PumpFor(50);
        EXPECT_TRUE(noticedWhileWaiting) << c.name;
        // Although the loop ran inside the handler, there is one "receive" and no "close" so far,
        // even with bytes unread.
        EXPECT_EQ(eventsWhileWaiting, (std::vector<std::string>{"connect", "send", "receive", "hangup"})) << c.name;
        EXPECT_EQ(Count(socket.events, "close"), 1) << c.name;
        EXPECT_EQ(socket.events.back(), "close") << c.name;
        EXPECT_FALSE(socket.IsDraining()) << c.name;
        // The first byte, then whatever came before the close: {1} in the first case, {1, 9, 9} in
        // the second.
        std::vector<uint8_t> expected{1};
        expected.insert(expected.end(), c.lastBytes.begin(), c.lastBytes.end());
        EXPECT_EQ(socket.received, expected) << c.name;
        EXPECT_EQ(socket.maxReceiveDepth, 1) << c.name;
    }
}

TEST(CAsyncSocketEx, SendToAVanishedPeerFailsWithoutASignal)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return !server.IsClientConnected(); }));
    int result = 0;
    int error = 0;
    std::thread sender([&] {
        const std::vector<char> block(4096, 'x');
        // The system may still accept the first sends after the peer has closed, until the peer's
        // reset arrives, so sending is repeated with short pauses and ends at the first failure. A
        // SIGPIPE raised by a send would by default end the whole test program.
        for (int i = 0; i < 200 && result >= 0; ++i) {
            result = socket.Send(block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Read in the thread that sent, since errno is kept per thread.
        error = CAsyncSocketEx::GetLastError();
    });
    sender.join();
    EXPECT_EQ(result, -1);
    // Which of the two comes depends on whether the send meets the reset itself or a connection
    // already shut by it.
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
}

TEST(CAsyncSocketEx, FullSendBufferWouldBlockUntilThePeerReadsAgain)
{
    TestFaxServer server(4096);
    RecordingSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
    // With the peer not reading, the bytes pile up in the buffers of both ends until a send is
    // turned away.
    server.SetReading(false);
    const std::vector<char> block(65536, 'x');
    int lastError = 0;
    // Offers at most 1000 * 65536 = 65,536,000 bytes; running through without a failure would
    // leave lastError at 0 and fail the check below.
    for (int i = 0; i < 1000; ++i) {
        if (socket.Send(block.data(), int(block.size())) < 0) {
            lastError = CAsyncSocketEx::GetLastError();
            break;
        }
    }
    EXPECT_EQ(lastError, CAsyncSocketEx::WOULDBLOCK);
    EXPECT_FALSE(socket.WaitWritable(30));
    server.SetReading(true);
    EXPECT_TRUE(socket.WaitWritable(3000));
}

TEST(CAsyncSocketEx, CreateBindsToTheGivenAddressOrNone)
{
    RecordingSocket socket;
    EXPECT_TRUE(socket.Create(0, CAsyncSocketEx::SOCKTYPE_STREAM, CAsyncSocketEx::ALL_EVENTS, "127.0.0.1"));
    EXPECT_TRUE(socket.IsOpen());
    // Create on an open socket makes it anew, and an empty address is accepted as no particular
    // one.
    EXPECT_TRUE(socket.Create(0, CAsyncSocketEx::SOCKTYPE_STREAM, CAsyncSocketEx::ALL_EVENTS, ""));
    EXPECT_FALSE(socket.Create(0, CAsyncSocketEx::SOCKTYPE_STREAM, CAsyncSocketEx::ALL_EVENTS, "not-an-address"));
    // A well-formed address from the range reserved for documentation, which no interface here
    // should have, so it is the bind that fails. The socket that was open before is not kept after
    // a failed Create.
    EXPECT_FALSE(socket.Create(0, CAsyncSocketEx::SOCKTYPE_STREAM, CAsyncSocketEx::ALL_EVENTS, "192.0.2.77"));
    EXPECT_FALSE(socket.IsOpen());
    socket.Close();
    // Without a successful Create there is nothing to connect.
    EXPECT_FALSE(socket.Connect("127.0.0.1", 1));
}

TEST(CAsyncSocketEx, HostNamesAreResolvedWithoutBlocking)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("localhost", server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return !socket.events.empty(); }));
    // Only the first event is checked, because a "send" may have followed in the same pass.
    EXPECT_EQ(socket.events.front(), "connect");
}

// A look-up that is still running when the socket is closed, made anew or destroyed never reports
// into what came after it.
TEST(CAsyncSocketEx, ALookUpOvertakenByCloseReportsNothing)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("localhost", server.Port()));
    ASSERT_TRUE(socket.Create()) << "made anew while the name is looked up";
    ASSERT_TRUE(socket.Connect("localhost", server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return !socket.events.empty(); }));
    PumpFor(100);
    // Connect was called twice, but the look-up started before the second Create must not count:
    // one connect, and no failure from the dropped one.
    EXPECT_EQ(Count(socket.events, "connect"), 1);
    EXPECT_EQ(Count(socket.events, "connect-failed"), 0);

    // Each round destroys its socket just after its look-up was started, so that answers can come
    // when their sockets are gone.
    for (int i = 0; i < 20; ++i) {
        auto gone = std::make_unique<RecordingSocket>();
        ASSERT_TRUE(gone->Create());
        ASSERT_TRUE(gone->Connect("localhost", server.Port()));
        EXPECT_FALSE(gone->Connect("localhost", server.Port())) << "one look-up at a time";
    }
    // Lets late answers through the event loop; one delivered to a destroyed socket would touch
    // freed memory here.
    PumpFor(100);
}

TEST(CAsyncSocketEx, CloseStopsEveryEvent)
{
    TestFaxServer server;
    RecordingSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    // Closed before the event loop has run, so the outcome of the connect is still unreported and
    // must stay so.
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    PumpFor(50);
    EXPECT_TRUE(socket.events.empty());
    EXPECT_EQ(socket.Send("x", 1), -1);
}
