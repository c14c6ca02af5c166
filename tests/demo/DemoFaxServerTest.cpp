// The demo fax server carries faxes the whole way, seen through the client library on 127.0.0.1:
// a plain fax is taken, reported sending and sent; a fax with an approver goes to the approver
// (the other demo user), whose step check and decision are answered, and then to sending; order
// numbers are looked up.
#include "OnlineFixture.h"

#include "ApprovalFlow.h"
#include "CBadgeFile.h"
#include "CClientDBManager.h"
#include "CClientSocket.h"
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "CDBChannelCfg.h"
#include "CDBCover.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CDBUser.h"
#include "CLinkwork.h"
#include "COPAudit.h"
#include "COPFaxAuditError.h"
#include "COPFaxFile.h"
#include "COPFaxOrder.h"
#include "COPLoadOldFax.h"
#include "COPReceiveFax.h"
#include "COutbox.h"
#include "CPacketSocket.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "CommonPaths.h"
#include "DemoFaxOffice.h"
#include "DemoListener.h"
#include "DemoOfficeState.h"
#include "FaxPages.h"
#include "FullDisk.h"
#include "Linkwork.h"
#include "Packet.h"
#include "StoredCipher.h"
#include "TestPump.h"
#include "WndMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// What these tests wait for comes, however slowly: under the sanitizers on a loaded machine one
// step of a fax takes many seconds. The bound only ends a test that would otherwise hang, well
// inside the test's own time limit.
bool Await(const std::function<bool()>& pred)
{
    return PumpUntil(pred, 120000);
}

// The demo server on a thread of its own with its own event loop, as the program runs it, so
// that the test's thread stays free to run the client library's.
class DemoServerThread : public QThread {
public:
    ~DemoServerThread() override
    {
        quit();
        wait();
    }

    // The file its state is kept in (none: the state lasts for the run), for the next start.
    void SetStatePath(const QString& path) { m_statePath = path; }

    // Waits until the server has tried to listen, however long setting up its office takes (under
    // the sanitizers on a loaded machine, many seconds); 0 when it could not.
    uint16_t StartAndWait()
    {
        start();
        m_tried.acquire();
        return m_port.load();
    }

    // The server ended; the next start listens on the same port, as a server started again behind
    // a relay of a fixed port, so that clients reconnect by themselves.
    void Stop()
    {
        quit();
        wait();
        m_listenPort = m_port.exchange(0);
    }

    // The server ended and a new one started, as after a kill and a new start.
    uint16_t Restart()
    {
        Stop();
        return StartAndWait();
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    // What it sent, in order: opcode and body.
    std::vector<std::pair<uint8_t, TestFaxServer::Bytes>> Frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

    bool Printed(const std::string& line) const
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The last line printed that starts so; empty when none does.
    std::string Starting(const std::string& start) const
    {
        const std::vector<std::string> lines = Lines();
        const auto found = std::find_if(lines.rbegin(), lines.rend(),
                                        [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        return found == lines.rend() ? std::string() : *found;
    }

protected:
    void run() override
    {
        DemoListener* listener = nullptr;
        DemoFaxOffice office(
            [this, &listener](int connection, uint8_t opcode, const TestFaxServer::Bytes& body) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_frames.push_back({opcode, body});
                }
                return listener->Send(connection, opcode, body);
            },
            [this](const std::string& line) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(line);
            },
            std::chrono::milliseconds(200), m_statePath);
        DemoListener server([&office](int connection, uint8_t opcode,
                                      const TestFaxServer::Bytes& body) { office.OnFrame(connection, opcode, body); },
                            [&office](int connection) { office.OnDrop(connection); },
                            [&office](int connection) { office.OnWritten(connection); });
        listener = &server;
        if (!server.Listen(m_listenPort)) {
            m_tried.release();
            return;
        }
        m_port = server.Port();
        m_tried.release();
        exec();
    }

private:
    std::atomic<uint16_t> m_port{0};
    QSemaphore m_tried;   // released once each start has tried to listen
    uint16_t m_listenPort = 0;
    QString m_statePath;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::pair<uint8_t, TestFaxServer::Bytes>> m_frames;
};

// The library's state as the online fixture keeps it and puts it back, but connected to the demo
// server (on its own thread) instead of the fixture's test server.
class DemoFaxServerTest : public OnlineFixture {
protected:
    QTemporaryDir stateDir;
    const QString statePath = stateDir.filePath(QStringLiteral("tovifax_demo_server.state"));
    DemoServerThread demo;
    uint16_t port = 0;
    WndHandle frame = 0;
    std::vector<TestFaxServer::Bytes> checkReplies;   // bodies of the 175 answers, in order

