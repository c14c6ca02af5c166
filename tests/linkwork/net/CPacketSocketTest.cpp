#include "NetTestSupport.h"

#include "CSafeMemFile.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

const Bytes kKeepAlive = {0xF3, 0x01, 0x00, 0x00, 0x00, 0x80};

std::unique_ptr<Packet> MakePacket(uint8_t opcode, const Bytes& body)
{
    CSafeMemFile file(512);
    if (!body.empty())
        file.Write(body.data(), unsigned(body.size()));
    return std::make_unique<Packet>(&file, 0xF3, opcode);
}

// Drives the send side by hand, as the send thread would.
void SendAll(CPacketSocket& socket)
{
    for (int i = 0; i < 1000 && socket.GetPendingSize() > 0; ++i) {
        ASSERT_TRUE(socket.SendData(socket.GetPendingSize(), 1));
        if (socket.IsBusy())
            socket.WaitWritable(50);
    }
}

// Queues a frame whose write the peer refuses, so that it stays in hand with none of its bytes
// sent: the peer has closed (the socket takes no event, so it still counts as connected), the
// first write after that draws the peer's reset, and the next fails.
void LeaveAFrameInHandNotBegun(TestFaxServer& server, RecordingPacketSocket& socket, Packet& frame)
{
    server.CloseClient();
    for (int i = 0; i < 200 && server.IsClientConnected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(server.IsClientConnected());
    socket.SendPacket(MakePacket(128, {}).get(), false);
    ASSERT_TRUE(socket.SendData(6, 1));   // taken by the kernel; the peer answers with a reset
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    socket.SendPacket(&frame, false);
    ASSERT_FALSE(socket.SendData(frame.GetFrameSize(), 1));
    ASSERT_EQ(socket.GetPendingSize(), frame.GetFrameSize()) << "in hand, none of it sent";
}

} // namespace

TEST(CPacketSocket, FramesReassembleAtEverySplitPoint)
{
    const Bytes stream = Concat({TestFaxServer::EncodeFrame(131),
                                 TestFaxServer::EncodeFrame(200, Sequence(5, 10)),
                                 TestFaxServer::EncodeFrame(201, Sequence(20, 100))});
    const std::vector<ReceivedPacket> expected = {{0, 131, {}}, {0, 200, Sequence(5, 10)}, {0, 201, Sequence(20, 100)}};
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        socket.packets.clear();
        server.SendSplit(stream, {cut}, std::chrono::milliseconds(3));
        ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() >= 3; })) << "cut at " << cut;
        EXPECT_EQ(socket.packets, expected) << "cut at " << cut;
    }
    // And cut into single bytes.
    socket.packets.clear();
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < stream.size(); ++cut)
        everyByte.push_back(cut);
    server.SendSplit(stream, everyByte, std::chrono::milliseconds(1));
    ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() >= 3; }));
    EXPECT_EQ(socket.packets, expected);
    EXPECT_TRUE(socket.errors.empty());
}

TEST(CPacketSocket, TwoFramesInOneReadAreDispatchedInOrderInOneNotification)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    server.SendRaw(Concat({TestFaxServer::EncodeFrame(140, {1, 2}), TestFaxServer::EncodeFrame(141, {3})}));
    ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() == 2; }));
    EXPECT_EQ(socket.packets[0].opcode, 140);
    EXPECT_EQ(socket.packets[0].body, (Bytes{1, 2}));
    EXPECT_EQ(socket.packets[1].opcode, 141);
    EXPECT_EQ(socket.packets[0].notification, socket.packets[1].notification);
}

