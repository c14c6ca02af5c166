// The one list of the requests the client sends, against the test fax server: what the end of a
// connection does to each kind of request, cut while still queued (none of it written) or once
// written and unanswered; which answer ends which request; and the synchronisation asked once per
// log-on after a cut.
#include "CKeptRequests.h"
#include "COPBlackList.h"
#include "COPChgTitle.h"
#include "COPDelete.h"
#include "COPFaxCancel.h"
#include "COPHallCut.h"
#include "COPHallUpdate.h"
#include "COPLoadOldFax.h"
#include "COPReceiveFax.h"
#include "COPSealHis.h"
#include "COPSTime.h"
#include "FullDisk.h"
#include "CWaitingReplies.h"
#include "OnlineFixture.h"
#include "Packet.h"

#include <algorithm>

namespace {

class RequestListTest : public OnlineFixture {
protected:
    struct Told {
        unsigned int msg;
        WParam kind;
        LParam fate;
    };
    std::vector<Told> told;
    WndHandle frame = 0;

    void SetUp() override
    {
        OnlineFixture::SetUp();
        frame = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
            if (msg == WM_LW_REQUESTLOST)
                told.push_back({msg, w, l});
            return 0;
        });
        SetMainWnd(frame);
        // Every log-on a connect sends again is accepted.
        server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& sent) {
            if (sent.opcode == 129)
                peer.SendFrame(130, LogOnReply(0, nullptr));
        });
    }
    void TearDown() override
    {
        server.SetFrameHook({});
        SetMainWnd(0);
        UnregisterMsgTarget(frame);
        OnlineFixture::TearDown();
        disk.reset();
    }

    // The data folder on a small disk of its own, for a test that fills it; mounted before the
    // database is opened.
    std::unique_ptr<FullDisk> disk;

    // The user logged on, with the log-on's own requests and synchronisation on the connection.
    void LogOn(int userId, int connection = 1)
    {
        const TestTagRecord user = UserRecord(userId, "RequestListTest.u" + std::to_string(userId), "1");
        OpenUserDB();
        server.SendFrame(130, LogOnReply(0, &user));
        ASSERT_TRUE(PumpUntil([&] { return Count(139, connection) == 1 && Count(186, connection) >= 1; }));
        ASSERT_TRUE(CServer::m_bLogin);
    }

    static QString KeptPath() { return CKeptRequests::PathFor(CClientDBManager::m_strDBPath); }
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int Count(uint8_t opcode, int connection) const
    {
        const std::vector<TestFaxServer::Frame> frames = server.Frames();
        return int(std::count_if(frames.begin(), frames.end(), [&](const TestFaxServer::Frame& f) {
            return f.opcode == opcode && f.connection == connection;
        }));
    }

    // The server ends the connection; the next one's log-on is accepted.
    void Reconnect(int connection)
    {
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return Count(129, connection) == 1; }, 15000));
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1 && !CLinkwork::Connection().IsReLogOnPending(); }));
        ASSERT_TRUE(CServer::m_bLogin) << "accepted";
    }

    // The server answers, in order, each time request it got on the connection and had not
    // answered yet.
    void AnswerTimeRequests(int connection, int& answered)
    {
        for (; answered < Count(165, connection); ++answered)
            Deliver(165, Bytes(8, 0));
    }

    // A request cut while queued: nothing leaves while the send thread stands.
    void CutQueued(const std::function<void()>& ask, int connection)
    {
        ASSERT_NE(StopSendProc(), 0);
        ask();
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
        ASSERT_NE(StartSendProc(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return Count(129, connection) == 1; }, 15000));
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1 && !CLinkwork::Connection().IsReLogOnPending(); }));
    }
};

struct Case {
    const char* name;
    uint8_t opcode;
    std::function<void()> ask;
};

const Record_s& DeletedRecord()
{
    static Record_s record = [] {
        Record_s r;
        r.RecID = 12;
        r.Status = QStringLiteral("13");
        return r;
    }();
    return record;
}