    void SetUp() override
    {
        ResetState();
        demo.SetStatePath(statePath);
        port = demo.StartAndWait();
        ASSERT_NE(port, 0);
        frame = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam) -> LResult {
            if (msg == WM_LW_AUDITERROR) {
                const auto* packet = reinterpret_cast<const Packet*>(w);
                const auto* bytes = reinterpret_cast<const uint8_t*>(packet->pBuffer);
                checkReplies.emplace_back(bytes, bytes + packet->size);
            }
            return 0;
        });
        SetMainWnd(frame);
        ASSERT_NE(StartSendProc(), 0u);
    }

    void TearDown() override
    {
        StopSending();
        UnregisterMsgTarget(frame);
        OnlineFixture::TearDown();
    }

    // A fresh connection and a log-on, as a client started anew; done once the server handed over
    // what was waiting for the user (its answer to the database synchronisation).
    void LogOnAs(const char16_t* user, const char16_t* password)
    {
        CloseConnect();
        ResetState();
        CServer::m_bAllowAutoConnect = true;
        ASSERT_EQ(CreateConnect(u"127.0.0.1", port), 1);
        ASSERT_TRUE(Await([] { return IsConnected() == 1; }));
        const size_t before = demo.Lines().size();
        ASSERT_EQ(LogIn(user, password), 1);
        ASSERT_TRUE(Await([] { return CServer::m_bLogin; }));
        const std::string synchronised = "database synchronisation of " + QString::fromUtf16(user).toStdString();
        ASSERT_TRUE(Await([&] {
            const std::vector<std::string> lines = demo.Lines();
            return std::any_of(lines.begin() + long(before), lines.end(),
                               [&](const std::string& line) { return line.rfind(synchronised, 0) == 0; });
        }));
    }

    static std::vector<Record_s> Folder(int folder)
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, folder);
        return records;
    }

    static Record_s Stored(int recId)
    {
        Record_s record;
        CDBFaxRec::GetFaxRecByRecID(record, recId);
        return record;
    }

    // The pages of a stored fax file, deciphered with the log-on id.
    static int StoredPages(const QString& storePath, const QString& loginId)
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("plain.tif"));
        if (!DecryptFileTo(storePath, plain, loginId))
            return -1;
        return int(FaxPages::ReadTiff(plain).size());
    }

    static QString WriteTiff(const QTemporaryDir& dir, int pages)
    {
        std::vector<QImage> images;
        for (int page = 0; page < pages; ++page)
            images.push_back(FaxPages::MakePage(1728, 500, page));
        const QString path = dir.filePath(QStringLiteral("fax%1.tif").arg(pages));
        EXPECT_TRUE(FaxPages::WriteTiff(path, images));
        return path;
    }

    // The logged-on user's decision on the fax at the approval step, with the seals placed.
    static void Decide(int faxId, bool agree, const std::vector<SealBadge_s*>& seals = {}, int step = 0,
                       const QString& reason = QStringLiteral("fine"))
    {
        Audit_s decision;
        decision.FaxID = faxId;
        decision.UserID = CServer::GetUserInfo().SUserID;
        decision.Agree = agree;
        decision.StepNum = step;
        decision.Remark = reason;
        COPAudit::SendAudit(decision, seals, CServer::GetUserInfo());
    }

    // The approval entries the client holds for the fax, in the order stored.
    static std::vector<Audit_s> History(int faxId)
    {
        std::vector<Audit_s> entries;
        CDBAudit::GetAudit(faxId, entries);
        return entries;
    }

    // Sends the queued fax (record id) and waits until the server has offered it to demo at the
    // step named ("approval step 1"); gives the server's fax id, 0 when either never came.
    int SendUntilOfferedToDemo(int id, const std::string& step)
    {
        StartSending();
        if (!Await([&] { return Stored(id).FaxID != 0; }))
            return 0;
        const std::string fax = std::to_string(Stored(id).FaxID);
        if (!Await([&] { return demo.Printed("fax " + fax + " " + step + ": offered to demo"); }))
            return 0;
        return Stored(id).FaxID;
    }

    // A fax queued as the compose pane queues one with an approval flow: its file enciphered in
    // the user's send folder, the record waiting for approval with the upload flag.
    static int QueueForApproval(const QString& tiff, const QString& checkExp, const QString& badgeExp = QString())
    {
        const UserInfo_s user = CServer::GetUserInfo();
        const QString path = GetSendFilePath(user, true) + QStringLiteral("approval.tif");
        EXPECT_TRUE(QFile::copy(tiff, path));
        EXPECT_TRUE(EncryptFile(path, user.LoginID));
        Record_s record;
        record.RecType = 1;
        record.FolderID = 15;
        record.SubType = 4;
        record.Status = QStringLiteral("08");
        record.Type = QStringLiteral("01");
        record.OPType = QStringLiteral("02");
        record.Title = QStringLiteral("For approval");
        record.TargetNum = QStringLiteral("01055550002");
        record.UserID = user.SUserID;
        record.CheckExp = checkExp;
        record.BadgeExp = badgeExp;
        record.PageNum = 1;
        record.StorePath = QStringLiteral("approval.tif");
        return CDBFaxRec::AddFaxRec(record);
    }
};

TEST_F(DemoFaxServerTest, AfterTheLogOnTheClientHoldsBothUsersTheirSealsTheTemplatesAndTwoChannels)
{
    // An unknown user and a wrong password are refused.
    CServer::m_bAllowAutoConnect = true;
    ASSERT_EQ(CreateConnect(u"127.0.0.1", port), 1);
    ASSERT_TRUE(Await([] { return IsConnected() == 1; }));
    ASSERT_EQ(LogIn(u"nobody", u"demo"), 1);
    ASSERT_TRUE(Await([&] { return demo.Printed("log-on of \"nobody\": unknown user"); }));
    ASSERT_EQ(LogIn(u"demo", u"demo2"), 1);
    ASSERT_TRUE(Await([&] { return demo.Printed("log-on of \"demo\": wrong password"); }));
    EXPECT_FALSE(CServer::m_bLogin);

    LogOnAs(u"demo", u"demo");
    EXPECT_TRUE(demo.Printed("log-on of \"demo\": answered"));
    const UserInfo_s user = CServer::GetUserInfo();
    EXPECT_EQ(user.SUserID, 1);
    EXPECT_EQ(user.BadgeList, QStringLiteral("1"));
    EXPECT_TRUE(CServer::Permission.EnableAudit());
    EXPECT_TRUE(CServer::Permission.EnableFaxAudit());
    EXPECT_TRUE(CServer::Permission.EnableFaxBadge());
    UserInfo_s other;
    ASSERT_TRUE(Await([&] { return CDBUser::GetLocalUser(2, other); }));
    EXPECT_EQ(other.LoginID, QStringLiteral("demo2"));
    EXPECT_EQ(other.FaxTel, QStringLiteral("01088888889"));
    EXPECT_EQ(other.BadgeList, QStringLiteral("2"));

    // Each seal file holds a picture and the digest of the seal password "demo".
    std::vector<BadgeList_s> seals;
    ASSERT_TRUE(Await([&] { return CDBBadge::GetBadges(seals) && seals.size() == 2; }));
    BadgeList_s seal;
    ASSERT_TRUE(CDBBadge::GetBadge(1, seal));
    EXPECT_EQ(seal.BadgeName, QStringLiteral("DemoSeal"));
    BadgeFile_s content;
    ASSERT_TRUE(CBadgeFile().ReadFile(GetUserBadgesDir(user) + seal.Path, content));
    const std::unique_ptr<unsigned char[]> picture(content.Data);
    EXPECT_EQ(std::string(content.Password, size_t(content.PwdLen)), "fe01ce2a7fbac8fafaed7c982a04e229");
    EXPECT_TRUE(QImage::fromData(picture.get(), content.DataLen).width() > 0);

    // One cover page and one header-footer template, each a page the client deciphers.
    CoverListInf_s cover;
    ASSERT_TRUE(CDBCover::GetCover(1, cover));
    EXPECT_EQ(cover.CoverName, QStringLiteral("Demo cover"));
    EXPECT_EQ(StoredPages(GetUserCoversDir(user) + cover.CoverPath, user.LoginID), 1);
    FooterListInf_s footer;
    ASSERT_TRUE(CDBFooter::GetFooter(1, footer));
    EXPECT_EQ(footer.FooterName, QStringLiteral("Demo header and footer"));
    EXPECT_EQ(StoredPages(GetUserFootersDir(user) + footer.FooterPath, user.LoginID), 1);

    std::vector<ChannelConfig_s> channels;
    ASSERT_TRUE(Await([&] { return CDBChannelCfg::GetChannels(channels) && channels.size() == 2; }));
    EXPECT_EQ(channels[0].Channel, 0);
    EXPECT_EQ(channels[0].TelNum, QStringLiteral("01066668880"));
    EXPECT_EQ(channels[1].Channel, 1);
    EXPECT_EQ(channels[1].Type, QStringLiteral("01"));
}