TEST(CPacketSocket, FramingErrorsAreReportedAndTheRestOfTheReadIsDropped)
{
    struct Case {
        const char* name;
        Bytes bad;
        int code;
    };
    const Case cases[] = {
        {"protocol byte", TestFaxServer::EncodeFrame(140, {1}, 0xF4), CPacketSocket::ERR_PROTOCOL},
        {"body of 2,000,001", TestFaxServer::EncodeHeader(0xF3, 2000002, 140), CPacketSocket::ERR_TOO_LARGE},
        {"length field 0", TestFaxServer::EncodeHeader(0xF3, 0, 140), CPacketSocket::ERR_TOO_LARGE},
    };
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingPacketSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port()));
        server.SendRaw(Concat({c.bad, TestFaxServer::EncodeFrame(141, {7})}));
        ASSERT_TRUE(PumpUntil([&] { return !socket.errors.empty(); })) << c.name;
        PumpFor(20);
        EXPECT_EQ(socket.errors, std::vector<int>{c.code}) << c.name;
        EXPECT_TRUE(socket.packets.empty()) << c.name;
    }
}

TEST(CPacketSocket, LargestBodyIsAccepted)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    const Bytes body(CPacketSocket::MAX_BODY, 0x5A);
    server.SendRaw(TestFaxServer::EncodeFrame(132, body));
    ASSERT_TRUE(PumpUntil([&] { return !socket.packets.empty(); }, 10000));
    EXPECT_EQ(socket.packets[0].body.size(), CPacketSocket::MAX_BODY);
    EXPECT_EQ(socket.packets[0].body, body);
    EXPECT_TRUE(socket.errors.empty());
}

TEST(CPacketSocket, QueuedCopyIsIndependentOfTheCallersPacket)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    auto packet = MakePacket(165, {1, 2, 3});
    socket.SendPacket(packet.get(), false);
    std::memset(packet->pBuffer, 0, packet->size);
    packet.reset();
    EXPECT_EQ(socket.GetPendingSize(), 9u);   // the whole frame of the oldest packet
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.ReceivedBytes(), (Bytes{0xF3, 0x04, 0x00, 0x00, 0x00, 0xA5, 1, 2, 3}));
}

TEST(CPacketSocket, HandedOverPacketIsSentAndFreedByTheSocket)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    socket.SendPacket(MakePacket(128, {}).release(), true);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.ReceivedBytes(), kKeepAlive);
}

TEST(CPacketSocket, ClearSendLeavesTheOtherOpcodesInOrder)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    for (uint8_t part = 0; part < 3; ++part) {
        auto upload = MakePacket(132, Bytes(2048, part));
        socket.SendPacket(upload.get(), false);
    }
    socket.SendPacket(MakePacket(128, {}).release(), true);
    socket.ClearSend(132);
    EXPECT_EQ(socket.GetPendingSize(), 6u);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    PumpFor(20);
    EXPECT_EQ(server.ReceivedBytes(), kKeepAlive);
}

TEST(CPacketSocket, ClearSendTakesTheOpcodesQueuedFramesAndItsFrameInHandNotBegun)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    socket.SendPacket(MakePacket(175, {1}).get(), false);
    socket.SendPacket(MakePacket(128, {}).get(), false);
    socket.SendPacket(MakePacket(175, {2}).get(), false);
    socket.ClearSend(175);
    EXPECT_EQ(socket.GetPendingSize(), 6u);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    PumpFor(20);
    EXPECT_EQ(server.Opcodes(), std::vector<uint8_t>{128});

    // A write the peer refused leaves the frame in hand with none of it sent.
    auto refused = MakePacket(175, {3});
    ASSERT_NO_FATAL_FAILURE(LeaveAFrameInHandNotBegun(server, socket, *refused));
    socket.ClearSend(128);
    EXPECT_EQ(socket.GetPendingSize(), 7u) << "another opcode's drop leaves it";
    socket.ClearSend(175);
    EXPECT_EQ(socket.GetPendingSize(), 0u);
}

