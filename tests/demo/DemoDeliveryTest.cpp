// What the demo server counts as handed over to a client has left it: the bytes are with the
// system when the state stops listing the message as waiting, so that a server killed right after
// has delivered it all the same.
#include "DemoAccounts.h"
#include "DemoFaxOffice.h"
#include "DemoListener.h"
#include "DemoOfficeState.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "TestTagRecord.h"
#include "TestWireReader.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Bytes = TestFaxServer::Bytes;

// The log-on of "demo" as the client writes it: the client version's tag, one further text, the
// log-on id and the password's digest.
Bytes LogOnBody()
{
    Bytes body = {0x01, 0x01, 0x00, 0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0x00};
    TestFaxServer::PutUInt16(body, 1);
    TestFaxServer::PutString(body, "demo");
    TestFaxServer::PutString(body, DemoAccounts::Md5Hex("demo"));
    return body;
}

Bytes LogOnFrame()
{
    return TestFaxServer::EncodeFrame(129, LogOnBody());
}

// A state file holding one message left waiting for demo (user 1) by an earlier run.
void WriteStateWithAMessageForDemo(const QString& statePath)
{
    DemoOfficeState earlier;
    earlier.waiting[1].push_back({{}, {}, 145, Bytes{1, 2, 3}});
    std::string problem;
    ASSERT_TRUE(DemoOfficeState::Write(statePath, earlier.Encode(), problem)) << problem;
}

bool StillWaiting(const QString& statePath)
{
    DemoOfficeState kept;
    QString aside;
    std::string why;
    EXPECT_EQ(kept.Load(statePath, why, aside), DemoOfficeState::Read::Taken) << why;
    return !kept.waiting[1].empty();
}

bool Contains(const Bytes& bytes, const Bytes& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Reads what reached the client, without the server's event loop running, until the part is
// among it or the server has had a second to send it.
Bytes ReadUntil(int fd, const Bytes& part)
{
    Bytes read;
    QElapsedTimer clock;
    clock.start();
    while (!Contains(read, part) && !clock.hasExpired(1000)) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0)
            break;
        read.insert(read.end(), chunk, chunk + n);
    }
    return read;
}

// A one-part upload of a fax by the client whose stored file is storePath, record recId: the
// file's header and part (132), then its record (143).
void Upload(DemoFaxOffice& office, int connection, uint32_t recId, const std::string& storePath, uint8_t mark)
{
    const Bytes hash(16, mark);
    const Bytes content(100, mark);
    Bytes header = {1};
    header.insert(header.end(), hash.begin(), hash.end());
    TestFaxServer::PutUInt32(header, uint32_t(content.size()));
    TestFaxServer::PutString(header, "tif");
    office.OnFrame(connection, 132, header);
    Bytes part = {2};
    part.insert(part.end(), hash.begin(), hash.end());
    part.push_back('1');
    TestFaxServer::PutUInt32(part, 0);
    part.insert(part.end(), content.begin(), content.end());
    office.OnFrame(connection, 132, part);
    Bytes record = hash;
    TestFaxServer::PutUInt32(record, recId);
    const Bytes tags = TestTagRecord().Int(3, recId).Text(4, "01").Text(9, "01055550001").Text(21, storePath).Encode();
    record.insert(record.end(), tags.begin(), tags.end());
    office.OnFrame(connection, 143, record);
}

// The history of today asked by a client that holds nothing.
Bytes HistoryOfToday()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Bytes body;
    TestFaxServer::PutUInt32(body, 1);
    TestFaxServer::PutString(body, (today + QStringLiteral(" 00:00:00")).toStdString());
    TestFaxServer::PutString(body, (today + QStringLiteral(" 23:59:59")).toStdString());
    for (int list = 0; list < 7; ++list)
        TestFaxServer::PutUInt32(body, 0);
    return body;
}

// The record of a message that carries a file's hash before it.
TestTagRecord RecordOf(const Bytes& body)
{
    TestWireReader reader(body);
    reader.Raw(16);
    return reader.Record();
}

std::string TextOf(const TestTagRecord& record, uint8_t id)
{
    const TestTagRecord::Tag* tag = record.Find(id);
    return tag ? tag->text : std::string();
}