TEST_F(DemoFaxServerTest, APlainFaxIsTakenThenReportedSendingThenSentToEveryNumber)
{
    LogOnAs(u"demo", u"demo");
    QTemporaryDir dir;
    const int id = SendFax(u"Plain", u"01055550001|01055550009", reinterpret_cast<const char16_t*>(WriteTiff(dir, 2).utf16()),
                           0, u"", -1, u"T-1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    const Record_s sent = Stored(id);
    EXPECT_EQ(sent.Status, QStringLiteral("13"));
    EXPECT_EQ(sent.PageNum, 2);
    EXPECT_EQ(sent.TargetNum, QStringLiteral("01055550001|01055550009"));
    EXPECT_TRUE(Folder(20).empty());

    // A first run knows no ids given before: its first is the one from the clock its start named.
    const std::string fax = std::to_string(sent.FaxID);
    EXPECT_NE(demo.Starting("state kept in ").find("new ones start from the clock at " + fax + ", above every earlier one"),
              std::string::npos)
        << demo.Starting("state kept in ");
    EXPECT_GT(sent.FaxID, int(DemoFaxOffice::kFirstFaxId) + 1000000);
    const std::vector<std::string> lines = demo.Lines();
    const auto taken = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind("fax from demo to 01055550001|01055550009: fax " + fax + ", ", 0) == 0;
    });
    ASSERT_NE(taken, lines.end());
    EXPECT_NE(taken->find(", 2 pages (record says 2), sending"), std::string::npos) << *taken;
    EXPECT_TRUE(demo.Printed("fax " + fax + " of demo: sending on any channel (none asked for)"));
    EXPECT_TRUE(demo.Printed("fax " + fax + " of demo: sent to 01055550001, 01055550009"));

    // A fax that asks for a channel is sent on that one.
    const int onSecond = SendFax(u"Second line", u"01055550003", reinterpret_cast<const char16_t*>(WriteTiff(dir, 1).utf16()),
                                 0, u"", 1, u"T-2");
    ASSERT_GT(onSecond, 0);
    ASSERT_TRUE(Await([&] { return Stored(onSecond).FolderID == 19; }));
    EXPECT_TRUE(demo.Printed("fax " + std::to_string(Stored(onSecond).FaxID) + " of demo: sending on channel 1"));
}

TEST_F(DemoFaxServerTest, AFaxWithTheOtherUserAsApproverIsApprovedByThatUserAndThenSent)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    LogOnAs(u"demo2", u"demo2");
    const int id = QueueForApproval(tiff, QStringLiteral("U1"));
    const int faxId = SendUntilOfferedToDemo(id, "approval step 1");
    ASSERT_NE(faxId, 0);
    const std::string fax = std::to_string(faxId);

    // demo, connected later, finds it waiting for its approval, with the fax file.
    LogOnAs(u"demo", u"demo");
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    const Record_s toApprove = Folder(11)[0];
    EXPECT_EQ(toApprove.FaxID, faxId);
    EXPECT_EQ(toApprove.Status, QStringLiteral("09"));
    EXPECT_EQ(toApprove.CheckExp, QStringLiteral("U1"));
    EXPECT_EQ(toApprove.StepNum, 0);
    EXPECT_EQ(toApprove.BadgeStepNum, -1);
    EXPECT_EQ(toApprove.UserID, 2);
    EXPECT_EQ(StoredPages(toApprove.StorePath, QStringLiteral("demo")), 1);

    // The step check: a step that is not the open one is over; the open one may be decided.
    COPFaxAuditError::SendAuditError(unsigned(faxId), 1, -1);
    COPFaxAuditError::SendAuditError(unsigned(faxId), 0, -1);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 2; }));
    EXPECT_EQ(checkReplies[0], TestFaxServer::Bytes{12});
    EXPECT_EQ(checkReplies[1], TestFaxServer::Bytes{0});

    // The decision with demo's seal on page 1.
    SealBadge_s seal;
    seal.BadgeID = 1;
    seal.StartX = 100;
    seal.StartY = 200;
    seal.Factor = 1.0f;
    seal.Page = 1;
    Decide(faxId, true, {&seal});
    // The flow ended for demo: its copy waits in "sealing done".
    ASSERT_TRUE(Await([&] { return Folder(14).size() == 1; }));
    EXPECT_EQ(Folder(14)[0].FaxID, faxId);
    EXPECT_EQ(Folder(14)[0].Status, QStringLiteral("10"));
    COPFaxAuditError::SendAuditError(unsigned(faxId), 0, -1);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 3; }));
    EXPECT_EQ(checkReplies[2], TestFaxServer::Bytes{11});
    EXPECT_TRUE(demo.Printed("seal use on fax " + fax + ": U1B1 (approval)"));
    EXPECT_TRUE(demo.Printed("decision of demo on fax " + fax + ": agreed, 1 seals"));
    EXPECT_TRUE(demo.Printed("fax " + fax + " passed its approval, demo2 told"));

    // demo2, back, hears it passed; the fax goes out and is sent.
    LogOnAs(u"demo2", u"demo2");
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    EXPECT_EQ(Stored(id).Status, QStringLiteral("13"));
    ASSERT_EQ(Folder(16).size(), 1u);
    EXPECT_EQ(Folder(16)[0].FaxID, faxId);
    EXPECT_TRUE(demo.Printed("fax " + fax + " of demo2: sent to 01055550002"));
}