TEST(CPacketSocket, SendDataLimitsAndStates)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    auto packet = MakePacket(128, {});
    // Not connected yet: packets wait, nothing is sent.
    socket.SendPacket(packet.get(), false);
    EXPECT_EQ(socket.GetPendingSize(), 6u);
    EXPECT_FALSE(socket.SendData(6, 1));
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    EXPECT_TRUE(socket.SendData(0, 1));
    EXPECT_EQ(socket.GetPendingSize(), 6u);
    // A budget of 4 sends the first four bytes; the rest follows on the next call.
    EXPECT_TRUE(socket.SendData(4, 1));
    EXPECT_EQ(socket.GetPendingSize(), 2u);
    EXPECT_TRUE(socket.SendData(1, 0));
    EXPECT_EQ(socket.GetPendingSize(), 1u);
    EXPECT_TRUE(socket.SendData(1, 4));   // rounded up to 4: the rest of the frame
    EXPECT_EQ(socket.GetPendingSize(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.ReceivedBytes(), kKeepAlive);

    // Closed: nothing pending, nothing queued.
    socket.Close();
    EXPECT_EQ(socket.GetState(), CPacketSocket::STATE_CLOSED);
    socket.SendPacket(packet.get(), false);
    socket.SendPacket(MakePacket(128, {}).release(), true);
    EXPECT_EQ(socket.GetPendingSize(), 0u);
}

TEST(CPacketSocket, FullSendBufferSetsBusyAndAFrameCutOffByACloseIsNotResumed)
{
    TestFaxServer server(4096);
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
    server.SetReading(false);
    // More than the kernel's send buffer can take.
    auto big = MakePacket(132, Bytes(CPacketSocket::MAX_BODY, 1));
    for (int i = 0; i < 5; ++i)
        socket.SendPacket(big.get(), false);
    for (int i = 0; i < 100 && !socket.IsBusy(); ++i)
        ASSERT_TRUE(socket.SendData(socket.GetPendingSize(), 1));
    ASSERT_TRUE(socket.IsBusy());
    const uint32_t rest = socket.GetPendingSize();
    EXPECT_GT(rest, 0u);
    EXPECT_LT(rest, big->GetFrameSize());

    // Reconnect: the half-sent frame is dropped; the frames still queued whole go out on the new
    // connection and the server reads every one of them cleanly.
    socket.Close();
    server.SetReading(true);
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    EXPECT_EQ(socket.GetPendingSize() % big->GetFrameSize(), 0u);
    socket.SendPacket(MakePacket(128, {}).release(), true);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] {
        const auto frames = server.Frames();
        return !frames.empty() && frames.back().opcode == 128;
    }, 10000));
    for (const auto& frame : server.Frames()) {
        if (frame.connection == 2 && frame.opcode == 132) {
            EXPECT_EQ(frame.body.size(), CPacketSocket::MAX_BODY);
        }
    }
    EXPECT_EQ(server.Frames().back().connection, 2);
    EXPECT_EQ(server.DecodeErrors(), 0);
}

// The opening of a connection is the first frame its peer reads: ahead of what was queued before
// it came up, on the first connection and on every one after. A frame whose write was refused on
// the connection before, and one queued then, went with that connection.
TEST(CPacketSocket, TheOpeningIsReadFirstOnEveryConnection)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    uint8_t opened = 0;
    socket.opening = [&opened] { return MakePacket(129, {++opened}); };
    socket.SendPacket(MakePacket(150, {1}).get(), false);
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    // Nothing goes behind the opening before the peer accepted it.
    PumpFor(20);
    SendAll(socket);
    EXPECT_EQ(server.FrameCount(), 1u);
    socket.OpeningAccepted();
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 2; }));

    auto refused = MakePacket(146, {2});
    ASSERT_NO_FATAL_FAILURE(LeaveAFrameInHandNotBegun(server, socket, *refused));
    socket.SendPacket(MakePacket(165, {}).get(), false);
    socket.Close();
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    socket.SendPacket(MakePacket(128, {}).get(), false);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 3; }));
    socket.OpeningAccepted();
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 4; }));
    PumpFor(20);
    EXPECT_EQ(server.ReceivedBytes(),
              Concat({TestFaxServer::EncodeFrame(129, {1}), TestFaxServer::EncodeFrame(150, {1}),
                      TestFaxServer::EncodeFrame(129, {2}), TestFaxServer::EncodeFrame(128)}));
    const auto frames = server.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[2].connection, 2);
    EXPECT_EQ(server.DecodeErrors(), 0);
}