TEST(DemoDelivery, AMessageNoLongerWaitingHasLeftTheServer)
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("tovifax_demo_server.state"));
    WriteStateWithAMessageForDemo(statePath);

    const Bytes message = TestFaxServer::EncodeFrame(145, {1, 2, 3});
    int client = -1;
    bool checked = false;
    bool stillWaiting = true;
    Bytes arrived;
    DemoFaxOffice* office = nullptr;
    DemoListener listener(
        [&](int connection, uint8_t opcode, const Bytes& body) {
            office->OnFrame(connection, opcode, body);
            if (opcode != 139)
                return;
            // The synchronisation hands the message over and writes the state. Before the event
            // loop comes round again, as a server killed now:
            stillWaiting = StillWaiting(statePath);
            arrived = ReadUntil(client, message);
            checked = true;
        },
        [&](int connection) { office->OnDrop(connection); }, [&](int connection) { office->OnWritten(connection); });
    ASSERT_TRUE(listener.Listen());
    DemoFaxOffice demo([&listener](int connection, uint8_t opcode, const Bytes& body) { return listener.Send(connection, opcode, body); },
                       [](const std::string&) {}, std::chrono::milliseconds(0), statePath);
    office = &demo;

    client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    Bytes requests = LogOnFrame();
    const Bytes synchronisation = TestFaxServer::EncodeFrame(139);
    requests.insert(requests.end(), synchronisation.begin(), synchronisation.end());
    ASSERT_EQ(::send(client, requests.data(), requests.size(), 0), ssize_t(requests.size()));

    EXPECT_TRUE(PumpUntil([&] { return checked; }));
    EXPECT_FALSE(stillWaiting) << "handed over whole at once, so no longer waiting";
    EXPECT_TRUE(Contains(arrived, message)) << "counted delivered, it has reached the client";
    ::close(client);
}

// A client that logs on again while its old connection still has bytes of a message to take
// (a slow client, or one whose old connection the server has not yet seen end) gets the message
// on the new connection once the old one's end is told, not at some later log-on.
TEST(DemoDelivery, WhatADroppedConnectionDidNotTakeGoesToTheUsersNewerConnection)
{
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("tovifax_demo_server.state"));
    WriteStateWithAMessageForDemo(statePath);
    // Connection 1 takes nothing more: whatever is sent to it waits.
    std::vector<std::pair<int, uint8_t>> sent;
    DemoFaxOffice office(
        [&sent](int connection, uint8_t opcode, const Bytes&) {
            sent.push_back({connection, opcode});
            return connection != 1;
        },
        [](const std::string&) {}, std::chrono::milliseconds(0), statePath);
    const auto messagesTo = [&sent](int connection) {
        return std::count(sent.begin(), sent.end(), std::make_pair(connection, uint8_t(145)));
    };

    office.OnFrame(1, 129, LogOnBody());
    office.OnFrame(1, 139, {});
    ASSERT_EQ(messagesTo(1), 1);
    EXPECT_TRUE(StillWaiting(statePath)) << "not all of it went out";

    // The new connection leaves the message to the old one while that one lasts.
    office.OnFrame(2, 129, LogOnBody());
    office.OnFrame(2, 139, {});
    EXPECT_EQ(messagesTo(2), 0);

    office.OnDrop(1);
    EXPECT_EQ(messagesTo(2), 1);
    EXPECT_EQ(messagesTo(1), 1);
    EXPECT_FALSE(StillWaiting(statePath));

    // Nothing goes twice: a later drop or synchronisation finds nothing waiting.
    office.OnFrame(3, 129, LogOnBody());
    office.OnFrame(3, 139, {});
    office.OnDrop(2);
    EXPECT_EQ(messagesTo(3), 0);
}

// A fax being sent is in the history, as sent so far ("01"), with what its upload carried: the
// client that uploaded it and lost the server's answers knows it by them.
TEST(DemoDelivery, TheHistoryListsAFaxBeingSentAsInProgress)
{
    std::vector<std::pair<uint8_t, Bytes>> sent;
    DemoFaxOffice office(
        [&sent](int, uint8_t opcode, const Bytes& body) {
            sent.push_back({opcode, body});
            return true;
        },
        [](const std::string&) {}, std::chrono::hours(1));
    office.OnFrame(1, 129, LogOnBody());
    office.OnFrame(1, 139, {});
    Upload(office, 1, 7, "/home/a/ToviFax/Users/demo/Fax/Send/20261218020000--1.tif", 5);
    office.OnDrop(1);

    sent.clear();
    office.OnFrame(2, 129, LogOnBody());
    office.OnFrame(2, 139, {});
    office.OnFrame(2, 157, HistoryOfToday());
    const auto history = std::find_if(sent.begin(), sent.end(), [](const auto& frame) { return frame.first == 159; });
    ASSERT_NE(history, sent.end());
    const TestTagRecord record = RecordOf(history->second);
    EXPECT_EQ(TextOf(record, 24), "01");
    EXPECT_EQ(record.Find(3)->value, 7u);
    EXPECT_EQ(TextOf(record, 21), "/home/a/ToviFax/Users/demo/Fax/Send/20261218020000--1.tif");
}