// What is asked again when lost: a subject, a final delete and a block, changes written here
// before the server is asked; the fetches of the faxes that arrived and of the hall's new ones,
// which bring what did not come and never a fax twice; and the record of a seal used on a fax,
// which the server's history of the seal would otherwise lack for good.
std::vector<Case> AskedAgainWhenLost()
{
    BlackInf_s black;
    black.BlackNum = QStringLiteral("01088886666");
    return {
        {"subject", 171, [] { COPChgTitle::SendChgReq(300, QStringLiteral("new subject")); }},
        {"final delete", 163, [] { COPDelete::SendDelete(DeletedRecord(), CServer::GetUserInfo()); }},
        {"block", 150, [black] { COPBlackList::SendBlack(black); }},
        {"new faxes", 141, [] { COPReceiveFax::SendReceiveReq(); }},
        {"hall", 169, [] { COPHallUpdate::SendUpdateReq(); }},
        {"seal use", 166, [] {
             SealHis_s history;
             history.FaxID = 300;
             history.UserBadge = QStringLiteral("U1B2");
             history.Kind = QStringLiteral("02");
             COPSealHis::SendSealHis(history);
         }},
    };
}

// A subject, a final delete and a block are written here before the server is asked: lost, each
// is asked again once the server accepts the next log-on, so that the two agree; so is a fetch of
// what arrived, whose faxes may have come in part. Nobody is told.
TEST_F(RequestListTest, AChangeOrAFetchLostIsAskedAgainAfterTheNextAcceptedLogOn)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(61));
    int connection = 1;
    for (const Case& c : AskedAgainWhenLost()) {
        SCOPED_TRACE(c.name);
        // Cut while queued: none of it left; it goes on the next connection once its log-on is
        // accepted, and once only.
        ASSERT_NO_FATAL_FAILURE(CutQueued(c.ask, ++connection));
        EXPECT_EQ(Count(c.opcode, connection - 1), 0);
        ASSERT_TRUE(PumpUntil([&] { return Count(c.opcode, connection) == 1; }));
        // Cut once written, before any later answer: it may not have been done; asked again.
        ASSERT_NO_FATAL_FAILURE(Reconnect(++connection));
        ASSERT_TRUE(PumpUntil([&] { return Count(c.opcode, connection) == 1; }));
        // Handled, as the answers to what was asked with it and after it show: not asked again.
        COPSTime::SendReqTime();
        int answered = 0;
        ASSERT_TRUE(PumpUntil([&] {
            AnswerTimeRequests(connection, answered);
            return !CWaitingReplies::IsWaiting(c.opcode, 0);
        }));
        ASSERT_NO_FATAL_FAILURE(Reconnect(++connection));
        COPSTime::SendReqTime();
        ASSERT_TRUE(PumpUntil([&] { return Count(165, connection) >= 1; }));
        PumpFor(50);
        EXPECT_EQ(Count(c.opcode, connection), 0);
        Deliver(165, Bytes(8, 0));
    }
    EXPECT_TRUE(told.empty()) << "nothing to tell: the change is made, the fetch done";
}

// A change or a fetch the server handled, with nothing asked after it: the answer to the time
// request that follows it shows it was done, and a later end of the connection does not send it
// once more (a subject sent again could undo one another client of the user gave since).
TEST_F(RequestListTest, AChangeOrAFetchTheServerHandledIsNotSentAgainAtALaterCut)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(66));
    int connection = 1;
    for (const Case& c : AskedAgainWhenLost()) {
        SCOPED_TRACE(c.name);
        c.ask();
        ASSERT_TRUE(PumpUntil([&] { return Count(c.opcode, connection) == 1; }));
        // The server answers all it was asked that has an answer, and nothing more comes.
        int answered = 0;
        EXPECT_TRUE(PumpUntil([&] {
            AnswerTimeRequests(connection, answered);
            return !CWaitingReplies::IsWaiting(c.opcode, 0);
        })) << "ended by the answer to the time request behind it";
        EXPECT_FALSE(QFile::exists(KeptPath())) << "nothing left to ask again in a later run";
        ASSERT_NO_FATAL_FAILURE(Reconnect(++connection));
        COPSTime::SendReqTime();
        ASSERT_TRUE(PumpUntil([&] { return Count(165, connection) >= 1; }));
        PumpFor(50);
        EXPECT_EQ(Count(c.opcode, connection), 0) << "handled: not sent again";
    }
    EXPECT_TRUE(told.empty());
}