// A connection's opening belongs to it: when the connection ends before the opening went out (a
// relay that accepts and closes at once), the opening goes with it, whoever ends it, and the next
// connection opens with its own alone. What was queued beside it goes with it too.
TEST(CPacketSocket, AnOpeningNotSentEndsWithItsConnection)
{
    const struct Case {
        const char* name;
        bool peerCloses;
    } cases[] = {{"the client closes", false}, {"the peer closes", true}};
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingPacketSocket socket;
        uint8_t opened = 0;
        socket.opening = [&opened] { return MakePacket(129, {++opened}); };
        socket.SendPacket(MakePacket(150, {1}).get(), false);
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); })) << c.name;
        EXPECT_EQ(socket.GetPendingSize(), 7u) << c.name << ": the opening waits at the head, none of it sent";
        if (c.peerCloses) {
            server.CloseClient();
            ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CLOSED; })) << c.name;
        } else {
            socket.Close();
        }
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        EXPECT_EQ(socket.GetPendingSize(), 7u) << c.name << ": the new connection's opening alone";
        SendAll(socket);
        ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 1; })) << c.name;
        PumpFor(20);
        EXPECT_EQ(server.ReceivedBytes(), TestFaxServer::EncodeFrame(129, {2}))
            << c.name << ": one opening, the new connection's own";
        for (const TestFaxServer::Frame& frame : server.Frames()) {
            EXPECT_EQ(frame.connection, 2) << c.name;
        }
    }
}

// A handler waiting for the user when the peer ends the connection: what the peer sent before its
// close is handled once the handler returns, in the order it came: first the frames its own read
// held behind the handler's frame, then those that came after.
TEST(CPacketSocket, TheRestOfAConnectionEndedUnderAHandlerIsHandledInTheOrderItCame)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
    bool setAside = false;
    socket.onPacket = [&](const Packet* packet) {
        if (packet->opcode != 140)
            return;
        // Sent after the read that held this frame, then the close.
        server.SendFrame(142, {3});
        server.CloseClient();
        EXPECT_TRUE(PumpUntil([&] { return socket.IsDraining(); }));
        socket.CloseKeepingRest();
        setAside = true;
        EXPECT_EQ(socket.packets.size(), 1u) << "nothing more is handled while the handler waits";
    };
    // One read: the handler's frame and one behind it.
    server.SendRaw(Concat({TestFaxServer::EncodeFrame(140, {1}), TestFaxServer::EncodeFrame(141, {2})}));
    ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() >= 3; }));
    PumpFor(20);
    EXPECT_TRUE(setAside);
    EXPECT_EQ(socket.packets, (std::vector<ReceivedPacket>{{0, 140, {1}}, {0, 141, {2}}, {0, 142, {3}}}));
    EXPECT_TRUE(socket.errors.empty());
}

// Each connection has a number no other has, told with its end. The last messages of one that
// ended, handled while the next is already up, hold on no connection (an answer among them
// decides nothing), while what their handlers queue goes out on the one up and counts as its.
TEST(CPacketSocket, EachConnectionHasANumberOfItsOwnAndTheRestOfOneThatEndedHoldsOnNone)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    EXPECT_EQ(socket.ConnectionUp(), 0u);
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    const uint64_t first = socket.ConnectionUp();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(socket.ConnectionNumber(), first);

    uint64_t second = 0;
    uint64_t numberInRest = 99;
    uint64_t upInRest = 0;
    socket.onPacket = [&](const Packet* packet) {
        if (packet->opcode == 140) {
            server.SendFrame(141, {2});
            server.CloseClient();
            EXPECT_TRUE(PumpUntil([&] { return socket.IsDraining(); }));
            socket.CloseKeepingRest();
            EXPECT_EQ(socket.ConnectionUp(), 0u);
            EXPECT_EQ(socket.ConnectionNumber(), 0u);
            // Like a re-log-on made while the handler still waits for the user.
            EXPECT_TRUE(socket.ConnectTo(server.Port()));
            second = socket.ConnectionUp();
            EXPECT_EQ(socket.ConnectionNumber(), second);
        } else if (packet->opcode == 141) {
            numberInRest = socket.ConnectionNumber();
            upInRest = socket.ConnectionUp();
            socket.SendPacket(MakePacket(165, {}).get(), false);
        }
    };
    server.SendFrame(140, {1});
    ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() == 2 && !socket.ends.empty(); }));
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(numberInRest, 0u) << "an answer of the connection that ended";
    EXPECT_EQ(upInRest, second) << "what is queued now goes out on the next";
    EXPECT_EQ(socket.ends, (std::vector<std::pair<uint64_t, size_t>>{{first, 2}}))
        << "the first told ended after its last message";
    EXPECT_EQ(socket.ConnectionNumber(), second) << "once the rest is handled";
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 1; }));
    EXPECT_EQ(server.Frames()[0].connection, 2);
    EXPECT_EQ(server.Frames()[0].opcode, 165);

    socket.Close();
    EXPECT_EQ(socket.ConnectionUp(), 0u);
    ASSERT_EQ(socket.ends.size(), 2u);
    EXPECT_EQ(socket.ends[1].first, second);
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    const uint64_t third = socket.ConnectionUp();
    EXPECT_NE(third, 0u);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return socket.ends.size() == 3; }));
    EXPECT_EQ(socket.ends[2].first, third) << "an end the peer made is told with the same number";
    EXPECT_EQ(socket.ConnectionUp(), 0u);
}