// Two clients of one user (two data folders), each sending a fax: the server's word about each
// fax (145, 148) goes to the client that uploaded it and to no other. What a client's connection
// did not take (it ended first) waits for that client: not handed to the other, and handed to it
// when it logs on again, known by the marker its synchronisation names.
TEST(DemoDelivery, WhatTheServerSaysOfAFaxGoesToTheClientThatUploadedItOnly)
{
    std::vector<std::tuple<int, uint8_t, Bytes>> sent;
    DemoFaxOffice office(
        [&sent](int connection, uint8_t opcode, const Bytes& body) {
            sent.push_back({connection, opcode, body});
            return true;
        },
        [](const std::string&) {}, std::chrono::milliseconds(0));
    // The messages of the opcode sent on the connection, by the RecID they name.
    const auto told = [&sent](int connection, uint8_t opcode) {
        std::vector<uint32_t> recIds;
        for (const auto& [to, op, body] : sent) {
            if (to != connection || op != opcode)
                continue;
            // 145 begins with the RecID, 148 is a record naming it in tag 3.
            TestWireReader reader(body);
            const TestTagRecord::Tag* recId = opcode == 148 ? reader.Record().Find(3) : nullptr;
            recIds.push_back(opcode == 148 ? (recId ? uint32_t(recId->value) : 0) : reader.U32());
        }
        return recIds;
    };
    const auto lastMarker = [&sent](int connection) {
        std::string marker;
        for (const auto& [to, op, body] : sent)
            if (to == connection && op == 139) {
                TestWireReader reader(body);
                marker = reader.String();
            }
        return marker;
    };

    // Client A (connection 1) and client C (connection 2), both of demo; each has its record 4.
    office.OnFrame(1, 129, LogOnBody());
    office.OnFrame(1, 139, {});
    office.OnFrame(2, 129, LogOnBody());
    office.OnFrame(2, 139, {});
    Upload(office, 1, 4, "/data/a/ToviFax/Users/demo/Fax/Send/20261218020000--1.tif", 1);
    Upload(office, 2, 4, "/data/c/ToviFax/Users/demo/Fax/Send/20261218020000--2.tif", 2);
    ASSERT_TRUE(PumpUntil([&] { return told(1, 148).size() == 1 && told(2, 148).size() == 1; }));
    EXPECT_EQ(told(1, 145).size(), 1u);
    EXPECT_EQ(told(2, 145).size(), 1u);
    for (const int connection : {1, 2}) {
        const auto ids = std::count_if(sent.begin(), sent.end(), [connection](const auto& frame) {
            return std::get<0>(frame) == connection && std::get<1>(frame) == 144;
        });
        EXPECT_EQ(ids, 1) << connection;
    }

    // A's next fax: its connection ends before the server's word, which waits for A, not for C.
    const std::string marker = lastMarker(1);
    ASSERT_FALSE(marker.empty());
    Upload(office, 1, 5, "/data/a/ToviFax/Users/demo/Fax/Send/20261218020100--3.tif", 3);
    office.OnDrop(1);
    const size_t before = told(2, 148).size();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(told(2, 145).size(), 1u) << "not C's";
    EXPECT_EQ(told(2, 148).size(), before) << "not C's";
    // C synchronises again: still nothing of A's.
    office.OnFrame(2, 139, {});
    EXPECT_EQ(told(2, 148).size(), before);

    // A logs on again, naming the marker it got last.
    office.OnFrame(3, 129, LogOnBody());
    Bytes sync;
    TestFaxServer::PutString(sync, marker);
    office.OnFrame(3, 139, sync);
    EXPECT_EQ(told(3, 145), std::vector<uint32_t>{5});
    EXPECT_EQ(told(3, 148), std::vector<uint32_t>{5});
}

} // namespace