TEST_F(DemoFaxServerTest, ASealStepNamingTheOtherUsersSealIsAskedForStampedByItsHolderAndPassed)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    LogOnAs(u"demo2", u"demo2");
    // demo2 names demo's seal in the seal-holder builder as its row for demo offers it; the
    // builder's check (message 1876 when it fails) and the ids the flow becomes.
    std::vector<UserInfo_s> users;
    std::vector<BadgeList_s> seals;
    ASSERT_TRUE(Await([&] {
        return CDBUser::GetLocalUsers(users) && users.size() == 2 && CDBBadge::GetBadges(seals) && seals.size() == 2;
    }));
    UserInfo_s holder;
    ASSERT_TRUE(CDBUser::GetLocalUser(1, holder));
    QStringList holderSeals;
    BadgeIdsToNames(holder.BadgeList, seals, holderSeals);
    ASSERT_EQ(holderSeals.size(), 1);
    const QString flow = MakeBadgeHolderItem(holder.SUserName, holder.FaxTel, holder.FaxExt, holderSeals[0]) + u' ';
    ASSERT_TRUE(CheckBadgeFlow(flow, users, seals)) << flow.toStdString();
    const QString badgeExp = BadgeFlowToIds(flow, users, seals);
    EXPECT_EQ(badgeExp, QStringLiteral("U1B1"));
    const int id = QueueForApproval(tiff, QString(), badgeExp);
    const int faxId = SendUntilOfferedToDemo(id, "seal step 1");
    ASSERT_NE(faxId, 0);
    const std::string fax = std::to_string(faxId);

    // demo finds it at its seal step, holding the seal named.
    LogOnAs(u"demo", u"demo");
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    const Record_s toStamp = Folder(11)[0];
    EXPECT_EQ(toStamp.FaxID, faxId);
    EXPECT_EQ(toStamp.BadgeExp, QStringLiteral("U1B1"));
    EXPECT_EQ(toStamp.BadgeStepNum, 0);
    EXPECT_TRUE(CServer::GetUserInfo().BadgeList.split(u'|').contains(QStringLiteral("1")));
    COPFaxAuditError::SendAuditError(unsigned(faxId), -1, 0);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 1; }));
    EXPECT_EQ(checkReplies[0], TestFaxServer::Bytes{0});

    SealBadge_s seal;
    seal.BadgeID = 1;
    seal.StartX = 300;
    seal.StartY = 400;
    seal.Factor = 1.0f;
    seal.Page = 1;
    QStringList required{QStringLiteral("1")};
    COPAudit::SendBadgeAudit(toStamp, QStringLiteral("stamped"), CServer::GetUserInfo(), {&seal}, required);
    EXPECT_TRUE(required.isEmpty());
    ASSERT_TRUE(Await([&] { return demo.Printed("fax " + fax + " passed its approval, demo2 told"); }));
    EXPECT_TRUE(demo.Printed("seal step of demo on fax " + fax + ": 1 seals placed, 0 left out"));

    // demo2, back, hears it passed; the fax goes out and is sent.
    LogOnAs(u"demo2", u"demo2");
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    EXPECT_EQ(Stored(id).Status, QStringLiteral("13"));
    EXPECT_TRUE(demo.Printed("fax " + fax + " of demo2: sent to 01055550002"));
}

TEST_F(DemoFaxServerTest, ADisagreementReturnsTheFaxToItsSender)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    LogOnAs(u"demo", u"demo");
    // demo approves its own fax here: one connection both sends and decides.
    const int id = QueueForApproval(tiff, QStringLiteral("U1"));
    StartSending();
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    const int faxId = Folder(11)[0].FaxID;
    Decide(faxId, false);
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 20; }));
    EXPECT_EQ(Stored(id).Status, QStringLiteral("14"));
    ASSERT_EQ(Folder(17).size(), 1u);
    EXPECT_EQ(Folder(17)[0].Status, QStringLiteral("11"));
    EXPECT_TRUE(demo.Printed("fax " + std::to_string(faxId) + " returned (disagreed), demo told"));
}

TEST_F(DemoFaxServerTest, ARefusalAtTheSecondStepReachesTheSenderWithWhoDecidedWhatAndWhy)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    // Plain ASCII: the wire code page follows the machine's locale, which a test does not choose.
    const QString reason = QStringLiteral("Price too high, quote again");
    // demo2 sends, with itself at the first step and demo at the second.
    LogOnAs(u"demo2", u"demo2");
    const int id = QueueForApproval(tiff, QStringLiteral("U2\u2192U1"));
    StartSending();
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    const int faxId = Folder(11)[0].FaxID;
    const std::string fax = std::to_string(faxId);
    EXPECT_TRUE(History(faxId).empty()) << "nobody decided yet";
    Decide(faxId, true);
    ASSERT_TRUE(Await([&] { return demo.Printed("fax " + fax + " approval step 2: offered to demo"); }));

    // demo finds the fax at its step with the first step's entry: demo2 agreed.
    LogOnAs(u"demo", u"demo");
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    EXPECT_EQ(Folder(11)[0].StepNum, 1);
    std::vector<Audit_s> entries = History(faxId);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].UserID, 2);
    EXPECT_TRUE(entries[0].Agree);
    EXPECT_EQ(entries[0].StepNum, 0);

    // A check of the first step, which moved on, is answered over; the open one is open.
    COPFaxAuditError::SendAuditError(unsigned(faxId), 0, -1);
    COPFaxAuditError::SendAuditError(unsigned(faxId), 1, -1);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 2; }));
    EXPECT_EQ(checkReplies[0], TestFaxServer::Bytes{12});
    EXPECT_EQ(checkReplies[1], TestFaxServer::Bytes{0});

    Decide(faxId, false, {}, 1, reason);
    ASSERT_TRUE(Await([&] { return demo.Printed("fax " + fax + " returned (disagreed), demo2 told"); }));

    // demo2 finds its fax returned, and who refused it and why.
    LogOnAs(u"demo2", u"demo2");
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 20; }));
    ASSERT_EQ(Folder(17).size(), 1u);
    EXPECT_EQ(Folder(17)[0].FaxID, faxId);
    entries = History(faxId);
    ASSERT_EQ(entries.size(), 2u);
    const auto refusal = std::find_if(entries.begin(), entries.end(), [](const Audit_s& e) { return !e.Agree; });
    ASSERT_NE(refusal, entries.end());
    EXPECT_EQ(refusal->UserID, 1);
    EXPECT_EQ(refusal->StepNum, 1);
    EXPECT_EQ(refusal->BadgeID, 0);
    EXPECT_EQ(refusal->Remark, reason);
    EXPECT_FALSE(refusal->Data.isEmpty()) << "the entry is dated";
    UserInfo_s refuser;
    ASSERT_TRUE(CDBUser::GetLocalUser(refusal->UserID, refuser));
    EXPECT_EQ(refuser.LoginID, QStringLiteral("demo"));
}