TEST(CPacketSocket, ConnectFailureClosesAndStillReportsTheAttempt)
{
    RecordingPacketSocket socket;
    int port;
    {
        TestFaxServer gone;
        port = gone.Port();
    }
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return socket.connects == 1; }));
    EXPECT_EQ(socket.GetState(), CPacketSocket::STATE_CLOSED);
}

TEST(CPacketSocket, PeerCloseSetsTheClosedState)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    server.SendFrame(150, {1});
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CLOSED; }));
    ASSERT_EQ(socket.packets.size(), 1u);
    EXPECT_EQ(socket.packets[0].opcode, 150);
}

TEST(CPacketSocket, AHandlerRunningAnEventLoopDoesNotDisturbTheFrameBeingRead)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    const Bytes tail = Concat({TestFaxServer::EncodeFrame(141, Sequence(3000, 1)), TestFaxServer::EncodeFrame(142, {2})});
    bool nested = false;
    socket.onPacket = [&](const Packet* packet) {
        if (packet->opcode != 140 || nested)
            return;
        nested = true;
        // Like a handler that shows a modal box: more bytes arrive while it runs its own loop.
        server.SendSplit(tail, {3, 1000});
        PumpFor(150);
        EXPECT_EQ(socket.packets.size(), 1u);
    };
    // The first read holds frame 140 and the start of a second frame's header.
    const Bytes first = TestFaxServer::EncodeFrame(140, {1});
    server.SendSplit(Concat({first, TestFaxServer::EncodeFrame(0x90, {9, 9, 9, 9})}), {first.size() + 2});
    ASSERT_TRUE(PumpUntil([&] { return socket.packets.size() == 4; }));
    EXPECT_EQ(socket.packets[0].opcode, 140);
    EXPECT_EQ(socket.packets[1].opcode, 0x90);
    EXPECT_EQ(socket.packets[1].body, (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(socket.packets[2].opcode, 141);
    EXPECT_EQ(socket.packets[2].body, Sequence(3000, 1));
    EXPECT_EQ(socket.packets[3].opcode, 142);
    EXPECT_TRUE(socket.errors.empty());
}

TEST(CPacketSocket, GroupsAreWrittenWholeOrDroppedWhole)
{
    TestFaxServer server(4096);
    RecordingPacketSocket socket;

    // Queued while closed: dropped at once.
    socket.Close();
    const unsigned int early = socket.BeginGroup();
    socket.SendPacket(MakePacket(132, {1}).get(), false, early);
    EXPECT_EQ(socket.TakeGroupFate(early), CPacketSocket::GROUP_DROPPED);

    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));

    // Written: every frame of the group went out; the fate is told once.
    const unsigned int written = socket.BeginGroup();
    socket.SendPacket(MakePacket(132, {1}).get(), false, written);
    socket.SendPacket(MakePacket(143, {2}).get(), false, written);
    EXPECT_EQ(socket.TakeGroupFate(written), CPacketSocket::GROUP_PENDING);
    SendAll(socket);
    EXPECT_EQ(socket.TakeGroupFate(written), CPacketSocket::GROUP_WRITTEN);
    EXPECT_EQ(socket.TakeGroupFate(written), CPacketSocket::GROUP_DROPPED);   // forgotten

    // One frame of a group cleared: the rest of the group leaves the queue with it, other
    // frames stay in order.
    const unsigned int cleared = socket.BeginGroup();
    socket.SendPacket(MakePacket(132, {3}).get(), false, cleared);
    socket.SendPacket(MakePacket(165, {}).get(), false);
    socket.SendPacket(MakePacket(143, {4}).get(), false, cleared);
    socket.SendPacket(MakePacket(128, {}).get(), false, cleared);
    socket.ClearSend(143);
    EXPECT_EQ(socket.TakeGroupFate(cleared), CPacketSocket::GROUP_DROPPED);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 3; }));
    PumpFor(20);
    EXPECT_EQ(server.Opcodes(), (std::vector<uint8_t>{132, 143, 165}));

    // A frame of a group cut off by a close: the group is dropped with its queued frames, and so is
    // a frame outside it (nothing queued on a connection goes out on the next).
    server.SetReading(false);
    const unsigned int cut = socket.BeginGroup();
    auto big = MakePacket(132, Bytes(CPacketSocket::MAX_BODY, 1));
    for (int i = 0; i < 3; ++i)
        socket.SendPacket(big.get(), false, cut);
    socket.SendPacket(MakePacket(165, {}).get(), false);
    for (int i = 0; i < 100 && !socket.IsBusy(); ++i)
        ASSERT_TRUE(socket.SendData(socket.GetPendingSize(), 1));
    ASSERT_TRUE(socket.IsBusy());
    EXPECT_EQ(socket.TakeGroupFate(cut), CPacketSocket::GROUP_PENDING);
    socket.Close();
    EXPECT_EQ(socket.TakeGroupFate(cut), CPacketSocket::GROUP_DROPPED);
    server.SetReading(true);
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    EXPECT_EQ(socket.GetPendingSize(), 0u);
    socket.SendPacket(MakePacket(128, {}).get(), false);
    SendAll(socket);
    ASSERT_TRUE(PumpUntil([&] {
        const auto frames = server.Frames();
        return !frames.empty() && frames.back().connection == 2;
    }, 10000));
    PumpFor(20);
    for (const auto& frame : server.Frames()) {
        if (frame.connection == 2) {
            EXPECT_EQ(frame.opcode, 128) << "only what was queued on the new connection";
        }
    }
}