// A subject changed here is named in the user's file of kept requests as it is asked, before any
// of it left, so that a run killed then, or ended before the server was seen to make it, has the
// next run ask it again after its log-on. What the file names that is not this user's to ask stays
// as it stands and is never sent.
TEST_F(RequestListTest, AChangeNotSeenMadeIsAskedAgainByTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(68));
    const QString path = KeptPath();
    const QByteArray subject = "68 171 2c0100000b006e6577207375626a656374\n";   // fax 300, "new subject"
    ASSERT_NE(StopSendProc(), 0);
    COPChgTitle::SendChgReq(300, QStringLiteral("new subject"));
    EXPECT_EQ(FileBytes(path), "ToviFax requests 1\n" + subject);

    // The run ends with nothing of it sent; an earlier run of another user left a request, and a
    // line this build cannot read.
    CloseSession();
    ASSERT_TRUE(PumpUntil([this] { return !server.IsClientConnected(); }));
    ASSERT_EQ(FileBytes(path), "ToviFax requests 1\n" + subject);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("69 171 2c010000\n68 171 zz\n");
    }

    // The next run: the user logs on again.
    ResetState();
    const int next = server.AcceptCount() + 1;
    CreateConnect(u"127.0.0.1", server.Port());
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return IsConnected() == 1 && server.AcceptCount() == next; }));
    ASSERT_NO_FATAL_FAILURE(LogOn(68, next));
    ASSERT_TRUE(PumpUntil([&] { return Count(171, next) == 1; }));
    for (const TestFaxServer::Frame& frame : server.Frames())
        if (frame.opcode == 171)
            EXPECT_EQ(frame.body, (Bytes{0x2c, 0x01, 0, 0, 0x0b, 0, 'n', 'e', 'w', ' ', 's', 'u', 'b', 'j', 'e', 'c', 't'}));
    int answered = 0;
    ASSERT_TRUE(PumpUntil([&] {
        AnswerTimeRequests(next, answered);
        return !CWaitingReplies::IsWaiting(171, 0);
    }));
    EXPECT_EQ(FileBytes(path), QByteArrayLiteral("ToviFax requests 1\n68 171 zz\n69 171 2c010000\n"));
    EXPECT_EQ(Count(171, next), 1) << "another user's is not this one's to ask";
    EXPECT_TRUE(told.empty());
}

// A cancel and a cut from the hall may leave the server's state unknown: lost, the main window is
// told whether any of it left; neither is asked again, and the cancelled fax stays as it was.
TEST_F(RequestListTest, ACancelOrAHallCutLostIsToldAsNotSentOrUnansweredAndNotAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(62));
    const Case cases[] = {
        {"cancel", 156, [] { COPFaxCancel::SendUserCancel(77); }},
        {"hall cut", 167, [] {
             std::vector<int> ids{5};
             COPHallCut::SendCutReq(ids);
         }},
    };
    int connection = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        ASSERT_NO_FATAL_FAILURE(CutQueued(c.ask, ++connection));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, c.opcode);
        EXPECT_EQ(told[0].fate, CWaitingReplies::REQUEST_NOT_SENT);

        told.clear();
        c.ask();
        ASSERT_TRUE(PumpUntil([&] { return Count(c.opcode, connection) == 1 && Count(165, connection) >= 1; }));
        ASSERT_NO_FATAL_FAILURE(Reconnect(++connection));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, c.opcode);
        EXPECT_EQ(told[0].fate, CWaitingReplies::REQUEST_UNANSWERED);
        PumpFor(50);
        EXPECT_EQ(Count(c.opcode, connection), 0) << "not asked again";

        // Its time answer came: done, nothing is told when the connection ends later.
        told.clear();
        c.ask();
        ASSERT_TRUE(PumpUntil([&] { return Count(c.opcode, connection) == 1 && Count(165, connection) >= 1; }));
        Deliver(165, Bytes(8, 0));
        ASSERT_NO_FATAL_FAILURE(Reconnect(++connection));
        EXPECT_TRUE(told.empty());
    }
}

// The history's end is the answer to its own time request: the answer to the log-on's time
// request, asked before it, ends nothing but that request.
TEST_F(RequestListTest, TheHistoryEndsOnlyWithItsOwnTimeAnswer)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(63));
    constexpr unsigned int kHistoryLost = 0x7123;
    int lost = 0;
    const WndHandle doc = RegisterMsgTarget(nullptr, [&lost](unsigned int msg, WParam, LParam) -> LResult {
        lost += msg == kHistoryLost;
        return 0;
    });
    std::string from = "2026-01-01", to = "2026-12-31";
    COPLoadOldFax::SendReq(from, to, 63, doc, kHistoryLost);
    ASSERT_TRUE(PumpUntil([&] { return Count(157, 1) == 1 && Count(165, 1) == 2; }));
    EXPECT_TRUE(CWaitingReplies::IsWaiting(157, doc));
    Bytes time;
    TestFaxServer::PutUInt64(time, 1000);
    server.SendFrame(165, time);   // the log-on's
    ASSERT_TRUE(PumpUntil([] { return CServer::m_ServerTimeDiff + int64_t(std::time(nullptr)) < 10000; }));
    EXPECT_TRUE(CWaitingReplies::IsWaiting(157, doc)) << "the history has not all come";
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([&] { return lost == 1; }));
    EXPECT_FALSE(CWaitingReplies::IsWaiting(157, doc));
    UnregisterMsgTarget(doc);
}