// The demo server keeps a password change for its run only: after a restart the client's own
// log-on at the reconnection carries the changed password and is refused. The user is told and
// offline at once (no log-on repeated, no connection kept), the fax waiting to be sent stays
// waiting, and goes once after the user logged on again.
TEST_F(DemoFaxServerTest, ARefusedLogOnAtAReconnectionIsToldTheUserIsOfflineAndTheWaitingFaxGoesOnceAfterTheNextLogOn)
{
    LogOnAs(u"demo", u"demo");
    std::vector<std::pair<unsigned int, WParam>> told;
    const WndHandle mainWnd = RegisterMsgTarget(nullptr, [&told](unsigned int msg, WParam w, LParam) -> LResult {
        if (msg == WM_LW_LOGONREFUSED || msg == WM_LW_DISCONNECTED)
            told.emplace_back(msg, w);
        return 0;
    });
    SetMainWnd(mainWnd);

    // The password becomes "secret": the server confirms, and the client takes the new digest as
    // the password dialog does.
    CSafeMemFile body(512);
    body.WriteUInt32(1);
    body.WriteString(MD5String(QStringLiteral("secret")));
    Packet change(&body, CPacketSocket::PROTOCOL, 134);
    SendPacket(&change, false);
    ASSERT_TRUE(Await([&] { return demo.Printed("password change: confirmed (this run only)"); }));
    UserInfo_s user = CServer::GetUserInfo();
    user.SPassWord = MD5String(QStringLiteral("secret"));
    CServer::SetUserInfo(user, true);

    // The server goes; a fax is queued meanwhile; the server starts again without the change.
    demo.Stop();
    ASSERT_TRUE(Await([] { return IsConnected() == 0; }));
    QTemporaryDir dir;
    const int id = SendFax(u"Waits", u"01055550007", reinterpret_cast<const char16_t*>(WriteTiff(dir, 1).utf16()), 0, u"", -1,
                           u"T-7");
    ASSERT_GT(id, 0);
    ASSERT_EQ(demo.StartAndWait(), port);
    ASSERT_TRUE(Await([&] { return !told.empty() && told.back().first == WM_LW_LOGONREFUSED; }));
    // The server writes its line once its reply has gone.
    EXPECT_TRUE(Await([&] { return demo.Printed("log-on of \"demo\": wrong password"); }));
    EXPECT_EQ(told.back().second, WParam(3)) << "the server's reason: wrong password";
    EXPECT_FALSE(CServer::m_bLogin);
    EXPECT_TRUE(CServer::IsOffline());
    EXPECT_FALSE(CServer::m_bAllowAutoConnect) << "the refused log-on is not sent again at later connects";
    EXPECT_EQ(IsConnected(), 0) << "the connection that carries no log-on is closed";
    // The outbox asked meanwhile does not run: the fax keeps its upload flag.
    StartSending();
    EXPECT_FALSE(COutbox::IsRunning());
    EXPECT_NE(Stored(id).SubType & COutbox::UPLOAD_FLAG, 0);
    EXPECT_EQ(Stored(id).FaxID, 0);
    const std::vector<std::string> lines = demo.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "log-on of \"demo\": wrong password"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("request ", 0) == 0 && line.find("before a log-on") != std::string::npos; }),
              0)
        << "nothing goes to a server that refused the user";

    // At the user's word, the log-on with the password the server holds; the fax goes once.
    CServer::m_bAllowAutoConnect = true;
    ASSERT_TRUE(Await([] { return IsConnected() == 1; }));
    ASSERT_EQ(LogIn(u"demo", u"demo"), 1);
    ASSERT_TRUE(Await([] { return CServer::m_bLogin; }));
    EXPECT_FALSE(CServer::IsOffline());
    StartSending();
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    const std::vector<std::string> after = demo.Lines();
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const std::string& line) { return line.rfind("fax from demo to 01055550007: fax ", 0) == 0; }),
              1);
    SetMainWnd(frame);
    UnregisterMsgTarget(mainWnd);
}

TEST_F(DemoFaxServerTest, ARestartedServerTakesUpAFaxWaitingForADecisionAndTakesTheDecisionOnce)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    const std::string state = statePath.toStdString();
    EXPECT_EQ(demo.Starting("state kept in ").rfind("state kept in " + state + ": no earlier run, starting afresh; the fax ids given "
                                                    "are not known (" + state + ".ids missing): new ones start from the clock at ", 0),
              0u)
        << demo.Starting("state kept in ");
    // demo2 sends, with demo to approve; demo is away.
    LogOnAs(u"demo2", u"demo2");
    const int id = QueueForApproval(tiff, QStringLiteral("U1"));
    const int faxId = SendUntilOfferedToDemo(id, "approval step 1");
    ASSERT_NE(faxId, 0);
    const std::string fax = std::to_string(faxId);

    // The server goes and a new one starts on its file: what waits for demo is still there.
    port = demo.Restart();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(demo.Printed("state kept in " + state + ": taken up from the last run, 1 fax of the users (1 waiting "
                             "for a decision, 0 being sent), 1 message waiting for users"));
    LogOnAs(u"demo", u"demo");
    ASSERT_TRUE(Await([&] { return Folder(11).size() == 1; }));
    EXPECT_EQ(Folder(11)[0].FaxID, faxId);

    // Again, while the fax waits for demo's decision; the client logs on again by itself.
    const auto logOns = [&] {
        const std::vector<std::string> lines = demo.Lines();
        return std::count(lines.begin(), lines.end(), "log-on of \"demo\": answered");
    };
    const auto before = logOns();
    port = demo.Restart();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(demo.Printed("state kept in " + state + ": taken up from the last run, 1 fax of the users (1 waiting "
                             "for a decision, 0 being sent), 0 messages waiting for users"));
    ASSERT_TRUE(Await([&] { return logOns() == before + 1; }));
    // Its keep-alive shows its data open.
    CLinkwork::KeepAlive();
    ASSERT_TRUE(Await([&] { return demo.Printed("reconnection of demo"); }));
    COPFaxAuditError::SendAuditError(unsigned(faxId), 0, -1);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 1; }));
    EXPECT_EQ(checkReplies[0], TestFaxServer::Bytes{0}) << "the step is still open";
    Decide(faxId, true);
    ASSERT_TRUE(Await([&] { return demo.Printed("fax " + fax + " passed its approval, demo2 told"); }));
    // The end of the flow reaches the client that logged on again by itself.
    ASSERT_TRUE(Await([&] { return Folder(14).size() == 1; }));
    EXPECT_EQ(Folder(14)[0].FaxID, faxId);
    // Taken once: the same decision again is not this user's open step any more.
    Decide(faxId, true);
    ASSERT_TRUE(Await([&] {
        return demo.Printed("decision of demo on fax " + fax + ": agreed, 0 seals, not this user's open step: ignored");
    }));
    COPFaxAuditError::SendAuditError(unsigned(faxId), 0, -1);
    ASSERT_TRUE(Await([&] { return checkReplies.size() == 2; }));
    EXPECT_EQ(checkReplies[1], TestFaxServer::Bytes{11});
    ASSERT_TRUE(Await([&] { return demo.Printed("fax " + fax + " of demo2: sent to 01055550002"); }));

    // What is due to demo2, who was away, outlasts another restart.
    port = demo.Restart();
    EXPECT_TRUE(demo.Printed("state kept in " + state + ": taken up from the last run, 1 fax of the users (0 waiting "
                             "for a decision, 0 being sent), 4 messages waiting for users"));
    LogOnAs(u"demo2", u"demo2");
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    EXPECT_EQ(Stored(id).Status, QStringLiteral("13"));
    const std::vector<Audit_s> entries = History(faxId);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].UserID, 1);
    EXPECT_TRUE(entries[0].Agree);
    // Fax ids go on after the last one given.
    const int next = SendFax(u"After", u"01055550004", reinterpret_cast<const char16_t*>(tiff.utf16()), 0, u"", -1, u"T-3");
    ASSERT_GT(next, 0);
    ASSERT_TRUE(Await([&] { return Stored(next).FaxID != 0; }));
    EXPECT_EQ(Stored(next).FaxID, faxId + 1);
}