// A group bound to a connection goes out on it or not at all: never on the next connection, and
// not once the peer has closed its side (the kernel would still take it, and no one would read it).
// The frames queued beside it go out on the same connection as it, or not at all either.
TEST(CPacketSocket, AGroupBoundToAConnectionIsWrittenOnItOrNotAtAll)
{
    enum Moment { NOTHING, PEER_CLOSED_FIRST, ENDED_WITH_IT_QUEUED, ENDED_FIRST };
    const struct Case {
        const char* name;
        Moment end;
        CPacketSocket::GroupFate fate;
    } cases[] = {
        {"written on its own connection", NOTHING, CPacketSocket::GROUP_WRITTEN},
        {"the peer closed before it was written", PEER_CLOSED_FIRST, CPacketSocket::GROUP_DROPPED},
        {"its connection ended with it queued", ENDED_WITH_IT_QUEUED, CPacketSocket::GROUP_DROPPED},
        {"queued after its connection ended", ENDED_FIRST, CPacketSocket::GROUP_DROPPED},
    };
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingPacketSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); })) << c.name;
        const unsigned int group = socket.BeginGroupOn(socket.ConnectionNumber());
        if (c.end == PEER_CLOSED_FIRST) {
            // No events run: only the kernel knows of the close.
            server.CloseClient();
            for (int i = 0; i < 500 && !socket.PeerHasClosed(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(socket.PeerHasClosed()) << c.name;
        }
        if (c.end == ENDED_FIRST) {
            socket.Close();
            ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        }
        socket.SendPacket(MakePacket(146, {1}).get(), false, group);
        socket.SendPacket(MakePacket(165, {}).get(), false);
        if (c.end == ENDED_WITH_IT_QUEUED) {
            socket.Close();
            ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        }
        if (c.end == PEER_CLOSED_FIRST) {
            socket.SendData(socket.GetPendingSize(), 1);
            EXPECT_EQ(socket.TakeGroupFate(group), c.fate) << c.name;
            continue;
        }
        socket.SendPacket(MakePacket(128, {}).get(), false);
        SendAll(socket);
        EXPECT_EQ(socket.TakeGroupFate(group), c.fate) << c.name;
        // Beside it, what was queued on the connection that ended went with it.
        const std::vector<uint8_t> expected = c.fate == CPacketSocket::GROUP_WRITTEN ? std::vector<uint8_t>{146, 165, 128}
                                              : c.end == ENDED_WITH_IT_QUEUED       ? std::vector<uint8_t>{128}
                                                                                    : std::vector<uint8_t>{165, 128};
        ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == expected.size(); })) << c.name;
        PumpFor(20);
        EXPECT_EQ(server.Opcodes(), expected) << c.name;
        EXPECT_EQ(server.Frames().back().connection, c.end == NOTHING ? 1 : 2) << c.name;
    }
}