// A synchronisation cut at any of its requests is asked again once, after the next accepted
// log-on: each of its requests goes once on the new connection.
TEST_F(RequestListTest, ASynchronisationCutIsAskedOnceOnTheNextConnection)
{
    for (const uint8_t cutAt : {uint8_t(136), uint8_t(139)}) {
        SCOPED_TRACE(int(cutAt));
        // The log-on goes on the connection up now, cut at the request; the next one's is accepted.
        const int cut = server.AcceptCount();
        server.SetFrameHook([cutAt, cut](TestFaxServer& peer, const TestFaxServer::Frame& sent) {
            if (sent.opcode == 129)
                peer.SendFrame(130, LogOnReply(0, nullptr));
            else if (sent.opcode == cutAt && sent.connection == cut)
                peer.CloseClient();
        });
        const TestTagRecord user = UserRecord(64, "RequestListTest.sync", "23|24|25|26");
        OpenUserDB();
        server.SendFrame(130, LogOnReply(0, &user));
        const int next = cut + 1;
        ASSERT_TRUE(PumpUntil([&] { return IsConnected() == 1 && Count(129, next) == 1 && !CLinkwork::Connection().IsReLogOnPending(); }, 15000));
        ASSERT_TRUE(PumpUntil([&] { return Count(189, next) >= 1; }));
        COPSTime::SendReqTime();
        ASSERT_TRUE(PumpUntil([&] { return Count(165, next) >= 1; }));
        PumpFor(100);
        for (uint8_t opcode : {135, 136, 137, 139, 182, 183, 188, 189, 190})
            EXPECT_EQ(Count(opcode, next), 1) << int(opcode);
        // Logged off, the connection ends for the next case.
        server.SetFrameHook({});
        CServer::m_bLogin = false;
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return server.AcceptCount() == next + 1 && IsConnected() == 1; }, 15000));
        ASSERT_TRUE(PumpUntil([this] { return server.IsClientConnected(); }));
        CWaitingReplies::Forget();
    }
}

// A password change left unanswered leaves the password in doubt; a log-on a connect sends again
// with the stored digest, accepted, shows that digest holds: a later refusal says nothing of a new
// password.
TEST_F(RequestListTest, AnAcceptedReLogOnEndsTheDoubtOfALostPasswordChange)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(65));
    CServer::m_bPasswordInDoubt = true;
    ASSERT_NO_FATAL_FAILURE(Reconnect(2));
    EXPECT_FALSE(CServer::m_bPasswordInDoubt);
}

// Nothing goes out on a connection before its log-on is accepted but the log-on itself: what is
// asked meanwhile waits for the answer. Accepted, it goes; refused, none of it left, and it is told
// so (or kept to ask again at the user's next log-on).
TEST_F(RequestListTest, WhatIsAskedWhileTheReLogOnWaitsGoesOnlyOnceItIsAccepted)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(66));
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        // The log-on of the next connection waits for the test's answer.
        server.SetFrameHook({});
        told.clear();
        const int connection = server.AcceptCount() + 1;
        server.CloseClient();
        ASSERT_TRUE(PumpUntil([&] { return Count(129, connection) == 1; }, 15000));
        ASSERT_TRUE(CLinkwork::Connection().IsReLogOnPending());
        COPChgTitle::SendChgReq(300, QStringLiteral("while waiting"));
        COPFaxCancel::SendUserCancel(77);
        CLinkwork::KeepAlive();
        PumpFor(100);
        EXPECT_EQ(server.FrameCount(), size_t(Count(129, connection)) + [&] {
            size_t before = 0;
            for (const TestFaxServer::Frame& f : server.Frames())
                before += f.connection < connection;
            return before;
        }()) << "only the log-on went";
        if (accepted) {
            server.SendFrame(130, LogOnReply(0, nullptr));
            ASSERT_TRUE(PumpUntil([&] { return Count(171, connection) == 1 && Count(156, connection) == 1; }));
            EXPECT_TRUE(told.empty());
            Deliver(165, Bytes(8, 0));
        } else {
            server.SendFrame(130, LogOnReply(3, nullptr));
            ASSERT_TRUE(PumpUntil([] { return !CServer::m_bLogin && IsConnected() == 0; }));
            PumpFor(50);
            EXPECT_EQ(Count(171, connection), 0);
            EXPECT_EQ(Count(156, connection), 0);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].kind, 156u);
            EXPECT_EQ(told[0].fate, CWaitingReplies::REQUEST_NOT_SENT) << "the server never saw it";
        }
    }
}