TEST_F(DemoFaxServerTest, AStateFileThatCannotBeReadIsSaidMovedAsideAndTheServerStartsAfresh)
{
    // A whole state of this server, to spoil in the cases below.
    QFile written(statePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject whole = QJsonDocument::fromJson(written.readAll()).object();
    written.close();
    ASSERT_EQ(whole.value(QStringLiteral("faxes")).toArray().size(), 2) << "the two orders";
    const auto spoiled = [&](const QString& key, const QJsonValue& value) {
        QJsonArray faxes = whole.value(QStringLiteral("faxes")).toArray();
        QJsonObject first = faxes[0].toObject();
        first[key] = value;
        faxes[0] = first;
        QJsonObject root = whole;
        root[QStringLiteral("faxes")] = faxes;
        return QJsonDocument(root).toJson();
    };
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {QByteArray("{\"format\": \"tovifax demo server st"), "not a JSON object ("},
        {QByteArray("{\"format\": \"another program's file\"}"), "not marked \"tovifax demo server state 1\""},
        // A record cut after its tag count.
        {spoiled(QStringLiteral("record"), QStringLiteral("AQA=")), "a fax record is no whole record"},
        {spoiled(QStringLiteral("stage"), QStringLiteral("lost")), "a fax stage \"lost\" is unknown"},
        // An order has no approval step to be at.
        {spoiled(QStringLiteral("step"), 0), "\"step\" is no whole number in its range"},
    };
    const std::string state = statePath.toStdString();
    const QString aside = statePath + QStringLiteral(".damaged");
    for (const auto& [content, problem] : cases) {
        // Spoiled while no server runs: a running one writes its state after each request.
        demo.Stop();
        QFile::remove(aside);
        QFile file(statePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        port = demo.StartAndWait();
        ASSERT_NE(port, 0);
        const std::string line = demo.Starting("state file " + state + " cannot be read (");
        EXPECT_EQ(line.rfind("state file " + state + " cannot be read (" + problem, 0), 0u) << line;
        EXPECT_NE(line.find("): moved aside to " + aside.toStdString()
                            + "; faxes of earlier runs are gone, starting afresh"),
                  std::string::npos)
            << line;
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << problem;
        EXPECT_EQ(kept.readAll(), content) << problem;
        // The new run keeps a whole state again, and serves.
        QFile again(statePath);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(again.readAll()).object().value(QStringLiteral("faxes")).toArray().size(), 2)
            << problem;
        LogOnAs(u"demo", u"demo");
    }
}

// A state lost after a fax was given its id (spoiled and moved aside, or gone): the next fax gets
// an id no client may hold already, with the ids' mark beside the state or, without it, from the
// clock.
TEST_F(DemoFaxServerTest, AfterTheStateIsLostNewFaxIdsRepeatNoneGivenBefore)
{
    enum class Mark { Kept, Removed, Spoiled };
    struct Case {
        const char* what;
        bool spoil;      // the state spoiled (else removed)
        Mark mark;       // what became of the ids' mark
        bool nextInTurn; // the next id follows the last one given (else it comes from the clock)
    };
    const Case cases[] = {{"state spoiled", true, Mark::Kept, true},
                          {"state removed", false, Mark::Kept, true},
                          {"state removed, mark removed", false, Mark::Removed, false},
                          {"state spoiled, mark removed", true, Mark::Removed, false},
                          {"state spoiled, mark spoiled", true, Mark::Spoiled, false}};
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    std::set<int> given;
    const auto sendOne = [&](const char16_t* title) {
        const int id = SendFax(title, u"01055550001", reinterpret_cast<const char16_t*>(tiff.utf16()), 0, u"", -1, u"T-1");
        EXPECT_GT(id, 0);
        EXPECT_TRUE(Await([&] { return Stored(id).FaxID != 0; }));
        return Stored(id).FaxID;
    };
    LogOnAs(u"demo", u"demo");
    int last = sendOne(u"Before");
    given.insert(last);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        demo.Stop();
        if (c.spoil) {
            QFile file(statePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"format\": \"tovifax demo server st");
        } else {
            ASSERT_TRUE(QFile::remove(statePath));
        }
        const QString mark = statePath + QStringLiteral(".ids");
        if (c.mark == Mark::Spoiled) {
            QFile file(mark);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("nine thousand\n");
        } else if (c.mark == Mark::Removed) {
            QFile::remove(mark);
        }
        // The clock gives one id a second: a restart within the second of the last one would be
        // given that id again, which no server without its mark can know.
        while (!c.nextInTurn && DemoOfficeState::ClockFaxId(DemoFaxOffice::kFirstFaxId) <= uint32_t(last))
            QThread::msleep(50);
        port = demo.StartAndWait();
        ASSERT_NE(port, 0);
        LogOnAs(u"demo", u"demo");
        const int next = sendOne(u"After");
        EXPECT_EQ(given.count(next), 0u) << next << " was given before";
        if (c.nextInTurn)
            EXPECT_EQ(next, last + 1);
        else
            EXPECT_GT(next, int(DemoFaxOffice::kFirstFaxId) + 1000000) << "an id from the clock";
        given.insert(next);
        last = next;
    }
}