// What a connection leaves unwritten as it ends never goes out on the next one, however it waited:
// a frame whose write was refused before any of it went out, frames queued whole, the frame being
// sent. The next connection carries only what is queued on it; whoever ends the connection.
TEST(CPacketSocket, NothingQueuedOnAConnectionGoesOutOnTheNext)
{
    enum Ender { CLOSED_HERE, PEER_CLOSED };
    for (const Ender ender : {CLOSED_HERE, PEER_CLOSED}) {
        const char* name = ender == CLOSED_HERE ? "closed here" : "closed by the peer";
        TestFaxServer server;
        RecordingPacketSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << name;
        ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); })) << name;
        auto refused = MakePacket(165, {1});
        ASSERT_NO_FATAL_FAILURE(LeaveAFrameInHandNotBegun(server, socket, *refused));
        socket.SendPacket(MakePacket(150, {2, 2}).get(), false);
        const unsigned int group = socket.BeginGroup();
        socket.SendPacket(MakePacket(146, {3}).get(), false, group);
        if (ender == CLOSED_HERE) {
            socket.Close();
        } else {
            // The peer has closed already: its close is told as events run.
            ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CLOSED; })) << name;
        }
        EXPECT_EQ(socket.GetPendingSize(), 0u) << name;
        EXPECT_EQ(socket.TakeGroupFate(group), CPacketSocket::GROUP_DROPPED) << name << ": its sender learns it";
        server.ClearReceived();
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << name;
        socket.SendPacket(MakePacket(128, {}).get(), false);
        SendAll(socket);
        ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 1; })) << name;
        PumpFor(20);
        EXPECT_EQ(server.ReceivedBytes(), TestFaxServer::EncodeFrame(128)) << name;
        EXPECT_EQ(server.Frames().front().connection, 2) << name;
    }
}