// A full disk refuses the file of kept requests: the change goes to the server all the same, and
// the file is written at the next change once there is room, naming what still waits.
TEST_F(RequestListTest, AKeptFileTheDiskRefusedIsWrittenAtTheNextChangeOnceThereIsRoom)
{
    disk = std::make_unique<FullDisk>(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(LogOn(70));
    ASSERT_TRUE(disk->Fill());
    COPChgTitle::SendChgReq(300, QStringLiteral("new subject"));
    ASSERT_TRUE(PumpUntil([&] { return Count(171, 1) == 1; })) << "asked all the same";
    EXPECT_FALSE(QFile::exists(KeptPath()));

    disk->Free();
    BlackInf_s black;
    black.BlackNum = QStringLiteral("01088886666");
    COPBlackList::SendBlack(black);
    CKeptRequests::Contents kept;
    QString reason;
    ASSERT_TRUE(CKeptRequests::Read(KeptPath(), kept, reason)) << reason.toStdString();
    ASSERT_EQ(kept.requests.size(), 2u);
    EXPECT_EQ(kept.requests[0], (CKeptRequests::Request{70, 171, {0x2c, 0x01, 0, 0, 0x0b, 0, 'n', 'e', 'w', ' ', 's', 'u', 'b', 'j', 'e', 'c', 't'}}));
    EXPECT_EQ(kept.requests[1].kind, 150);

    int answered = 0;
    ASSERT_TRUE(PumpUntil([&] {
        AnswerTimeRequests(1, answered);
        return !CWaitingReplies::IsWaiting(171, 0) && !CWaitingReplies::IsWaiting(150, 0);
    }));
    EXPECT_FALSE(QFile::exists(KeptPath()));
}

// A request asked while the last messages of a connection that ended are handled (a handler of
// the old connection waited for the user while a new one was made) goes out on the new one: the
// old one's end, told after those messages, does not lose it.
TEST_F(RequestListTest, ARequestAskedAmongTheLastMessagesOfAnEndedConnectionWaitsOnTheNewOne)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(67));
    constexpr unsigned int kLost = 0x7124;
    int lost = 0;
    const WndHandle asker = RegisterMsgTarget(nullptr, [&lost](unsigned int msg, WParam, LParam) -> LResult {
        lost += msg == kLost;
        return 0;
    });
    bool asked = false;
    bool askedAmongTheRest = false;
    const WndHandle main = RegisterMsgTarget(nullptr, [&](unsigned int msg, WParam w, LParam) -> LResult {
        if (msg != WM_LW_USERINFOREPLY)
            return 0;
        const auto* packet = reinterpret_cast<const Packet*>(w);
        if (packet->pBuffer[0] == 2) {
            // Handled after the question below, with the new connection up.
            Bytes body{77, 0, 0, 0};
            Packet cancel(156, uint32_t(body.size()), CPacketSocket::PROTOCOL, true);
            std::memcpy(cancel.pBuffer, body.data(), body.size());
            CWaitingReplies::Ask(&cancel, asker, kLost);
            askedAmongTheRest = true;
            return 0;
        }
        if (asked)
            return 0;
        // A question to the user: the server sends one more message and ends the connection while
        // it is open, and a new connection is made meanwhile.
        asked = true;
        server.SendFrame(133, {2});
        server.CloseClient();
        PumpUntil([] { return IsConnected() == 0; });
        PumpUntil([this] { return server.AcceptCount() == 2 && IsConnected() == 1; }, 6000);
        PumpFor(100);
        return 0;
    });
    SetMainWnd(main);
    server.SendFrame(133, {1});
    ASSERT_TRUE(PumpUntil([&] { return askedAmongTheRest; }, 10000));
    ASSERT_TRUE(PumpUntil([this] { return Count(156, 2) == 1; }, 10000)) << "it went on the new connection";
    EXPECT_EQ(lost, 0) << "the old connection's end did not lose it";
    EXPECT_TRUE(CWaitingReplies::IsWaiting(156, asker));
    SetMainWnd(frame);
    UnregisterMsgTarget(main);
    UnregisterMsgTarget(asker);
}

} // namespace