// The three received faxes come once per user: a state lost (removed, or spoiled and moved aside)
// while the ids' mark stays does not bring them again as further rows, nor under ids given since.
TEST_F(DemoFaxServerTest, TheThreeReceivedFaxesComeOnceAlsoAfterTheStateIsLost)
{
    LogOnAs(u"demo", u"demo");
    COPReceiveFax::SendReceiveReq();
    ASSERT_TRUE(Await([] { return Folder(4).size() == 3; }));
    std::set<int> ids;
    for (const Record_s& record : Folder(4))
        ids.insert(record.FaxID);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_GT(*ids.begin(), int(DemoFaxOffice::kFirstFaxId) + 1000000) << "ids of their own, not fixed ones";
    for (const bool spoil : {false, true}) {
        SCOPED_TRACE(spoil ? "state spoiled" : "state removed");
        demo.Stop();
        if (spoil) {
            QFile file(statePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"format\": \"tovifax demo server st");
        } else {
            ASSERT_TRUE(QFile::remove(statePath));
        }
        port = demo.StartAndWait();
        ASSERT_NE(port, 0);
        LogOnAs(u"demo", u"demo");
        COPReceiveFax::SendReceiveReq();
        ASSERT_TRUE(Await([&] { return demo.Printed("receive request of demo: nothing new"); }));
        std::set<int> now;
        for (const Record_s& record : Folder(4))
            now.insert(record.FaxID);
        EXPECT_EQ(Folder(4).size(), 3u);
        EXPECT_EQ(now, ids);
    }
}

// An id goes out only once its mark is written: on a full disk the fax is not taken, and the
// client hears it was sent to none of its numbers (a copy to send again, no server id); once
// there is room, ids go on above the mark.
TEST_F(DemoFaxServerTest, AFaxIdGoesOutOnlyOnceItsMarkIsWritten)
{
    demo.Stop();
    FullDisk disk(stateDir.path(), 1024 * 1024);
    ASSERT_TRUE(disk.Mounted()) << qPrintable(disk.Error());
    port = demo.StartAndWait();
    ASSERT_NE(port, 0);
    LogOnAs(u"demo", u"demo");
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    ASSERT_TRUE(disk.Fill());
    const int id = SendFax(u"Full", u"01055550001", reinterpret_cast<const char16_t*>(tiff.utf16()), 0, u"", -1, u"T-1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Await([] { return Folder(20).size() == 1; }));
    EXPECT_EQ(Folder(20)[0].FaxID, 0);
    EXPECT_EQ(Folder(20)[0].Status, QStringLiteral("14"));
    EXPECT_EQ(Folder(20)[0].TargetNum, QStringLiteral("01055550001"));
    EXPECT_TRUE(demo.Printed("fax from demo to 01055550001: not taken, no fax id can be kept; reported not sent"));
    EXPECT_NE(demo.Starting("fax id mark ").find("cannot be written ("), std::string::npos);
    disk.Free();
    const int next = SendFax(u"Room", u"01055550002", reinterpret_cast<const char16_t*>(tiff.utf16()), 0, u"", -1, u"T-2");
    ASSERT_TRUE(Await([&] { return Stored(next).FolderID == 19; }));
    EXPECT_GT(Stored(next).FaxID, int(DemoFaxOffice::kFirstFaxId) + 1000000);
}

// Part of a record as the wire carries it: tag id, kind (1 a 64-bit number, 2 a text after its
// 32-bit length), value.
TestFaxServer::Bytes IntTag(uint8_t id, uint32_t value)
{
    return {id, 1, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), 0, 0, 0, 0};
}