// A group of which something went out on a connection that ended is dropped whole, however the
// end cut it: inside a frame, or between two frames (its head written whole, the rest queued).
// Its tail never reaches the next connection, nor do the frames beside it.
TEST(CPacketSocket, AGroupBegunOnAConnectionThatEndedIsDroppedWhole)
{
    const struct Case {
        const char* name;
        uint32_t written;   // bytes of the group that went out before the end
    } cases[] = {
        {"cut inside its first frame", 3},
        {"cut between its frames", 6 + 4},
        {"cut inside its second frame", 6 + 4 + 2},
    };
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingPacketSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); })) << c.name;
        const unsigned int group = socket.BeginGroup();
        socket.SendPacket(MakePacket(132, {1, 2, 3, 4}).get(), false, group);
        socket.SendPacket(MakePacket(132, {5, 6}).get(), false, group);
        socket.SendPacket(MakePacket(143, {7}).get(), false, group);
        socket.SendPacket(MakePacket(165, {}).get(), false);
        ASSERT_TRUE(socket.SendData(c.written, 1)) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return server.ReceivedByteCount() == c.written; })) << c.name;
        socket.Close();
        EXPECT_EQ(socket.TakeGroupFate(group), CPacketSocket::GROUP_DROPPED) << c.name;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        EXPECT_EQ(socket.GetPendingSize(), 0u) << c.name;
        socket.SendPacket(MakePacket(128, {}).get(), false);
        SendAll(socket);
        ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 1 && server.Frames().back().connection == 2; }))
            << c.name;
        PumpFor(20);
        const auto frames = server.Frames();
        EXPECT_EQ(frames.back().opcode, 128) << c.name;
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const TestFaxServer::Frame& f) { return f.connection == 2; }), 1)
            << c.name;
        EXPECT_EQ(server.DecodeErrors(), 0) << c.name;
    }
}

// A handler that queued frames bound to its connection and waits for them (a decision waiting to
// go out) learns that they were dropped as soon as the peer ends the connection, while it still
// runs: the end is told only after it returns, so it must not wait for that.
TEST(CPacketSocket, ABoundGroupIsDroppedWhenThePeerEndsTheConnectionWhileAHandlerWaitsForIt)
{
    TestFaxServer server;
    RecordingPacketSocket socket;
    ASSERT_TRUE(socket.ConnectTo(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return server.IsClientConnected(); }));
    CPacketSocket::GroupFate fate = CPacketSocket::GROUP_PENDING;
    bool learnt = false;
    socket.onPacket = [&](const Packet*) {
        // Nothing is sent here (no send thread): the frame waits queued.
        const unsigned int group = socket.BeginGroupOn(socket.ConnectionNumber());
        socket.SendPacket(MakePacket(146, {1}).get(), false, group);
        server.CloseClient();
        learnt = PumpUntil([&] { return (fate = socket.TakeGroupFate(group)) != CPacketSocket::GROUP_PENDING; }, 3000);
    };
    server.SendFrame(175, {0});
    ASSERT_TRUE(PumpUntil([&] { return socket.GetState() == CPacketSocket::STATE_CLOSED && !socket.packets.empty(); }));
    EXPECT_TRUE(learnt);
    EXPECT_EQ(fate, CPacketSocket::GROUP_DROPPED);
}

// The frame being sent is finished whatever is cleared, or the peer would read the frames behind
// it as the rest of it: clearing its opcode, or another frame of its group, leaves it going on;
// only the frames queued behind it go.
TEST(CPacketSocket, AFrameHalfSentIsFinishedWhateverIsCleared)
{
    const struct Case {
        const char* name;
        int cleared;
    } cases[] = {{"its own opcode", 132}, {"another frame of its group", 143}};
    for (const Case& c : cases) {
        TestFaxServer server;
        RecordingPacketSocket socket;
        ASSERT_TRUE(socket.ConnectTo(server.Port())) << c.name;
        const unsigned int group = socket.BeginGroup();
        socket.SendPacket(MakePacket(132, {1, 2, 3, 4}).get(), false, group);
        socket.SendPacket(MakePacket(132, {5}).get(), false, group);
        socket.SendPacket(MakePacket(143, {6}).get(), false, group);
        socket.SendPacket(MakePacket(165, {}).get(), false);
        ASSERT_TRUE(socket.SendData(3, 1)) << c.name;
        socket.ClearSend(c.cleared);
        EXPECT_EQ(socket.GetPendingSize(), 7u) << c.name << ": the rest of the frame begun";
        EXPECT_EQ(socket.TakeGroupFate(group), CPacketSocket::GROUP_DROPPED) << c.name;
        SendAll(socket);
        ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() == 2; })) << c.name;
        PumpFor(20);
        EXPECT_EQ(server.ReceivedBytes(), Concat({TestFaxServer::EncodeFrame(132, {1, 2, 3, 4}), TestFaxServer::EncodeFrame(165)}))
            << c.name;
    }
}