TestFaxServer::Bytes TextTag(uint8_t id, const std::string& text)
{
    TestFaxServer::Bytes bytes{id, 2, uint8_t(text.size()), 0, 0, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// History loading against the demo server: the faxes of the period the client does not hold come
// back (received ones as 158, a sent one as 159, a fax waiting for the user's approval as 176),
// each after its file; those it holds, and those of another period, do not come.
TEST_F(DemoFaxServerTest, AHistoryRequestBringsTheFaxesOfThePeriodTheClientDoesNotHold)
{
    QTemporaryDir dir;
    const QString tiff = WriteTiff(dir, 1);
    // demo2 asks demo to approve a fax.
    LogOnAs(u"demo2", u"demo2");
    const int approvalId = SendUntilOfferedToDemo(QueueForApproval(tiff, QStringLiteral("U1")), "approval step 1");
    ASSERT_NE(approvalId, 0);
    LogOnAs(u"demo", u"demo");
    ASSERT_TRUE(Await([] { return Folder(11).size() == 1; }));
    COPReceiveFax::SendReceiveReq();
    ASSERT_TRUE(Await([] { return Folder(4).size() == 3; }));
    const int plain = SendFax(u"Plain", u"01055550001", reinterpret_cast<const char16_t*>(tiff.utf16()), 0, u"", -1, u"T-1");
    ASSERT_TRUE(Await([&] { return Stored(plain).FolderID == 19; }));
    const int sentId = Stored(plain).FaxID;

    // The client lost two received faxes, the approval and the sent fax.
    std::vector<Record_s> received = Folder(4);
    std::sort(received.begin(), received.end(), [](const Record_s& a, const Record_s& b) { return a.FaxID < b.FaxID; });
    const Record_s kept = received[1];
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(received[0].RecID));
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(received[2].RecID));
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(Folder(11)[0].RecID));
    ASSERT_TRUE(CDBFaxRec::DelFaxRec(plain));

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const size_t framesBefore = demo.Frames().size();
    std::string from = (today + QStringLiteral(" 00:00:00")).toStdString();
    std::string to = (today + QStringLiteral(" 23:59:59")).toStdString();
    COPLoadOldFax::SendReq(from, to, 1);
    // In the order of their ids.
    const std::string answered = "history request of demo for \"" + from + "\" to \"" + to + "\", 1 fax held: "
                                 + std::to_string(approvalId) + " (176), " + std::to_string(received[0].FaxID) + " (158), "
                                 + std::to_string(received[2].FaxID) + " (158), " + std::to_string(sentId) + " (159) sent";
    ASSERT_TRUE(Await([&] { return demo.Printed(answered); })) << demo.Starting("history request");
    ASSERT_TRUE(Await([] { return Folder(4).size() == 3 && Folder(11).size() == 1 && Folder(19).size() == 1; }));
    std::set<int> back;
    for (const Record_s& record : Folder(4))
        back.insert(record.FaxID);
    EXPECT_EQ(back, (std::set<int>{received[0].FaxID, kept.FaxID, received[2].FaxID}));
    EXPECT_EQ(Folder(11)[0].FaxID, approvalId);
    EXPECT_EQ(Folder(11)[0].Status, QStringLiteral("09"));
    EXPECT_EQ(Folder(19)[0].FaxID, sentId);
    EXPECT_EQ(Folder(19)[0].TargetNum, QStringLiteral("01055550001"));
    for (const Record_s& record : Folder(4))
        EXPECT_EQ(StoredPages(record.StorePath, QStringLiteral("demo")), record.FaxID - received[0].FaxID + 1);

    // On the wire: the first received fax's file (132: kind 1, its hash, ...), its parts, then 158
    // naming the same hash with the record, state "06".
    const auto frames = demo.Frames();
    const auto first = std::find_if(frames.begin() + long(framesBefore), frames.end(), [](const auto& f) { return f.first == 158; });
    ASSERT_NE(first, frames.end());
    const auto head = std::find_if(frames.begin() + long(framesBefore), first, [](const auto& f) {
        return f.first == 176 || f.first == 158;
    }) + 1;
    ASSERT_EQ(head->first, 132);
    const TestFaxServer::Bytes& header = head->second;
    ASSERT_GE(header.size(), 17u);
    EXPECT_EQ(header[0], 1);
    const TestFaxServer::Bytes hash(header.begin() + 1, header.begin() + 17);
    TestFaxServer::Bytes expected = hash;
    expected.insert(expected.end(), {9, 0});
    for (const TestFaxServer::Bytes& tag :
         {IntTag(2, uint32_t(received[0].FaxID)), TextTag(4, "01"), TextTag(6, "Demo fax 1"), TextTag(13, "01066668881"),
          TextTag(17, received[0].SendTime.toStdString()), TextTag(18, received[0].RecTime.toStdString()), IntTag(20, 1),
          TextTag(24, "06"), IntTag(3, 0)})
        expected.insert(expected.end(), tag.begin(), tag.end());
    EXPECT_EQ(first->second, expected);
    EXPECT_EQ(received[0].RecTime.left(10), today);

    // Asked again, all is held; another period holds nothing of the user's.
    COPLoadOldFax::SendReq(from, to, 1);
    ASSERT_TRUE(Await([&] {
        return demo.Printed("history request of demo for \"" + from + "\" to \"" + to + "\", 5 faxes held: nothing to send");
    })) << demo.Starting("history request");
    std::string dayFrom = "2026-01-01", dayTo = "2026-01-01";
    COPLoadOldFax::SendReq(dayFrom, dayTo, 1);
    ASSERT_TRUE(Await([&] {
        return demo.Printed("history request of demo for \"2026-01-01\" to \"2026-01-01\", 5 faxes held: nothing to send");
    })) << demo.Starting("history request");
    EXPECT_EQ(Folder(4).size(), 3u);
    EXPECT_EQ(Folder(11).size(), 1u);
}

// The client ended before the server's word about its fax came (144, 145, 148 lost): its record
// waits in the outbox for it without the fax's id, so the history request cannot name it, and the
// server sends the fax back. The old sent fax carries the local RecID and the stored file's name as
// the upload sent them; the client knows its record by them, and the fax is listed once in
// 已发送/成功, with its own file.
TEST_F(DemoFaxServerTest, AFaxWhoseIdNeverCameIsListedOnceAfterTheHistory)
{
    LogOnAs(u"demo", u"demo");
    QTemporaryDir dir;
    const int id = SendFax(u"Plain", u"01055550001", reinterpret_cast<const char16_t*>(WriteTiff(dir, 1).utf16()), 0,
                           u"", -1, u"T-1");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(Await([&] { return Stored(id).FolderID == 19; }));
    const Record_s sent = Stored(id);
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute(("UPDATE TCFaxRecord SET FaxID = 0, FolderID = 8, Status = '00', SubType = 16 "
                                               "WHERE RecID = " + std::to_string(id) + ";").c_str()));
    }

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    std::string from = (today + QStringLiteral(" 00:00:00")).toStdString();
    std::string to = (today + QStringLiteral(" 23:59:59")).toStdString();
    COPLoadOldFax::SendReq(from, to, 1);
    ASSERT_TRUE(Await([&] {
        return demo.Printed("history request of demo for \"" + from + "\" to \"" + to + "\", 0 faxes held: "
                            + std::to_string(sent.FaxID) + " (159) sent");
    })) << demo.Starting("history request");
    // The sent copy and the server's record itself (in no folder) hold the fax's id.
    ASSERT_TRUE(Await([&] {
        std::vector<Record_s> same;
        CDBFaxRec::GetFaxRecByFaxID(same, sent.FaxID);
        return same.size() == 2;
    }));
    const std::vector<Record_s> succeeded = Folder(19);
    ASSERT_EQ(succeeded.size(), 1u);
    EXPECT_EQ(succeeded[0].RecID, id);
    EXPECT_EQ(succeeded[0].FaxID, sent.FaxID);
    EXPECT_EQ(succeeded[0].StorePath, sent.StorePath);
    EXPECT_EQ(StoredPages(succeeded[0].StorePath, QStringLiteral("demo")), 1);
}

TEST_F(DemoFaxServerTest, OrderLookUpsAnswerWithTheFaxesItHoldsAndNameTheOthers)
{
    LogOnAs(u"demo", u"demo");
    COPFaxOrder::SendReceiveReq({QStringLiteral("A1002"), QStringLiteral("B9")});
    Record_s order;
    ASSERT_TRUE(Await([&] { return CDBFaxOrder::GetFaxRecByOrderNum(order, QStringLiteral("A1002")); }));
    EXPECT_EQ(order.PageNum, 3);
    EXPECT_EQ(order.Title, QStringLiteral("Order A1002"));
    EXPECT_EQ(StoredPages(order.StorePath, QStringLiteral("demo")), 3);
    ASSERT_TRUE(Await([&] { return demo.Printed("order look-up of demo: A1002 sent; not held: B9"); }));
    EXPECT_FALSE(CDBFaxOrder::GetFaxRecByOrderNum(order, QStringLiteral("B9")));
}

} // namespace
