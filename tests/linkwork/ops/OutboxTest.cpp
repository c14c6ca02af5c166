#include "FaxTrafficFixture.h"

#include "CKeptWrites.h"
#include "COPLoadOldFax.h"
#include "COutbox.h"
#include "CParlance.h"
#include "CDBIdentity.h"
#include "CUploadReserve.h"
#include "DatabaseReadRefusal.h"
#include "FileSizeLimit.h"
#include "LogLines.h"
#include "Packet.h"
#include "TimerTicks.h"
#include "WinTimers.h"
#include "TestFaxMessages.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <atomic>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using TestFaxFiles::Upload;

class OutboxTest : public FaxTrafficFixture {
protected:
    explicit OutboxTest(bool fullDisk = false) : FaxTrafficFixture(fullDisk) {}

    // The outbox's ticks: a test waits for ticks, not for seconds a loaded machine may not give.
    TimerTicks outboxTicks{[] { return COutbox::TimerID(); }};

    // Waits until the server has read every frame queued so far: a frame no one else sends, queued
    // now, is read after them. After the outbox stopped, nothing more of its can come.
    void ReadAllQueued()
    {
        constexpr uint8_t kFence = 250;
        const long before = Count(server.Opcodes(), kFence);
        Packet fence(kFence, 0, CPacketSocket::PROTOCOL, true);
        CLinkwork::Connection().SendPacket(&fence, false);
        ASSERT_TRUE(PumpUntil([&] { return Count(server.Opcodes(), kFence) > before; }, 20000));
    }

    // The uploads among the frames received so far, in order; fails the test on a broken one.
    std::vector<Upload> Uploads()
    {
        const auto frames = server.Frames();
        std::vector<Upload> uploads;
        for (size_t i = 0; i < frames.size();) {
            if (frames[i].opcode != 132) {
                ++i;
                continue;
            }
            Upload upload;
            std::string error;
            EXPECT_TRUE(TestFaxFiles::ReadUpload(frames, i, upload, error)) << error;
            if (!error.empty())
                break;
            uploads.push_back(upload);
        }
        return uploads;
    }

    bool Flagged(int recId) { return (Stored(recId).SubType & 4) != 0; }

    // The status text of a queued fax that waits for room for its plain copy.
    static QString WaitsForRoom()
    {
        return CParlance::GetResString(40020).arg(QDir::toNativeSeparators(GetPrivateTempDir()));
    }

    // The file headers among the frames received: one per upload.
    long Headers()
    {
        long headers = 0;
        for (const TestFaxServer::Frame& frame : server.Frames())
            headers += frame.opcode == 132 && !frame.body.empty() && frame.body[0] == 1;
        return headers;
    }

    static constexpr const char* kSendingSince = "2026-03-04 05:00:00";
    static constexpr const char* kSentAt = "2026-03-04 05:06:07";

    // The server's answers to an upload at once, as a server that sends at once gives them: the
    // fax's id, sending (since kSendingSince), and (with end) every number reached, sent at kSentAt.
    static Bytes EndReply(uint32_t recId, uint32_t faxId, const std::string& reached = "111|222|333",
                          const std::string& failed = "")
    {
        return TestTagRecord().Int(2, faxId).Int(3, recId).Text(32, reached).Text(33, failed).Text(17, kSentAt).Encode();
    }

    // With failed, the end reaches the other numbers only ("111|222|333": none), or those given.
    static void Answer(TestFaxServer& peer, const TestFaxServer::Frame& frame, uint32_t faxId, bool end = true,
                       const std::string& failed = "", const std::string& reachedGiven = "")
    {
        if (frame.opcode != 143 || frame.body.size() < 20)
            return;
        const uint32_t recId = uint32_t(frame.body[16]) | uint32_t(frame.body[17]) << 8
            | uint32_t(frame.body[18]) << 16 | uint32_t(frame.body[19]) << 24;
        Bytes ids;
        TestFaxServer::PutUInt32(ids, recId);
        TestFaxServer::PutUInt32(ids, faxId);
        peer.SendFrame(144, ids);
        Bytes sending;
        TestFaxServer::PutUInt32(sending, recId);
        TestFaxServer::PutString(sending, "01");
        TestFaxServer::PutString(sending, kSendingSince);
        peer.SendFrame(145, sending);
        const std::string reached = !reachedGiven.empty() ? reachedGiven
            : failed.empty()                           ? "111|222|333"
            : failed == "333"                          ? "111|222"
                                                       : "";
        if (end)
            peer.SendFrame(148, EndReply(recId, faxId, reached, failed));
    }

    // The bytes of the reserve file beside the user's database.
    static QByteArray ReserveBytes()
    {
        QFile file(CUploadReserve::PathFor(CClientDBManager::m_strDBPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The newest whole copy of the reserve file (or of bytes read from it): its owner and the
    // uploads it names; false when no copy is whole.
    static bool NewestCopy(CUploadReserve::Owner& owner, std::vector<CUploadReserve::Upload>& uploads,
                           const QByteArray& bytes = ReserveBytes())
    {
        bool found = false;
        uint32_t newest = 0;
        // Each slot is half of the file.
        const int slotSize = int(bytes.size()) / 2;
        for (int slot = 0; slot < 2; ++slot) {
            uint32_t sequence = 0;
            CUploadReserve::Owner slotOwner;
            std::vector<CUploadReserve::Upload> slotUploads;
            if (!CUploadReserve::Decode(bytes.mid(slot * slotSize, slotSize), sequence,
                                        slotOwner, slotUploads)
                || (found && sequence < newest))
                continue;
            found = true;
            newest = sequence;
            owner = slotOwner;
            uploads = slotUploads;
        }
        return found;
    }

    // The record ids the newest whole copy of the reserve file (or of bytes read from it) names for
    // user 5 and this database; with inFlight, those of uploads in flight only.
    std::vector<int> Reserved(bool inFlight = false, QByteArray bytes = ReserveBytes())
    {
        if (bytes.isEmpty())
            return {-1};
        CUploadReserve::Owner owner;
        std::vector<CUploadReserve::Upload> uploads;
        if (!NewestCopy(owner, uploads, bytes))
            return {-3};
        std::vector<int> ids;
        if (owner.userId != 5 || owner.databaseId != CDBIdentity::DatabaseID())
            ids.push_back(-2);
        for (const CUploadReserve::Upload& upload : uploads)
            if (!inFlight || upload.inFlight)
                ids.push_back(upload.recId);
        return ids;
    }

    // The reserve file as a run before this one left it for user 5 and the database databaseId,
    // naming the upload; the library lets go of the file it had open first.
    static void LeftByAnEarlierRun(const CUploadReserve::Upload& upload, const QByteArray& databaseId)
    {
        CKeptWrites::ShutDown();
        CUploadReserve earlier;
        ASSERT_TRUE(earlier.Open(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)));
        CUploadReserve::Owner owner;
        owner.userId = 5;
        owner.databaseId = databaseId;
        ASSERT_TRUE(earlier.Write(owner, {upload}));
    }

    // This process logs on as the client does after a start, its database open; the server answers
    // 143 with its id (800) and that it is being sent. With fullAgain the disk is full again by the time the server answers the log-on (a full
    // disk from the start stops the log-on before anything is asked of the server).
    // atHistory: what the server says as the history is asked, before its end (the messages it
    // held for the user, which it hands over at the synchronisation before the history).
    void LogOnAgain(bool fullAgain, std::function<void(TestFaxServer&)> atHistory = nullptr)
    {
        const TestTagRecord user = UserRecord(5, loginId.toStdString(), "1");
        const Bytes reply = LogOnReply(0, &user);
        FullDisk* full = fullAgain ? disk.get() : nullptr;
        server.SetFrameHook([reply, full, atHistory](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 129) {
                if (full)
                    full->Fill();
                peer.SendFrame(130, reply);
            }
            if (frame.opcode == 157 && atHistory)
                atHistory(peer);
            // A history with nothing in it: the server time comes right behind.
            if (frame.opcode == 165) {
                Bytes time;
                TestFaxServer::PutUInt64(time, 1797000000);
                peer.SendFrame(165, time);
            }
            Answer(peer, frame, 800, false);
        });
        ResetState();
        CreateConnect(u"127.0.0.1", server.Port());
        ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
        ASSERT_EQ(LogIn(reinterpret_cast<const char16_t*>(loginId.utf16()), u"secret"), 1);
        ASSERT_TRUE(PumpUntil([] { return CServer::m_bLogin; }));
        StartSending();
    }

    // Another run of the client has the data folder and the server to itself: this process lets go
    // of both. The server's answer to that run's log-on.
    Bytes LeaveToAnotherRun()
    {
        CloseConnect();
        CKeptWrites::ShutDown();
        CClientDBManager::Disconnect();
        EXPECT_TRUE(PumpUntil([this] { return !server.IsClientConnected(); }));
        const TestTagRecord user = UserRecord(5, loginId.toStdString(), "1");
        return LogOnReply(0, &user);
    }

    // The moment another run of the client is killed (SIGKILL, as a crash or a power cut ends it)
    // while it uploads a fax: 250 ms after the server read its 143, the server holding its
    // answers; 250 ms after the server answered the 143 at once with the fax's id (901); or just
    // after that answer left.
    enum Kill { KILLED_AFTER_THE_143, KILLED_AFTER_THE_144, KILLED_JUST_AFTER_THE_144 };

    // A fax queued here goes up in that run on this data folder, which is killed at the moment;
    // then this process has the database open again, not yet logged on. Returns the fax's record
    // id.
    int UploadInARunThatIsKilled(Kill moment, const std::string& name)
    {
        const int id = QueueFax(name, Content(5000));
        const Bytes reply = LeaveToAnotherRun();
        auto read = std::make_shared<std::atomic<bool>>(false);
        const bool answer = moment != KILLED_AFTER_THE_143;
        server.SetFrameHook([reply, read, answer](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 129)
                peer.SendFrame(130, reply);
            if (frame.opcode != 143 || frame.body.size() < 20)
                return;
            if (answer) {
                Bytes ids(frame.body.begin() + 16, frame.body.begin() + 20);
                TestFaxServer::PutUInt32(ids, 901);
                peer.SendFrame(144, ids);
            }
            read->store(true);
        });
        server.ClearReceived();
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral(UPLOAD_SESSION_PROGRAM),
                  {QString::number(server.Port()), loginId, QString::number(id), QStringLiteral("run")});
        EXPECT_TRUE(run.waitForStarted());
        EXPECT_TRUE(PumpUntil([read] { return read->load(); }, 20000));
        if (moment != KILLED_JUST_AFTER_THE_144)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        run.kill();
        EXPECT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(PumpUntil([this] { return !server.IsClientConnected(); }));
        server.SetFrameHook(nullptr);
        EXPECT_EQ(Headers(), 1);
        server.ClearReceived();
        EXPECT_TRUE(CClientDBManager::ConnectDB(loginId));
        return id;
    }
};

// The data folder on a small disk of its own, filled at the moment a test chooses.
class OutboxFullDiskTest : public OutboxTest {
protected:
    OutboxFullDiskTest() : OutboxTest(true) {}

    // The next start, with room again, after a run that ended with the upload of record id named
    // in the reserve file: the log-on takes it up, and the outbox runs until nothing is kept.
    void StartAgainWithRoom(int id)
    {
        disk->Free();
        ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
        EXPECT_EQ(Reserved(), std::vector<int>{id});
        LogOnAgain(false);
        ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
    }

    // The disk fills as the first upload arrives; each upload is answered with its id and
    // sending, not its end.
    void FillAtTheFirstUpload()
    {
        FullDisk* full = disk.get();
        auto filled = std::make_shared<std::atomic<bool>>(false);
        server.SetFrameHook([full, filled](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 143 && !filled->exchange(true))
                full->Fill();
            Answer(peer, frame, 700, false);
        });
    }

    bool Ended(int recId)
    {
        return std::any_of(notices.begin(), notices.end(),
                           [recId](const Notice& n) { return n.code == LW_NOTIFY_SENTTO && n.data.RecID == recId; });
    }

    // What the server answers to an upload in that run: nothing, the fax's id and that it is being
    // sent, or these and its end (every number reached, all but 333, or none).
    enum Answers { NO_ANSWER, SENDING, ENDED, ENDED_BUT_333, ENDED_NONE_REACHED };

    // A fax goes up in another run of the client on this data folder; the disk fills as it goes,
    // so that run's database refuses the cleared flag, and that run ends (its library shut down as
    // at 退出) with the flag still refused. With answers, the server answers the upload with faxId
    // and that run ends once the answers, refused alike, are read into the record (kept): in folder
    // 9, or 19 when it ended (the copy of a number not reached refused too), or 20 when no number
    // was reached. Then this process logs on, with the disk freed or still full, and the outbox
    // runs. Returns the fax's record id.
    // A fax to other numbers than "111|222|333" is sent to targets; its end reaches those of them
    // not in failed.
    struct Numbers {
        QString targets;
        std::string reached, failed;
    };
    int UploadInARunThatEndsOnAFullDisk(Answers answers = NO_ANSWER, uint32_t faxId = 0,
                                        const std::string& name = "exit.tif", const Numbers& numbers = {})
    {
        const int id = QueueFax(name, Content(5000));
        if (!numbers.targets.isEmpty()) {
            Record_s queued = Stored(id);
            queued.TargetNum = numbers.targets;
            EXPECT_TRUE(CDBFaxRec::ModiFaxRec(queued));
        }
        const Bytes reply = LeaveToAnotherRun();
        FullDisk* full = disk.get();
        std::atomic<bool>* filled = &diskFilled;
        filled->store(false);
        server.SetFrameHook([reply, full, filled, answers, faxId, numbers](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 129)
                peer.SendFrame(130, reply);
            if (frame.opcode == 132 && !frame.body.empty() && frame.body[0] == 1)
                filled->store(true);
            // Full again as the record arrives: the blocks of the plain copy, removed once its
            // frames were queued, are not left to the database.
            if ((frame.opcode == 132 && !frame.body.empty() && frame.body[0] == 1) || frame.opcode == 143)
                full->Fill();
            if (answers != NO_ANSWER && !numbers.targets.isEmpty())
                Answer(peer, frame, faxId, answers != SENDING, numbers.failed, numbers.reached);
            else if (answers != NO_ANSWER)
                Answer(peer, frame, faxId, answers != SENDING,
                       answers == ENDED_BUT_333 ? "333" : answers == ENDED_NONE_REACHED ? "111|222|333" : "");
        });
        server.ClearReceived();
        QStringList arguments = {QString::number(server.Port()), loginId, QString::number(id)};
        if (answers != NO_ANSWER)
            arguments << QString::number(answers == SENDING ? 9 : answers == ENDED_NONE_REACHED ? 20 : 19);
        RunUntilItEnds(arguments);
        EXPECT_EQ(Headers(), 1);
        return id;
    }

    // Set by the server as it fills the disk under another run of the client.
    std::atomic<bool> diskFilled{false};

    // Runs the other run of the client until it ends by itself; once the disk has filled under it,
    // the disk stays full while it runs (the blocks a refused journal gives back are taken again:
    // that run waits for a refusal kept, not for one landed). With hold, that run is killed once it
    // says its moment came.
    void RunUntilItEnds(const QStringList& arguments, bool hold = false)
    {
        QProcess run;
        run.setProcessChannelMode(hold ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
        run.start(QStringLiteral(UPLOAD_SESSION_PROGRAM), hold ? arguments + QStringList{QStringLiteral("hold")} : arguments);
        EXPECT_TRUE(run.waitForStarted());
        FullDisk* full = disk.get();
        // The limit guards against a run that never comes to its moment; a loaded machine gets
        // there well within it.
        const bool ended = PumpUntil([this, &run, full, hold] {
            if (diskFilled.load())
                full->Fill();
            if (hold && run.canReadLine() && run.readLine().startsWith("kept"))
                run.kill();
            return run.state() == QProcess::NotRunning;
        }, 180000);
        EXPECT_TRUE(ended) << "that run never came to its moment";
        if (!ended) {
            run.kill();
            run.waitForFinished();
        }
        EXPECT_EQ(run.exitStatus(), hold ? QProcess::CrashExit : QProcess::NormalExit);
        if (!hold) {
            EXPECT_EQ(run.exitCode(), 0) << "the database of that run refused the cleared flag";
        }
    }
};

} // namespace

TEST_F(OutboxTest, QueuedFaxesAreUploadedOnePerTickByteExactAndTheirFlagsCleared)
{
    // Sizes around the part size of 2,048 bytes: one part, a part and one byte, two whole parts,
    // a single byte, and an empty file (a header and no part).
    const std::vector<size_t> sizes = {2048, 2049, 4096, 1, 0};
    const std::vector<std::vector<uint32_t>> partLengths = {{2048}, {2048, 1}, {2048, 2048}, {1}, {}};
    std::vector<int> ids;
    std::vector<QByteArray> stored;
    for (size_t i = 0; i < sizes.size(); ++i) {
        ids.push_back(QueueFax("fax" + std::to_string(i) + ".tif", Content(sizes[i], uint8_t(i))));
        stored.push_back(ReadBytes(GetSendFilePath(User(), true) + QStringLiteral("fax%1.tif").arg(i)));
    }
    // A record that waits for sending but has no upload flag is not uploaded.
    const int unflagged = QueueFax("done.tif", Content(10), 0);
    server.ClearReceived();

    StartSending();
    ASSERT_NE(COutbox::TimerID(), 0u);
    const unsigned int timer = COutbox::TimerID();
    StartSending();   // running already: nothing changes
    EXPECT_EQ(COutbox::TimerID(), timer);

    ASSERT_TRUE(PumpUntil([&] { return !Flagged(ids.back()); }, 15000));
    // The flag goes once the frames are written to the socket; the server may still be reading them.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return size_t(std::count(opcodes.begin(), opcodes.end(), 143)) >= sizes.size();
    }, 15000));
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uploads[i].content, Content(sizes[i], uint8_t(i)));
        EXPECT_EQ(uploads[i].ext, "tif");
        EXPECT_EQ(uploads[i].partLengths, partLengths[i]);
        EXPECT_EQ(uploads[i].recId, uint32_t(ids[i]));
        ASSERT_NE(uploads[i].record.Find(3), nullptr);
        EXPECT_EQ(uploads[i].record.Find(3)->value, uint64_t(ids[i]));
        EXPECT_EQ(uploads[i].record.Find(6)->text, "fax fax" + std::to_string(i) + ".tif");
        EXPECT_FALSE(Flagged(ids[i]));
        // The stored file is left as it was, enciphered.
        EXPECT_EQ(ReadBytes(GetSendFilePath(User(), true) + QStringLiteral("fax%1.tif").arg(i)), stored[i]);
    }
    EXPECT_EQ(Stored(unflagged).SubType, 0);

    // Each tick ends with a synchronisation request: one behind every upload, then the tick that
    // finds nothing to upload sends one more and stops the outbox.
    // The last request leaves as the outbox stops, so it may still be on its way to the server.
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 5000));
    PumpUntil([&] {
        const auto sent = server.Opcodes();
        return std::count(sent.begin(), sent.end(), 139) >= long(sizes.size() + 1);
    });
    const auto opcodes = server.Opcodes();
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 139), long(sizes.size() + 1));
    // Every 143 is followed by the synchronisation of its tick before the next upload starts.
    size_t lastRecord = 0;
    for (size_t i = 0; i < opcodes.size(); ++i)
        if (opcodes[i] == 143)
            lastRecord = i;
    EXPECT_NE(std::find(opcodes.begin() + long(lastRecord), opcodes.end(), 139), opcodes.end());
    // No deciphered copy is left behind.
    EXPECT_EQ(CountFiles(GetPrivateTempDir()), 0);
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(OutboxTest, AFaxWhoseFileIsMissingOrForeignGoesToTheFailedFolderAndNothingIsAnnounced)
{
    struct Case {
        const char* name;
        bool writeFile;
        bool encipher;
    };
    const Case cases[] = {{"missing", false, false}, {"plain, not enciphered", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        statusTexts.clear();
        server.ClearReceived();
        const QString path = GetSendFilePath(User(), true) + QStringLiteral("bad.tif");
        QFile::remove(path);
        Record_s record;
        record.RecType = 1;
        record.FolderID = 8;
        record.SubType = 4 | 1;
        record.Status = QStringLiteral("00");
        record.Type = QStringLiteral("01");
        record.StorePath = QStringLiteral("bad.tif");
        const int id = CDBFaxRec::AddFaxRec(record);
        if (c.writeFile)
            WriteBytes(path, Content(100));
        StartSending();
        ASSERT_TRUE(PumpUntil([&] { return Stored(id).FolderID == 20; }, 5000));
        const Record_s failed = Stored(id);
        EXPECT_EQ(failed.Status, "14");
        EXPECT_EQ(failed.SubType, 0);   // no upload flag, and unread
        const std::string sid = std::to_string(id);
        EXPECT_EQ(calls, (std::vector<std::string>{"remove " + sid + " 8", "tree 8", "tree 20", "insert " + sid + " 20 14"}));
        EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(40002)}));
        ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 5000));
        const auto opcodes = server.Opcodes();
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 132), 0);
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 143), 0);
        EXPECT_EQ(CountFiles(GetPrivateTempDir()), 0);
        CDBFaxRec::DelFaxRec(id);
    }
}

TEST_F(OutboxTest, TheOutboxStaysIdleOfflineOrDisconnected)
{
    QueueFax("a.tif", Content(10));
    CServer::m_enumLogMode = LOGIN_OFFLINE;
    StartSending();
    EXPECT_EQ(COutbox::TimerID(), 0u);
    CServer::m_enumLogMode = LOGIN_ONLINE;
    StopSendProc();
    CloseConnect();
    StartSending();
    EXPECT_EQ(COutbox::TimerID(), 0u);
    StopSending();   // harmless when idle
    EXPECT_EQ(COutbox::TimerID(), 0u);
}

TEST_F(OutboxTest, AnUploadDroppedWithTheConnectionKeepsItsFlagAndGoesAgain)
{
    // More than the kernel's buffers on both ends take while the server does not read.
    const TestFaxServer::Bytes content = Content(8 * 1024 * 1024);
    const int id = QueueFax("big.tif", content);
    server.SetReading(false);
    server.ClearReceived();
    StartSending();
    // The upload is queued on the first tick; the server reads nothing, so it cannot be written.
    // That tick copies and frames 8 MB and flushes the reserve file: under a sanitizer, beside
    // tests that flush many files, it can take more than the usual limit.
    ASSERT_TRUE(outboxTicks.WaitFor(1, 120000));
    ASSERT_NE(COutbox::TimerID(), 0u);
    ASSERT_GT(CLinkwork::Connection().GetPendingSize(), 0u);
    // No new connection comes up meanwhile: on one, the tick that settles the upload would hand
    // it again at once, and the settling could not be told apart from the upload still on its way.
    CServer::m_bAllowAutoConnect = false;
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }, 5000));
    // The outbox's next tick settles the upload the closed connection dropped (whenever it comes:
    // with nothing to send on, that tick also stops the outbox): not handed after all, it is
    // queued again.
    ASSERT_TRUE(PumpUntil([&] { return COutbox::IsQueued(Shown(id)); }, 30000));
    EXPECT_TRUE(Flagged(id));
    EXPECT_TRUE(Reserved(true).empty()) << "settled: no longer in flight";

    server.ClearReceived();
    server.SetReading(true);
    CServer::m_bAllowAutoConnect = true;
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }, 10000));
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 15000));
    // The flag goes once the frames are written to the socket; the server may still be reading them.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return std::count(opcodes.begin(), opcodes.end(), 143) > 0;
    }, 15000));
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content, content);
}

// An upload queued whole as its connection ends (nothing of it left yet) goes with that connection:
// the next connection opens with the log-on again, which the server refuses and drops whatever
// follows it. The fax stays queued, not sent (its flag kept, no server id), and goes once a log-on
// is accepted.
TEST_F(OutboxTest, AnUploadQueuedAsItsConnectionEndsIsNotSentBehindARefusedLogOnAndGoesLater)
{
    const TestFaxServer::Bytes content = Content(5000);
    const int id = QueueFax("a.tif", content);
    CServer::m_bLogin = true;   // a connect logs the user on again
    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 129 && frame.connection == 2)
            peer.SendFrame(130, LogOnReply(3, nullptr));
    });
    // Nothing leaves while the send thread stands: the upload waits whole as the connection ends.
    ASSERT_NE(StopSendProc(), 0);
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(1));
    ASSERT_GT(CLinkwork::Connection().GetPendingSize(), 0u);
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([] { return !CServer::m_bLogin && CServer::IsOffline(); }, 15000)) << "the log-on refused";
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(Stored(id).FaxID, 0);
    for (const TestFaxServer::Frame& frame : server.Frames())
        EXPECT_TRUE(frame.opcode != 132 && frame.opcode != 143) << "nothing of the fax reached the server";

    // The user logs on again; the outbox runs.
    CServer::m_bAllowAutoConnect = true;
    ASSERT_TRUE(PumpUntil([this] { return server.AcceptCount() == 3 && IsConnected() == 1; }, 15000));
    const TestTagRecord user = UserRecord(5, loginId.toStdString(), "");
    Deliver(130, LogOnReply(0, &user));
    ASSERT_TRUE(CServer::m_bLogin);
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 15000));
    ReadAllQueued();
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content, content);
    for (const TestFaxServer::Frame& frame : server.Frames()) {
        if (frame.opcode == 132 || frame.opcode == 143) {
            EXPECT_EQ(frame.connection, 3);
        }
    }
}

// Nothing goes up on a connection before the server accepted the log-on it opened with: a fax it
// dropped behind a refusal would count as uploaded. Refused, the fax is still queued.
TEST_F(OutboxTest, NothingIsUploadedOnAConnectionBeforeItsLogOnIsAccepted)
{
    const int id = QueueFax("a.tif", Content(3000));
    CServer::m_bLogin = true;   // a connect logs the user on again; the server holds its answer
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }));
    ASSERT_TRUE(PumpUntil([this] { return IsConnected() == 1 && server.AcceptCount() == 2; }, 15000));
    ASSERT_TRUE(CLinkwork::Connection().IsReLogOnPending());
    StartSending();
    ASSERT_NE(COutbox::TimerID(), 0u);
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    // Nothing but the log-on goes on the connection before its answer, so no frame can mark the
    // end of what was sent: what the server read by now is what went.
    PumpFor(100);
    for (const TestFaxServer::Frame& frame : server.Frames())
        EXPECT_TRUE(frame.opcode != 132 && frame.opcode != 143) << "an upload went before the log-on's answer";
    server.SendFrame(130, LogOnReply(3, nullptr));
    ASSERT_TRUE(PumpUntil([] { return CServer::IsOffline(); }));
    ASSERT_TRUE(PumpUntil([] { return !COutbox::IsRunning(); }, 5000));
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(Stored(id).FaxID, 0);
}

TEST_F(OutboxTest, AFaxTheServerEndsAtOnceIsUploadedOnceAndItsFailureCopyNever)
{
    // The server answers every 143 at once with the fax's id and the end of its sending: 111
    // reached, 222 failed. Its answers may come before the outbox has seen the upload leave.
    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode != 143 || frame.body.size() < 20)
            return;
        const uint32_t recId = uint32_t(frame.body[16]) | uint32_t(frame.body[17]) << 8
            | uint32_t(frame.body[18]) << 16 | uint32_t(frame.body[19]) << 24;
        Bytes faxId;
        TestFaxServer::PutUInt32(faxId, recId);
        TestFaxServer::PutUInt32(faxId, 700);
        peer.SendFrame(144, faxId);
        peer.SendFrame(148, TestTagRecord().Int(2, 700).Int(3, recId).Text(32, "111").Text(33, "222").Encode());
    });
    const int id = QueueFax("once.tif", Content(100));
    server.ClearReceived();
    StartSending();
    // With nothing more to upload the outbox stops by itself; a tick later would upload again.
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    const auto opcodes = server.Opcodes();
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 143), 1);

    const Record_s sent = Stored(id);
    EXPECT_EQ(sent.FolderID, 19);
    EXPECT_EQ(sent.FaxID, 700);
    EXPECT_EQ(sent.SubType & 4, 0);
    std::vector<Record_s> failed;
    CDBFaxRec::GetFaxRecs(failed, 20);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].TargetNum, "222|333");
    EXPECT_EQ(failed[0].SubType & 4, 0);
}

TEST_F(OutboxTest, LocalTroubleLeavesTheFaxQueuedAndALaterTickSendsIt)
{
    const TestFaxServer::Bytes content = Content(3 * 1024 * 1024);
    const int id = QueueFax("later.tif", content);
    server.ClearReceived();
    // No file may grow beyond 1 MiB for a while (the database stays below that): the deciphered
    // copy cannot be written, though the stored fax is fine.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    StartSending();
    const bool ticked = outboxTicks.WaitFor(2);
    const bool running = COutbox::TimerID() != 0;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(ticked);
    EXPECT_TRUE(running);
    const Record_s waiting = Stored(id);
    EXPECT_EQ(waiting.FolderID, 8);
    EXPECT_EQ(waiting.Status, "00");
    // Said once, however many ticks it waits.
    const std::vector<QString> told = {WaitsForRoom()};
    EXPECT_EQ(statusTexts, told);
    EXPECT_EQ(CountFiles(GetPrivateTempDir()), 0);

    // Once the trouble has passed, a tick sends it without being asked again.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return std::count(opcodes.begin(), opcodes.end(), 143) > 0;
    }, 10000));
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content, content);
    EXPECT_EQ(statusTexts, told);
}

// A copy small enough to stay in the writer's buffer is refused by a full disk only at its last
// flush. The upload copy of a fax is then not whole: nothing of the fax goes to the server (neither
// a cut file nor its record), it keeps waiting, and once there is room it goes whole.
TEST_F(OutboxTest, AFaxWhoseUploadCopyIsRefusedAtItsLastFlushIsNotSent)
{
    const TestFaxServer::Bytes content = Content(2000);
    const int id = QueueFax("small.tif", content);
    server.ClearReceived();
    bool running = false;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        StartSending();
        EXPECT_TRUE(outboxTicks.WaitFor(2));
        running = COutbox::TimerID() != 0;
    }
    EXPECT_TRUE(running);
    ReadAllQueued();
    const std::vector<uint8_t> opcodes = server.Opcodes();
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 132), 0);
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 143), 0);
    const Record_s waiting = Stored(id);
    EXPECT_EQ(waiting.FolderID, 8);
    EXPECT_EQ(waiting.Status, "00");
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(CountFiles(GetPrivateTempDir()), 0);

    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> sent = server.Opcodes();
        return std::count(sent.begin(), sent.end(), 143) > 0;
    }, 10000));
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content, content);
}

// The disk fills while a fax goes up, at a different moment each round: among its frames or the
// synchronisation behind them (after the plain copy was made, before the cleared upload flag is
// saved), or just after that save, before the server's last answer is filed. The server has the
// fax then and sends it: once there is room again the record ends where the server's answers put
// it, its flag cleared, and the fax never goes up a second time. Whenever the database refused,
// the user heard it once.
TEST_F(OutboxFullDiskTest, AFaxTheDiskFillsUnderGoesUpOnceAtEveryMomentAndEndsWhereTheServerPutIt)
{
    // Six parts: the upload's frames are 0 to 12 (the record last) and the synchronisation behind
    // it 13 to 17; the tick that saves the flag sends 18 and after.
    const TestFaxServer::Bytes content = Content(6 * 2048 - 100);
    for (int moment = 0; moment < 20; ++moment) {
        SCOPED_TRACE(moment);
        disk->Free();
        changesKept = 0;
        server.ClearReceived();
        const uint32_t faxId = 700 + uint32_t(moment);
        auto frames = std::make_shared<std::atomic<int>>(0);
        auto reached = std::make_shared<std::atomic<bool>>(false);
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto filled = std::make_shared<std::atomic<bool>>(false);
        // The disk fills on the client's own thread, between two of its database transactions (a
        // journal open at that moment would give its blocks back at its commit), while the server
        // holds its answer to the frame of the moment.
        QTimer filler;
        QObject::connect(&filler, &QTimer::timeout, [&] {
            if (reached->exchange(false)) {
                filled->store(disk->Fill());
                done->store(true);
            }
        });
        filler.start(1);
        server.SetFrameHook([=](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            // Counted from the upload's header: what an earlier tick sent does not count.
            const bool header = frame.opcode == 132 && !frame.body.empty() && frame.body[0] == 1;
            if ((*frames > 0 || header) && (*frames)++ == moment) {
                reached->store(true);
                for (int waited = 0; !done->load() && waited < 10000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            Answer(peer, frame, faxId, false);
        });
        const int id = QueueFax("round" + std::to_string(moment) + ".tif", content);
        StartSending();
        // The upload settled: its flag cleared, stored or kept.
        EXPECT_TRUE(PumpUntil([&] {
            Record_s record;
            return CDBFaxRec::GetFaxRecByRecID(record, id) && !(record.SubType & 4);
        }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return filled->load(); }, 10000));
        server.SendFrame(148, EndReply(uint32_t(id), faxId));
        ASSERT_TRUE(PumpUntil([&] { return Ended(id); }, 10000));
        EXPECT_FALSE(CKeptWrites::IsEmpty());
        EXPECT_EQ(changesKept, 1);
        if (moment < 18)
            EXPECT_TRUE(Flagged(id));   // in the table, not yet the kept state
        disk->Free();

        ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
        const Record_s sent = Stored(id);
        EXPECT_EQ(sent.FolderID, 19);
        EXPECT_EQ(sent.Status, "13");
        EXPECT_EQ(sent.FaxID, int(faxId));
        EXPECT_EQ(sent.SubType & 4, 0);
        EXPECT_EQ(Headers(), 1);
        EXPECT_EQ(Count(server.Opcodes(), 143), 1);
        EXPECT_EQ(changesKept, 1);
        server.SetFrameHook(nullptr);
    }
    std::vector<Record_s> waiting;
    CDBFaxRec::GetFaxRecs(waiting, 8);
    EXPECT_TRUE(waiting.empty());
}

// While the database refuses the flag of a fax that went up, the outbox waits: it uploads nothing
// and asks the server for no lists (each would meet the same full disk).
TEST_F(OutboxFullDiskTest, WhileTheDatabaseRefusesTheOutboxWaitsAndAsksForNothing)
{
    FullDisk* full = disk.get();
    server.SetFrameHook([full](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 143)
            full->Fill();
        Answer(peer, frame, 700);
    });
    const int id = QueueFax("first.tif", Content(3000));
    const int next = QueueFax("next.tif", Content(3000, 9));
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return Ended(id); }, 10000));
    ASSERT_TRUE(outboxTicks.WaitFor(3));
    EXPECT_NE(COutbox::TimerID(), 0u);   // waiting, not stopped
    ReadAllQueued();
    auto opcodes = server.Opcodes();
    EXPECT_EQ(Count(opcodes, 139), 1);   // the one behind the upload
    EXPECT_EQ(Count(opcodes, 143), 1);
    EXPECT_EQ(changesKept, 1);
    EXPECT_TRUE(Flagged(id));
    EXPECT_TRUE(Flagged(next));

    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) { Answer(peer, frame, 701); });
    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    opcodes = server.Opcodes();
    EXPECT_EQ(Count(opcodes, 143), 2);
    EXPECT_EQ(Headers(), 2);
    EXPECT_FALSE(Flagged(id));
    EXPECT_FALSE(Flagged(next));
    // One behind each upload, one from the tick that found nothing more.
    PumpUntil([&] { return Count(server.Opcodes(), 139) >= 3; });
    EXPECT_EQ(Count(server.Opcodes(), 139), 3);
}

// A disk full before the upload: the plain copy cannot be made, the fax waits, the user is told
// once that it waits for room (not that a received fax was lost), and the server is asked for
// nothing meanwhile. With room again it goes, once.
TEST_F(OutboxFullDiskTest, AFaxWaitingForRoomIsToldOnceAndAsksTheServerForNothing)
{
    const TestFaxServer::Bytes content = Content(5000);
    const int id = QueueFax("waits.tif", content);
    server.ClearReceived();
    ASSERT_TRUE(disk->Fill());
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(3));
    EXPECT_NE(COutbox::TimerID(), 0u);
    ReadAllQueued();
    auto opcodes = server.Opcodes();
    EXPECT_EQ(Count(opcodes, 132), 0);
    EXPECT_EQ(Count(opcodes, 139), 0);
    EXPECT_TRUE(Flagged(id));
    const std::vector<QString> told = {WaitsForRoom()};
    EXPECT_EQ(statusTexts, told);
    EXPECT_TRUE(notKept.empty());

    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    EXPECT_FALSE(Flagged(id));
    PumpUntil([&] { return Count(server.Opcodes(), 139) >= 2; });
    opcodes = server.Opcodes();
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(Count(opcodes, 143), 1);
    EXPECT_EQ(Count(opcodes, 139), 2);
    EXPECT_EQ(statusTexts, told);
    EXPECT_EQ(Uploads()[0].content, content);
}

// A fax to 200 numbers is handed only once the reserve file has room for its end: on a full disk
// it waits, not handed, and the user hears once that it waits for room where the file is; once
// there is room the file is made larger and the fax goes up once.
TEST_F(OutboxFullDiskTest, AFaxWhoseEndFindsNoRoomInTheReserveFileWaitsForRoom)
{
    QStringList targets;
    for (int i = 0; i < 200; ++i)
        targets << QStringLiteral("1380013%1").arg(i, 4, 10, QLatin1Char('0'));
    const int id = QueueFax("long.tif", Content(3000));
    Record_s queued = Stored(id);
    queued.TargetNum = targets.join(QLatin1Char('|'));
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(queued));
    server.ClearReceived();
    ASSERT_TRUE(disk->Fill());
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(3));
    ReadAllQueued();
    EXPECT_EQ(Count(server.Opcodes(), 132), 0);
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(Stored(id).SubType & SUBTYPE_HANDED, 0) << "not handed";
    const QString folder = QFileInfo(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)).absolutePath();
    const std::vector<QString> told = {CParlance::GetResString(40020).arg(QDir::toNativeSeparators(folder))};
    EXPECT_EQ(statusTexts, told);
    EXPECT_EQ(ReserveBytes().size(), CUploadReserve::FILE_SIZE);

    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    EXPECT_FALSE(Flagged(id));
    EXPECT_GT(ReserveBytes().size(), CUploadReserve::FILE_SIZE) << "room for its end reserved";
    EXPECT_EQ(statusTexts, told);
}

// 退出 while the database still refuses the cleared flag of a fax the server has: the next log-on,
// once there is room, clears it from the reserve file, and the fax is not uploaded again.
TEST_F(OutboxFullDiskTest, AFaxUploadedBeforeAnExitOnAFullDiskIsNotUploadedAgainAtTheNextLogOn)
{
    const int id = UploadInARunThatEndsOnAFullDisk();
    disk->Free();
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    EXPECT_TRUE(Flagged(id)) << "the other run could not store the cleared flag";
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    LogOnAgain(false);
    EXPECT_FALSE(Flagged(id)) << "cleared by the log-on, before the outbox ran";
    EXPECT_TRUE(Reserved().empty());
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);
    EXPECT_FALSE(Flagged(id));
}

// The road of a fax sent while the disk fills: each answer of the server about it (its id, that it
// is being sent, and its end when it ended before the exit) is refused, 退出, room again, the next
// start, and 取回历史记录, to a server that sends every fax of the period the request does not name
// as held. The fax ends as one row where the server put it, in its own row with the server's id,
// and its copy of the numbers not reached beside it in the failed folder; never still 待发送 beside
// a second row of it. Ended before the exit, the next log-on files it (and adds the copy of a
// number not reached that the exit left unstored) and the request names it as held. Still being
// sent then, the request does not name it, and the sent copy the history brings takes its row.
TEST_F(OutboxFullDiskTest, AFaxSentAcrossAnExitOnAFullDiskEndsAsOneRowWhereTheServerPutIt)
{
    struct Case {
        const char* name;
        Answers answers;
        uint32_t faxId;
        bool brought;              // the history brings it
        std::vector<int> folders;  // where the fax is shown, in table order
    };
    const Case cases[] = {
        {"ended before the exit", ENDED, 810, false, {19}},
        {"still being sent at the exit", SENDING, 811, true, {19}},
        {"ended before the exit, 333 not reached", ENDED_BUT_333, 812, false, {19, 20}},
    };
    // Its times come back with what the server did, in the columns of the fax's own row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = UploadInARunThatEndsOnAFullDisk(c.answers, c.faxId, "road" + std::to_string(c.faxId) + ".tif");
        disk->Free();
        ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
        LogOnAgain(false);
        ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
        EXPECT_EQ(Headers(), 1) << "the fax went up once";

        const Bytes pages = Content(4000, uint8_t(c.faxId));
        const uint32_t faxId = c.faxId;
        const std::string failed = c.answers == ENDED_BUT_333 ? "333" : "";
        auto answered = std::make_shared<std::atomic<int>>(-1);
        server.SetFrameHook([pages, faxId, failed, answered](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            TestFaxMessages::HistoryRequest request;
            if (frame.opcode != 157 || !TestFaxMessages::ReadHistoryRequest(frame.body, request))
                return;
            int sent = 0;
            const bool held = std::any_of(request.lists.begin(), request.lists.end(), [faxId](const auto& list) {
                return std::find(list.begin(), list.end(), faxId) != list.end();
            });
            if (!held) {
                const Bytes hash = TestFaxFiles::Md5(pages);
                peer.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(pages.size()), "tif"));
                peer.SendFrame(132, TestFaxFiles::PartBody(hash, true, 0, pages));
                peer.SendFrame(159, TestFaxMessages::FaxBody(hash, TestTagRecord()
                                                                       .Int(2, faxId)
                                                                       .Text(4, "01")
                                                                       .Text(6, "road")
                                                                       .Text(9, "111|222|333")
                                                                       .Text(24, "13")
                                                                       .Text(32, failed.empty() ? "111|222|333" : "111|222")
                                                                       .Text(33, failed)));
                sent = 1;
            }
            answered->store(sent);
        });
        std::string from = "2026-01-01", to = "2026-12-31";
        COPLoadOldFax::SendReq(from, to, 5);
        ASSERT_TRUE(PumpUntil([&] { return answered->load() >= 0; }));
        EXPECT_EQ(answered->load(), c.brought ? 1 : 0);
        Deliver(131, {});   // an ignored opcode: every frame before it has been handled

        std::vector<Record_s> all;
        CDBFaxRec::GetFaxRecs(all);
        std::vector<Record_s> shown;
        std::vector<int> folders;
        int serversOwn = 0;
        for (const Record_s& record : all) {
            if (record.FaxID != int(c.faxId) && record.RecID != id)
                continue;
            if (record.FolderID == 0) {
                ++serversOwn;   // the server's record itself, in no folder
                continue;
            }
            shown.push_back(record);
            folders.push_back(record.FolderID);
        }
        EXPECT_EQ(folders, c.folders);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].RecID, id);
        EXPECT_EQ(shown[0].FaxID, int(c.faxId));
        EXPECT_EQ(shown[0].Status, QStringLiteral("13"));
        EXPECT_EQ(shown[0].SubType & 4, 0);
        if (!c.brought) {
            EXPECT_EQ(shown[0].SentTime, QString::fromLatin1(kSendingSince));
            EXPECT_EQ(shown[0].SendTime, QString::fromLatin1(kSentAt));
        }
        if (shown.size() > 1)
            EXPECT_EQ(shown[1].TargetNum, QStringLiteral("333"));
        EXPECT_EQ(serversOwn, c.brought ? 1 : 0);
        EXPECT_TRUE(notKept.empty());
        server.SetFrameHook(nullptr);
    }
}

// A fax no number of which was reached, on a full disk: the fax itself is what failed, its move to
// the failed folder with the numbers to retry refused (kept); 退出 then. The next start files it
// there, with the server's id and times, where 重发 sends it again; it never stands in the outbox
// for good, and never goes up again.
TEST_F(OutboxFullDiskTest, AFaxNoNumberOfWhichWasReachedOnAFullDiskIsFiledAsFailedAcrossAnExit)
{
    const int id = UploadInARunThatEndsOnAFullDisk(ENDED_NONE_REACHED, 813, "none.tif");
    ASSERT_NO_FATAL_FAILURE(StartAgainWithRoom(id));
    std::vector<Record_s> all;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(all));
    ASSERT_EQ(all.size(), 1u) << "one row of the fax";
    const Record_s& fax = all[0];
    EXPECT_EQ(fax.RecID, id);
    EXPECT_EQ(fax.FolderID, 20);
    EXPECT_EQ(fax.Status, QStringLiteral("14"));
    EXPECT_EQ(fax.TargetNum, QStringLiteral("111|222|333"));
    EXPECT_EQ(fax.FaxID, 813);
    EXPECT_EQ(fax.SubType & 4, 0);
    EXPECT_EQ(fax.SubType & 1, 0) << "unread";
    EXPECT_EQ(fax.SentTime, QString::fromLatin1(kSendingSince));
    EXPECT_EQ(fax.SendTime, QString::fromLatin1(kSentAt));
    EXPECT_TRUE(Reserved().empty());
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1) << "the fax went up once";
}

// A fax to 200 eleven-digit numbers, 50 of them not reached, its end (148) refused by a full disk;
// 退出 then. The room for its end, every number with its result and the failure copy of those not
// reached, was reserved in the reserve file as the fax was handed, while there was room: the next
// start files it sent to the 150 numbers reached and adds one failure copy with the 50 others.
TEST_F(OutboxFullDiskTest, TheEndOfAFaxToTwoHundredNumbersOnAFullDiskComesBackOnceAcrossAnExit)
{
    QStringList targets, reached, failed;
    for (int i = 0; i < 200; ++i) {
        const QString number = QStringLiteral("1380013%1").arg(i, 4, 10, QLatin1Char('0'));
        targets << number;
        (i % 4 == 3 ? failed : reached) << number;
    }
    Numbers numbers;
    numbers.targets = targets.join(QLatin1Char('|'));
    numbers.reached = reached.join(QLatin1Char('|')).toStdString();
    numbers.failed = failed.join(QLatin1Char('|')).toStdString();
    const int id = UploadInARunThatEndsOnAFullDisk(ENDED_BUT_333, 814, "many.tif", numbers);
    ASSERT_NO_FATAL_FAILURE(StartAgainWithRoom(id));
    std::vector<Record_s> all;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(all));
    ASSERT_EQ(all.size(), 2u) << "the fax and one failure copy";
    const Record_s& fax = all[0].RecID == id ? all[0] : all[1];
    const Record_s& copy = all[0].RecID == id ? all[1] : all[0];
    EXPECT_EQ(fax.FolderID, 19);
    EXPECT_EQ(fax.Status, QStringLiteral("13"));
    EXPECT_EQ(fax.FaxID, 814);
    EXPECT_EQ(fax.TargetNum, reached.join(QLatin1Char('|')));
    EXPECT_EQ(fax.SendTime, QString::fromLatin1(kSentAt));
    EXPECT_EQ(fax.SubType & (4 | SUBTYPE_HANDED), 0);
    EXPECT_EQ(copy.FolderID, 20);
    EXPECT_EQ(copy.Status, QStringLiteral("14"));
    EXPECT_EQ(copy.TargetNum, failed.join(QLatin1Char('|')));
    EXPECT_EQ(copy.FaxID, 814);
    EXPECT_TRUE(Reserved().empty());
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1) << "the fax went up once";
}

// A kept change of a fax the server has (its end, refused) that the user's own write ends (the
// sent fax moved to 已删除 once there is room): the reserve file names it no more, and a refusal
// after it is told again. 退出 and a new log-on leave the fax where the user put it.
TEST_F(OutboxFullDiskTest, AKeptChangeTheUserEndsIsNotMadeAgainAtTheNextLogOn)
{
    FillAtTheFirstUpload();
    const int id = QueueFax("moved.tif", Content(3000));
    const int other = QueueFax("other.tif", Content(3000, 9), 0);
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return Shown(id).FaxID == 700 && !(Shown(id).SubType & 4); }, 10000));
    server.SendFrame(148, EndReply(uint32_t(id), 700));
    ASSERT_TRUE(PumpUntil([&] { return Ended(id); }, 10000));
    EXPECT_EQ(Shown(id).FolderID, 19);
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    EXPECT_EQ(changesKept, 1);
    const unsigned int retry = CKeptWrites::RetryTimer();
    EXPECT_EQ(GetTimerInterval(retry), CKeptWrites::RETRY_MS);

    // No event loop between the room and the user's move: the retry does not come first.
    disk->Free();
    Record_s moved;
    ASSERT_EQ(CDBFaxRec::ChangeFields(id, FaxRecChange().Set(&Record_s::FolderID, 23).Set(&Record_s::LastFolderID, 19),
                                      moved),
              CDBFaxRec::FIELDS_STORED);
    EXPECT_EQ(moved.FolderID, 23);
    EXPECT_EQ(moved.FaxID, 700) << "what was kept landed with the move";
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_TRUE(Reserved().empty());
    EXPECT_EQ(CKeptWrites::RetryTimer(), 0u);
    EXPECT_EQ(GetTimerInterval(retry), 0u) << "the retries stopped with the last kept change";
    ASSERT_TRUE(disk->Fill());
    EXPECT_EQ(CKeptWrites::ChangeFaxRec(other, FaxRecChange().Set(&Record_s::Remark, QStringLiteral("r"))),
              CDBFaxRec::CHANGE_KEPT);
    EXPECT_EQ(changesKept, 2) << "told again";
    disk->Free();
    ASSERT_TRUE(CKeptWrites::Flush());

    LeaveToAnotherRun();
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    LogOnAgain(false);
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
    const Record_s stored = Stored(id);
    EXPECT_EQ(stored.FolderID, 23);
    EXPECT_EQ(stored.LastFolderID, 19);
    EXPECT_EQ(stored.FaxID, 700);
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);
}

// The same with the disk full again when the next log-on is answered: the cleared flag is kept
// again, the outbox waits, and once there is room the flag is stored; the fax never goes up a
// second time.
TEST_F(OutboxFullDiskTest, AFaxUploadedBeforeAnExitIsNotUploadedAgainWhenTheDiskIsFullAtTheNextLogOn)
{
    const int id = UploadInARunThatEndsOnAFullDisk();
    disk->Free();
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    LogOnAgain(true);
    Record_s kept;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(kept, id));
    EXPECT_EQ(kept.SubType & 4, 0);
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    EXPECT_NE(COutbox::TimerID(), 0u) << "waiting, not stopped";
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);
    EXPECT_FALSE(Flagged(id));
    EXPECT_TRUE(Reserved().empty());
}

// The database cannot be read (closed) at the moment the upload that went is settled: the cleared
// flag is kept all the same, not taken for a record deleted meanwhile, and written once the
// database is back; the fax goes up once.
TEST_F(OutboxFullDiskTest, AnUploadSettledWhileTheDatabaseCannotBeReadGoesUpOnce)
{
    auto recordSent = std::make_shared<std::atomic<bool>>(false);
    server.SetFrameHook([recordSent](TestFaxServer&, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 143)
            recordSent->store(true);
    });
    const int id = QueueFax("unread.tif", Content(3000));
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return recordSent->load(); }, 10000));
    // Held: the tick that settles the upload has not run yet.
    CClientDBManager::Disconnect();
    ASSERT_TRUE(PumpUntil([] { return !CKeptWrites::IsEmpty(); }, 10000));
    // A tick more while the database is away: the kept flag waits, nothing goes up again.
    ASSERT_TRUE(outboxTicks.WaitFor(1));
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    StartSending();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
    ReadAllQueued();
    EXPECT_FALSE(Flagged(id));
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);
}

// While a write of what the server did is kept, nothing more goes up, even when the next upload
// could: two faxes of no pages, whose plain copies need no block of the full disk.
TEST_F(OutboxFullDiskTest, WhileAWriteIsKeptNothingMoreGoesUpEvenWhenItCould)
{
    FillAtTheFirstUpload();
    const int id = QueueFax("first.tif", Content(0));
    const int next = QueueFax("next.tif", Content(0, 9));
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([] { return !CKeptWrites::IsEmpty(); }, 10000));
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    EXPECT_TRUE(Flagged(next));
    EXPECT_NE(COutbox::TimerID(), 0u) << "waiting, not stopped";

    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0 && CKeptWrites::IsEmpty(); }, 10000));
    EXPECT_EQ(Headers(), 2);
    EXPECT_FALSE(Flagged(id));
    EXPECT_FALSE(Flagged(next));
}

namespace {

// The descriptor this process holds the reserve file open with; -1 when none.
int ReserveDescriptor()
{
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const QString target = QFileInfo(QStringLiteral("/proc/self/fd/") + entry).symLinkTarget();
        if (target.endsWith(QStringLiteral("/uploads.kept")))
            return entry.toInt();
    }
    return -1;
}

} // namespace

// A write of the reserve file the system refuses while an upload's flag is kept: once the flag is
// stored nothing more goes up until the file takes a write again (an upload kept meanwhile could
// not outlive an exit).
TEST_F(OutboxFullDiskTest, AReserveWriteRefusedStopsUploadsUntilOneIsMade)
{
    const int reserve = ReserveDescriptor();
    ASSERT_GE(reserve, 0);
    const int saved = ::dup(reserve);
    const int readOnly = ::open(QFile::encodeName(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)).constData(),
                                O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    // The first upload is named in flight; as the server reads it, the disk fills and every write
    // of the reserve file fails from then on.
    FullDisk* full = disk.get();
    auto filled = std::make_shared<std::atomic<bool>>(false);
    server.SetFrameHook([full, filled, readOnly, reserve](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 143 && !filled->exchange(true)) {
            full->Fill();
            ::dup2(readOnly, reserve);
            ::close(readOnly);
        }
        Answer(peer, frame, 700, false);
    });
    const int id = QueueFax("first.tif", Content(3000));
    const int next = QueueFax("next.tif", Content(3000, 9));
    server.ClearReceived();
    const LogLines notWritten("was not written");
    StartSending();
    // The cleared flag kept, the reserve file refused to name it.
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::ReserveRefused(); }, 10000));
    disk->Free();
    ASSERT_TRUE(PumpUntil([&] { return CKeptWrites::IsEmpty() && !Flagged(id); }, 10000));
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
    EXPECT_TRUE(Flagged(next));
    EXPECT_NE(COutbox::TimerID(), 0u) << "waiting, not stopped";
    // The user hears once why the fax waits.
    const QString waits = QStringLiteral("记录上传的文件“%1”未能写入（系统错误 EBADF（9）），待发送的传真暂时无法上传，能写入后会自动发送。")
                              .arg(QDir::toNativeSeparators(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)));
    EXPECT_EQ(statusTexts, std::vector<QString>{waits});
    EXPECT_EQ(notWritten.Count(), 1) << "said in the log as the refusals began, not at each try";

    ASSERT_EQ(::dup2(saved, reserve), reserve);
    ::close(saved);
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    EXPECT_EQ(Headers(), 2);
    EXPECT_FALSE(Flagged(next));
    EXPECT_FALSE(CKeptWrites::ReserveRefused());
}

// A reserve file that cannot be made holds every upload back, and the user hears why, once: want
// of room as such, with the data folder; another reason (a folder in the file's place) with the
// file and the reason, not as want of room.
class ReserveNotMadeTest : public OutboxFullDiskTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReserveNotMadeTest, TheQueuedFaxWaitsAndTheUserHearsTheReason)
{
    const bool full = GetParam();
    const int id = QueueFax("held.tif", Content(3000));
    const QString path = CUploadReserve::PathFor(CClientDBManager::m_strDBPath);
    CKeptWrites::ShutDown();
    ASSERT_TRUE(QFile::remove(path));
    if (full)
        ASSERT_TRUE(disk->Fill());
    else
        ASSERT_TRUE(QDir().mkdir(path));
    server.ClearReceived();
    const LogLines notMade("No reserve file");
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !statusTexts.empty(); }, 10000));
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    EXPECT_EQ(notMade.Count(), 1) << "said in the log as the refusals began, not at each tick";
    const QString told = full
        ? QStringLiteral("“%1”所在的磁盘空间不足，待发送的传真暂时无法上传，有空间后会自动发送。")
              .arg(QDir::toNativeSeparators(QFileInfo(CClientDBManager::m_strDBPath).absolutePath()))
        : QStringLiteral("记录上传的文件“%1”未能写入（是一个文件夹），待发送的传真暂时无法上传，能写入后会自动发送。")
              .arg(QDir::toNativeSeparators(path));
    EXPECT_EQ(statusTexts, std::vector<QString>{told});
    EXPECT_TRUE(CKeptWrites::ReserveRefused());
    ReadAllQueued();
    EXPECT_EQ(Headers(), 0);
    EXPECT_TRUE(Flagged(id));

    // Once the file can be made, the fax goes.
    if (full)
        disk->Free();
    else
        ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 10000));
    EXPECT_FALSE(CKeptWrites::ReserveRefused());
}

INSTANTIATE_TEST_SUITE_P(Reasons, ReserveNotMadeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "NoRoom" : "AFolderInItsPlace"; });

// A reserve file left by another database at the same place (the user's database made anew)
// names uploads of that database: the record of the same id here is not touched, and goes up.
TEST_F(OutboxFullDiskTest, AReserveFileOfAnotherDatabaseClearsNothing)
{
    const int id = QueueFax("new.tif", Content(3000));
    CUploadReserve::Upload upload;
    upload.recId = id;
    upload.change.ClearSubTypeBits(4).Set(&Record_s::FolderID, 19).Set(&Record_s::Status, QStringLiteral("13"));
    LeftByAnEarlierRun(upload, QByteArray(16, '\x01'));
    ASSERT_TRUE(CKeptWrites::OpenReserve());
    EXPECT_TRUE(Flagged(id));
    EXPECT_EQ(Stored(id).FolderID, 8);
    EXPECT_TRUE(Reserved().empty()) << "rewritten for this database";
    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) { Answer(peer, frame, 702, false); });
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    EXPECT_EQ(Headers(), 1);
    EXPECT_FALSE(Flagged(id));
}

// An earlier run named the deletion of a fax the server has (its upload flag cleared, its id
// given): the next log-on finds the disk full, so the deletion is kept again, and the reserve file
// goes on naming it, deleted, with its cleared flag and id, until the database takes it.
TEST_F(OutboxFullDiskTest, ADeletionAnEarlierRunNamedIsNamedAgainWhileTheDiskRefusesIt)
{
    const int id = QueueFax("gone.tif", Content(3000));
    CUploadReserve::Upload gone;
    gone.recId = id;
    gone.deleted = true;
    gone.change.ClearSubTypeBits(4).Set(&Record_s::FaxID, 820);
    LeftByAnEarlierRun(gone, CDBIdentity::DatabaseID());
    ASSERT_TRUE(disk->Fill());
    ASSERT_TRUE(CKeptWrites::OpenReserve());
    Record_s row;
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(row, id)) << "read as deleted";
    EXPECT_TRUE(Flagged(id)) << "still stored";
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    CUploadReserve::Owner owner;
    std::vector<CUploadReserve::Upload> named;
    ASSERT_TRUE(NewestCopy(owner, named));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_TRUE(named[0].deleted);
    EXPECT_EQ(named[0].change.ClearedBits(), 4);
    EXPECT_EQ(named[0].change.Values().FaxID, 820);

    disk->Free();
    ASSERT_TRUE(CKeptWrites::Flush());
    Record_s stored;
    bool read = false;
    EXPECT_FALSE(CDBFaxRec::GetStoredFaxRec(stored, id, &read));
    EXPECT_TRUE(read);
    EXPECT_TRUE(Reserved().empty());
}

// A client killed in the second after its upload (as a crash or a power cut ends it): at the next
// log-on the fax is not uploaded again. Without the server's id it waits for the server's word,
// which the history the log-on asks for brings: the server here has nothing of it, so it is filed
// as not sent, where 重发 sends it again, and the user hears which fax it is; with the id the
// server has it, and it stays where it was.
TEST_F(OutboxTest, AFaxWhoseUploadAKilledClientLeftIsNotUploadedAgainAndTheUserIsTold)
{
    struct Case {
        const char* name;
        Kill moment;
    };
    const Case cases[] = {
        {"killed 250 ms after the server read the 143", KILLED_AFTER_THE_143},
        {"killed 250 ms after the 144", KILLED_AFTER_THE_144},
        {"killed just after the 144", KILLED_JUST_AFTER_THE_144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statusTexts.clear();
        const std::string name = "killed" + std::to_string(int(c.moment)) + ".tif";
        const int id = UploadInARunThatIsKilled(c.moment, name);
        EXPECT_TRUE(Flagged(id)) << "killed before its upload was settled";
        LogOnAgain(false);
        EXPECT_FALSE(Flagged(id)) << "cleared by the log-on, before the outbox ran";
        EXPECT_TRUE(Reserved().empty());
        // Settled by the server's history (which has nothing of it here), or its id came already.
        ASSERT_TRUE(PumpUntil([&] { return !COutbox::AwaitsWord(Stored(id)); }, 10000));
        ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
        ReadAllQueued();
        EXPECT_EQ(Headers(), 0) << "not uploaded again";
        EXPECT_EQ(Count(server.Opcodes(), 143), 0);

        const Record_s row = Stored(id);
        const QString title = QString::fromStdString("fax " + name);
        const QString numbers = QStringLiteral("111、222、333");
        if (c.moment == KILLED_AFTER_THE_144)
            EXPECT_EQ(row.FaxID, 901) << "stored by the killed run";
        if (row.FaxID == 901) {
            EXPECT_EQ(row.FolderID, 8);
            EXPECT_EQ(row.Status, QStringLiteral("00"));
            EXPECT_TRUE(statusTexts.empty()) << "the server's word came: nothing to tell";
        } else {
            EXPECT_NE(c.moment, KILLED_AFTER_THE_144);
            EXPECT_EQ(row.FaxID, 0);
            EXPECT_EQ(row.FolderID, 20);
            EXPECT_EQ(row.Status, QStringLiteral("14"));
            EXPECT_EQ(row.SubType & 1, 0) << "unread";
            EXPECT_EQ(statusTexts, std::vector<QString>{CParlance::GetResString(40030).arg(title, numbers)});
        }
        CDBFaxRec::DelFaxRec(id);
        server.SetFrameHook(nullptr);
        server.ClearReceived();
    }
}

// A fax an earlier run ended in the upload of, which the server turns out not to have, is named by
// all its numbers, those of its copies too.
TEST_F(OutboxTest, AnUploadAnEarlierRunEndedInIsToldByAllTheFaxsNumbers)
{
    const int id = QueueFax("numbers.tif", Content(3000));
    Record_s row = Stored(id);
    row.TargetNum = QStringLiteral("01011110006");
    row.CCNum = QStringLiteral("01011110007");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(row));
    CUploadReserve::Upload upload;
    upload.recId = id;
    upload.inFlight = true;
    LeftByAnEarlierRun(upload, CDBIdentity::DatabaseID());
    statusTexts.clear();
    LogOnAgain(false);
    ASSERT_TRUE(PumpUntil([&] { return !COutbox::AwaitsWord(Stored(id)); }, 10000));
    EXPECT_EQ(statusTexts, std::vector<QString>{CParlance::GetResString(40030).arg(
                               QStringLiteral("fax numbers.tif"), QStringLiteral("01011110006、01011110007"))});
    EXPECT_FALSE(Flagged(id)) << "not uploaded again";
}

// Killed before the server's id came; the server sent the fax and its end comes after the new
// log-on (a real line takes minutes): the fax is one row, with the server's id and the time it
// was sent.
TEST_F(OutboxTest, AFaxKilledBeforeItsIdIsOneRowWithTheServersIdAndTimeWhenItsEndComesAfterTheRestart)
{
    const int id = UploadInARunThatIsKilled(KILLED_AFTER_THE_143, "late.tif");
    LogOnAgain(false, [id](TestFaxServer& peer) { peer.SendFrame(148, EndReply(uint32_t(id), 902)); });
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return Stored(id).FolderID == 19; }, 10000));
    std::vector<Record_s> all;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].RecID, id);
    EXPECT_EQ(all[0].FaxID, 902);
    EXPECT_EQ(all[0].SendTime, QString::fromLatin1(kSentAt));
    EXPECT_EQ(all[0].Status, QStringLiteral("13"));
    EXPECT_EQ(all[0].SubType & 4, 0);
    ReadAllQueued();
    EXPECT_EQ(Headers(), 0);
}

// A fax the server has given its id is never uploaded again, whatever its flag says.
TEST_F(OutboxTest, AFaxThatHasItsServerIdIsNeverUploadedAgain)
{
    const int id = QueueFax("known.tif", Content(100));
    ASSERT_EQ(CKeptWrites::ChangeFaxRec(id, FaxRecChange().Set(&Record_s::FaxID, 905)), CDBFaxRec::CHANGE_STORED);
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 0);
    EXPECT_EQ(Count(server.Opcodes(), 143), 0);
    EXPECT_FALSE(Flagged(id));
    EXPECT_EQ(Stored(id).FaxID, 905);
}

// The end of the session while an upload is on its way: the send thread stops first, and only
// then is the upload settled, its fate final: its record did not reach the server, so it keeps its
// flag and is named in flight no more, and the next session uploads it whole, once, with nothing
// to tell. Settled while the thread could still write, its fate would not be known.
TEST_F(OutboxTest, TheEndOfTheSessionStopsTheSendThreadBeforeItSettlesTheUpload)
{
    // More than the kernel's buffers on both ends take while the server does not read.
    const int id = QueueFax("big.tif", Content(8 * 1024 * 1024));
    server.SetReading(false);
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(1));
    ASSERT_GT(CLinkwork::Connection().GetPendingSize(), 0u);
    ASSERT_TRUE(COutbox::AwaitsWord(Stored(id)));

    CloseSession();
    EXPECT_EQ(CLinkwork::SendThreadCount(), 0) << "nothing more leaves once the session ends";
    EXPECT_FALSE(COutbox::AwaitsWord(Stored(id))) << "settled: its record never left";
    EXPECT_TRUE(Flagged(id));

    // The next start.
    CKeptWrites::ShutDown();
    CClientDBManager::Disconnect();
    server.SetReading(true);
    ASSERT_TRUE(PumpUntil([this] { return !server.IsClientConnected(); }));
    server.ClearReceived();
    ASSERT_TRUE(CClientDBManager::ConnectDB(loginId));
    ASSERT_NE(StartSendProc(), 0u);
    LogOnAgain(false);
    ASSERT_TRUE(PumpUntil([&] { return Count(server.Opcodes(), 143) > 0; }, 30000));
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);
    EXPECT_FALSE(Flagged(id));
    EXPECT_TRUE(statusTexts.empty());
}

// The end of the session drops the uploads still queued, and with its connection every other
// request queued on it: none of them reaches the next session's connection, which carries what
// is asked on it.
TEST_F(OutboxTest, TheEndOfTheSessionDropsQueuedUploads)
{
    ASSERT_NE(StopSendProc(), 0);
    for (int opcode : {132, 143, 141, 132, 143}) {
        Packet packet(uint8_t(opcode), 1, 0xF3, false);
        SendPacket(&packet, false);
    }
    CloseSession();
    server.ClearReceived();
    CreateConnect(u"127.0.0.1", server.Port());
    ASSERT_NE(StartSendProc(), 0u);
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 1; }));
    Packet asked(141, 1, 0xF3, false);
    SendPacket(&asked, false);
    ReadAllQueued();
    EXPECT_EQ(Count(server.Opcodes(), 141), 1) << "only the request asked on the new connection";
    EXPECT_EQ(Count(server.Opcodes(), 132), 0);
    EXPECT_EQ(Count(server.Opcodes(), 143), 0);
}

namespace {

// The database refuses new fax records ("INSERT"), changes of them ("UPDATE") or their deletion
// ("DELETE") from Refuse until Allow, as a full disk refuses them, while everything else it takes.
void Refuse(const char* what)
{
    const QByteArray sql = QByteArray("CREATE TRIGGER refuse_") + what + " BEFORE " + what
        + " ON TCFaxRecord BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_TRUE(CClientDBManager::Execute(sql.constData()));
}

void Allow(const char* what)
{
    ASSERT_TRUE(CClientDBManager::Execute((QByteArray("DROP TRIGGER refuse_") + what + ";").constData()));
}

// The reserve file refuses every write while one is held: the descriptor the library writes it
// with reads only.
class ReserveRefusingWrites
{
public:
    ReserveRefusingWrites() : m_reserve(ReserveDescriptor())
    {
        if (m_reserve < 0)
            return;
        m_saved = ::dup(m_reserve);
        const int readOnly = ::open(QFile::encodeName(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)).constData(),
                                    O_RDONLY | O_CLOEXEC);
        ::dup2(readOnly, m_reserve);
        ::close(readOnly);
    }
    ~ReserveRefusingWrites() { Release(); }
    ReserveRefusingWrites(const ReserveRefusingWrites&) = delete;
    ReserveRefusingWrites& operator=(const ReserveRefusingWrites&) = delete;
    bool Active() const { return m_reserve >= 0 && m_saved >= 0; }
    void Release()
    {
        if (m_saved < 0)
            return;
        ::dup2(m_saved, m_reserve);
        ::close(m_saved);
        m_saved = -1;
    }

private:
    int m_reserve;
    int m_saved = -1;
};

} // namespace

// Faxes that went up and were answered with their ids (700 + RecID) and that they are being sent,
// stored as there was room; the outbox has stopped.
class KeptEndTest : public OutboxTest {
protected:
    std::vector<int> SendAndStore(int count)
    {
        server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 143 && frame.body.size() >= 20)
                Answer(peer, frame, 700 + uint32_t(frame.body[16]), false);
        });
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(QueueFax("kept" + std::to_string(i) + ".tif", Content(3000, uint8_t(i))));
        StartSending();
        EXPECT_TRUE(PumpUntil([&] {
            return COutbox::TimerID() == 0 && std::all_of(ids.begin(), ids.end(), [this](int id) {
                       const Record_s stored = Stored(id);
                       return stored.FolderID == 9 && stored.FaxID == 700 + id && !(stored.SubType & 4);
                   });
        }, 20000));
        return ids;
    }

    // The server's end of the fax (333 failed when given), read into its row.
    void End(int id, const std::string& failed = "")
    {
        server.SendFrame(148, EndReply(uint32_t(id), 700 + uint32_t(id), failed.empty() ? "111|222|333" : "111|222", failed));
        ASSERT_TRUE(PumpUntil([&] { return Shown(id).FolderID == 19; }, 10000));
    }

    // What the reserve file names of the fax (false when it names nothing of it).
    bool NamedAs(int id, CUploadReserve::Upload& named)
    {
        CUploadReserve::Owner owner;
        std::vector<CUploadReserve::Upload> uploads;
        if (!NewestCopy(owner, uploads))
            return false;
        for (const CUploadReserve::Upload& upload : uploads)
            if (upload.recId == id) {
                named = upload;
                return true;
            }
        return false;
    }

    std::vector<Record_s> Failed()
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, 20);
        return records;
    }
};

// The copy of a number not reached waits (new records refused) beside the fax's end (refused too):
// the reserve file names the end whole, with the numbers of the copy still to be added. Once the
// copy lands and the end still waits, the file names the end without the copy: an exit then
// would leave the fax in the outbox beside its copy, or add the copy a second time.
TEST_F(KeptEndTest, TheReserveFileNamesAFailureCopyUntilItLandsAndTheEndWholeUntilItDoes)
{
    const int id = SendAndStore(1)[0];
    Refuse("INSERT");
    Refuse("UPDATE");
    End(id, "333");
    CUploadReserve::Upload named;
    ASSERT_TRUE(NamedAs(id, named));
    EXPECT_TRUE(named.failureCopy);
    EXPECT_EQ(named.copyTargets, QStringLiteral("333"));
    EXPECT_EQ(named.change.Values().FolderID, 19);
    EXPECT_EQ(named.change.Values().TargetNum, QStringLiteral("111|222"));

    Allow("INSERT");
    EXPECT_FALSE(CKeptWrites::Flush());
    ASSERT_EQ(Failed().size(), 1u);
    EXPECT_EQ(Failed()[0].TargetNum, QStringLiteral("333"));
    ASSERT_TRUE(NamedAs(id, named));
    EXPECT_FALSE(named.failureCopy);
    EXPECT_TRUE(named.change.Sets(&Record_s::FolderID));
    EXPECT_EQ(named.change.Values().FolderID, 19);
    EXPECT_EQ(named.change.Values().Status, QStringLiteral("13"));
    EXPECT_EQ(named.change.Values().SendTime, QString::fromLatin1(kSentAt));

    Allow("UPDATE");
    ASSERT_TRUE(CKeptWrites::Flush());
    EXPECT_EQ(Stored(id).FolderID, 19);
    EXPECT_EQ(Stored(id).TargetNum, QStringLiteral("111|222"));
    EXPECT_TRUE(Reserved().empty());
}

// The user's write over a kept end while the copy of its failed number waits: the copy lands first,
// or neither does. Landed before it, the end would leave the copy in memory alone, and an exit
// would lose the number to send again.
TEST_F(KeptEndTest, AUsersWriteOverAKeptEndLandsItsFailureCopyFirstOrNothing)
{
    const int id = SendAndStore(1)[0];
    Refuse("INSERT");
    Refuse("UPDATE");
    End(id, "333");
    Allow("UPDATE");
    const FaxRecChange read = FaxRecChange().SetSubTypeBits(1);
    Record_s now;
    EXPECT_EQ(CDBFaxRec::ChangeFields(id, read, now), CDBFaxRec::FIELDS_REFUSED);
    EXPECT_EQ(Stored(id).FolderID, 9) << "the end waits for its copy";
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    EXPECT_EQ(CKeptWrites::KeptFaxes().size(), 2u);

    Allow("INSERT");
    calls.clear();
    ASSERT_EQ(CDBFaxRec::ChangeFields(id, read, now), CDBFaxRec::FIELDS_STORED);
    EXPECT_EQ(now.FolderID, 19);
    EXPECT_EQ(now.SubType & 1, 1);
    const std::vector<Record_s> failed = Failed();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].TargetNum, QStringLiteral("333"));
    EXPECT_EQ(calls, (std::vector<std::string>{"tree 20", "insert " + std::to_string(failed[0].RecID) + " 20 14"}));
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_TRUE(Reserved().empty());
}

// Two ends kept; the user's write ends one of them while the other is still kept: the reserve file
// names that one no more, so that the next log-on does not make it again over the user's.
TEST_F(KeptEndTest, TheReserveFileFollowsAnEndTheUserLandsWhileAnotherIsKept)
{
    const std::vector<int> ids = SendAndStore(2);
    Refuse("UPDATE");
    End(ids[0]);
    End(ids[1]);
    EXPECT_EQ(Reserved(), ids);
    Allow("UPDATE");
    Record_s moved;
    ASSERT_EQ(CDBFaxRec::ChangeFields(ids[0], FaxRecChange().Set(&Record_s::FolderID, 23), moved), CDBFaxRec::FIELDS_STORED);
    EXPECT_FALSE(CKeptWrites::IsEmpty());
    EXPECT_EQ(Reserved(), std::vector<int>{ids[1]});
}

// A write of the reserve file refused as the last kept end lands (the user's write), with nothing
// queued: it is made again until it holds, else an exit would leave the old end named, to be made
// again at the next log-on over what the user did.
TEST_F(KeptEndTest, AReserveWriteRefusedWithNothingQueuedIsMadeOnceItCanBe)
{
    const int id = SendAndStore(1)[0];
    Refuse("UPDATE");
    End(id);
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    ReserveRefusingWrites refusing;
    ASSERT_TRUE(refusing.Active());
    Allow("UPDATE");
    Record_s moved;
    ASSERT_EQ(CDBFaxRec::ChangeFields(id, FaxRecChange().Set(&Record_s::FolderID, 23), moved), CDBFaxRec::FIELDS_STORED);
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_TRUE(CKeptWrites::ReserveRefused());
    EXPECT_EQ(Reserved(), std::vector<int>{id}) << "the write was refused";
    EXPECT_NE(CKeptWrites::RetryTimer(), 0u);

    refusing.Release();
    ASSERT_TRUE(PumpUntil([&] { return Reserved().empty(); }, 10000));
    EXPECT_FALSE(CKeptWrites::ReserveRefused());
    EXPECT_EQ(CKeptWrites::RetryTimer(), 0u);
    EXPECT_EQ(Stored(id).FolderID, 23);
}

// Neither the fax's row nor the reserve file takes that it is handed (a full disk): the upload does
// not begin, the fax waits with its flag, and goes once the file takes a write.
TEST_F(OutboxTest, AnUploadTheReserveFileRefusesToNameDoesNotBegin)
{
    const int id = QueueFax("unnamed.tif", Content(3000));
    server.ClearReceived();
    ReserveRefusingWrites refusing;
    ASSERT_TRUE(refusing.Active());
    Refuse("UPDATE");
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(2));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 0);
    EXPECT_TRUE(Flagged(id));
    EXPECT_TRUE(CKeptWrites::ReserveRefused());
    EXPECT_FALSE(COutbox::AwaitsWord(Stored(id)));

    Allow("UPDATE");
    refusing.Release();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Headers(), 1);
}

// The user's write over a record whose deletion the server made and the database keeps: there is
// no record to write, and the deletion is made once it can be.
TEST_F(OutboxTest, AUsersWriteOverAKeptDeletionFindsNoRecord)
{
    const int id = QueueFax("deleted.tif", Content(100), 0);
    Refuse("DELETE");
    ASSERT_EQ(CKeptWrites::DeleteFaxRec(id), CDBFaxRec::CHANGE_KEPT);
    Allow("DELETE");
    Record_s now;
    EXPECT_EQ(CDBFaxRec::ChangeFields(id, FaxRecChange().Set(&Record_s::Title, QStringLiteral("new")), now),
              CDBFaxRec::FIELDS_NO_RECORD);
    ASSERT_TRUE(CKeptWrites::Flush());
    Record_s row;
    bool read = false;
    EXPECT_FALSE(CDBFaxRec::GetStoredFaxRec(row, id, &read));
    EXPECT_TRUE(read);
}

// No number of the fax was reached, on a full disk: the fax is shown at once in the failed folder
// with the numbers to retry, kept as one change of its own row, named once among what is kept and
// in the reserve file; nothing of it stays in the outbox.
TEST_F(OutboxFullDiskTest, AFaxNoNumberOfWhichWasReachedOnAFullDiskIsShownAsFailedAndKeptOnce)
{
    FillAtTheFirstUpload();
    const int id = QueueFax("none.tif", Content(3000));
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return Shown(id).FaxID == 700 && !(Shown(id).SubType & 4); }, 10000));
    server.SendFrame(148, EndReply(uint32_t(id), 700, "", "111|222|333"));
    ASSERT_TRUE(PumpUntil([&] { return Shown(id).FolderID == 20; }, 10000));
    const Record_s shown = Shown(id);
    EXPECT_EQ(shown.Status, QStringLiteral("14"));
    EXPECT_EQ(shown.TargetNum, QStringLiteral("111|222|333"));
    const std::vector<Record_s> kept = CKeptWrites::KeptFaxes();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].RecID, id);
    EXPECT_EQ(kept[0].FolderID, 20);
    EXPECT_EQ(Reserved(), std::vector<int>{id});
    for (int folder : {8, 9}) {
        std::vector<Record_s> outbox;
        CDBFaxRec::GetFaxRecs(outbox, folder);
        EXPECT_TRUE(outbox.empty()) << folder;
    }
}

// The disk fills as the end of a fax arrives, after its cleared upload flag was stored; the end is
// kept, and the program ends (退出, or killed). The next start files the fax where the server put
// it, with the times it began and ended its sending, without the history.
TEST_F(OutboxFullDiskTest, AnEndRefusedAfterTheUploadWasStoredLandsWithItsTimesAfterAnExitOrAKill)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "退出");
        const uint32_t faxId = killed ? 831 : 830;
        const int id = QueueFax("end" + std::to_string(faxId) + ".tif", Content(5000));
        const Bytes reply = LeaveToAnotherRun();
        FullDisk* full = disk.get();
        std::atomic<bool>* filled = &diskFilled;
        filled->store(false);
        auto syncs = std::make_shared<std::atomic<int>>(-1);
        server.SetFrameHook([=](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
            if (frame.opcode == 129)
                peer.SendFrame(130, reply);
            Answer(peer, frame, faxId, false);
            if (frame.opcode == 143)
                syncs->store(0);
            // The tick after the upload's own has stored the cleared flag when it asks for the lists.
            if (frame.opcode == 139 && syncs->load() >= 0 && ++*syncs == 2) {
                full->Fill();
                filled->store(true);
                peer.SendFrame(148, EndReply(uint32_t(id), faxId));
            }
        });
        server.ClearReceived();
        RunUntilItEnds({QString::number(server.Port()), loginId, QString::number(id), QStringLiteral("19")}, killed);
        EXPECT_EQ(Headers(), 1);
        ASSERT_NO_FATAL_FAILURE(StartAgainWithRoom(id));
        const Record_s sent = Stored(id);
        EXPECT_EQ(sent.FolderID, 19);
        EXPECT_EQ(sent.Status, QStringLiteral("13"));
        EXPECT_EQ(sent.FaxID, int(faxId));
        EXPECT_EQ(sent.SubType & 4, 0);
        EXPECT_EQ(sent.SentTime, QString::fromLatin1(kSendingSince));
        EXPECT_EQ(sent.SendTime, QString::fromLatin1(kSentAt));
        EXPECT_TRUE(Reserved().empty());
        ReadAllQueued();
        EXPECT_EQ(Headers(), 1) << "the fax went up once";
        server.SetFrameHook(nullptr);
    }
}

// Before the first byte of an upload leaves, the fax is handed in its row; written whole, it waits
// for the server's word without its upload flag. Should the database refuse the row's change (a
// full disk), the reserve file names it in flight before that first byte, so that an exit cannot
// lose that the server may have the fax; once the database takes it the file names it no more.
TEST_F(OutboxTest, AnUploadIsHandedBeforeItsFirstByteLeaves)
{
    const QString path = CUploadReserve::PathFor(CClientDBManager::m_strDBPath);
    auto atHeader = std::make_shared<QByteArray>();
    auto seen = std::make_shared<std::atomic<bool>>(false);
    server.SetFrameHook([path, atHeader, seen](TestFaxServer&, const TestFaxServer::Frame& frame) {
        if (frame.opcode != 132 || frame.body.empty() || frame.body[0] != 1 || seen->load())
            return;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            *atHeader = file.readAll();
        seen->store(true);
    });
    const int id = QueueFax("named.tif", Content(3000));
    EXPECT_TRUE(Reserved().empty());
    Refuse("UPDATE");
    StartSending();
    ASSERT_TRUE(PumpUntil([seen] { return seen->load(); }, 10000));
    EXPECT_EQ(Reserved(true, *atHeader), std::vector<int>{id}) << "named when its first frame reached the server";
    Allow("UPDATE");
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id) && Reserved().empty(); }, 10000));
    EXPECT_EQ(Stored(id).SubType & SUBTYPE_HANDED, SUBTYPE_HANDED) << "its word not come";
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    EXPECT_EQ(Count(server.Opcodes(), 143), 1);

    // The database taking the change: the row alone says it.
    seen->store(false);
    const int second = QueueFax("second.tif", Content(3000));
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(second); }, 10000));
    EXPECT_EQ(Reserved(true, *atHeader), std::vector<int>{}) << "nothing kept, nothing named";
    EXPECT_EQ(Stored(second).SubType & SUBTYPE_HANDED, SUBTYPE_HANDED);
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
}

// An upload written whole whose connection ends before the server's answer (the server never got
// it: its record was lost on the way): the fax waits for the server's word across the end of the
// connection, is not uploaded again, and once the next log-on's history says the server does not
// have it, it is filed as not sent, where 重发 sends it, and the user is told which fax it is.
TEST_F(OutboxTest, AFaxWrittenWholeWhoseConnectionEndedIsSettledByTheHistoryOfTheNextLogOn)
{
    server.SetFrameHook(nullptr);
    const int id = QueueFax("cut.tif", Content(3000));
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 10000));
    EXPECT_TRUE(COutbox::AwaitsWord(Stored(id))) << "written whole, no answer";
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return ConnectionNumber() == 0; }));
    EXPECT_TRUE(COutbox::AwaitsWord(Stored(id))) << "the connection's end is no word of the server";
    EXPECT_EQ(Stored(id).FolderID, 8);

    statusTexts.clear();
    server.ClearReceived();
    LogOnAgain(false);
    ASSERT_TRUE(PumpUntil([&] { return !COutbox::AwaitsWord(Stored(id)); }, 10000));
    const Record_s row = Stored(id);
    EXPECT_EQ(row.FolderID, 20);
    EXPECT_EQ(row.Status, QStringLiteral("14"));
    EXPECT_EQ(row.SubType & 4, 0);
    EXPECT_EQ(statusTexts, std::vector<QString>{CParlance::GetResString(40030).arg(QStringLiteral("fax cut.tif"),
                                                                                  QStringLiteral("111、222、333"))});
    const std::vector<uint8_t> opcodes = server.Opcodes();
    EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), 157), opcodes.end()) << "the history was asked";
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Count(server.Opcodes(), 143), 0) << "not uploaded again";
}

// The connection ends right behind an upload written whole and the client logs on again by itself
// before the outbox's next tick has looked at what became of the upload: the history the accepted
// log-on asks for still settles the fax, which the server does not have.
TEST_F(OutboxTest, AFaxWhoseConnectionEndsBeforeTheOutboxLooksAgainIsSettledByTheNextLogOnsHistory)
{
    const int id = QueueFax("quick.tif", Content(3000));
    const TestTagRecord user = UserRecord(5, loginId.toStdString(), "1");
    const Bytes accepted = LogOnReply(0, &user);
    CServer::m_bLogin = true;   // a connect logs the user on again
    const int first = server.AcceptCount();
    server.SetFrameHook([accepted, first](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        // The server loses the fax with the connection, at its record.
        if (frame.opcode == 143 && frame.connection == first)
            peer.CloseClient();
        if (frame.opcode == 129)
            peer.SendFrame(130, accepted);
        if (frame.opcode == 165) {
            Bytes time;
            TestFaxServer::PutUInt64(time, 1797000000);
            peer.SendFrame(165, time);
        }
    });
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(outboxTicks.WaitFor(1));
    // The outbox's next tick never comes: the re-log-on is accepted before it.
    KillTimer(COutbox::TimerID());
    ASSERT_TRUE(PumpUntil([&] { return Count(server.Opcodes(), 143) == 1; }, 10000));

    ASSERT_TRUE(PumpUntil([&] { return !COutbox::AwaitsWord(Stored(id)); }, 15000));
    const Record_s row = Stored(id);
    EXPECT_EQ(row.FolderID, 20);
    EXPECT_EQ(row.Status, QStringLiteral("14"));
    EXPECT_EQ(row.SubType & (COutbox::UPLOAD_FLAG | SUBTYPE_HANDED), 0);
}

// The same with the server still sending the fax at the next log-on (its 144 was lost with the
// connection): the history lists it as being sent, which is the server's word. The fax takes its
// id and stays in the outbox's folders, nothing is told, and its end is placed on it.
TEST_F(OutboxTest, AFaxTheServerIsStillSendingAtTheNextLogOnTakesItsIdAndItsEnd)
{
    server.SetFrameHook(nullptr);
    const int id = QueueFax("going.tif", Content(3000));
    server.ClearReceived();
    StartSending();
    ASSERT_TRUE(PumpUntil([&] { return !Flagged(id); }, 10000));
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return ConnectionNumber() == 0; }));

    statusTexts.clear();
    server.ClearReceived();
    const std::string stored = GetFileName(Stored(id).StorePath).toStdString();
    LogOnAgain(false, [id, stored](TestFaxServer& peer) {
        const TestTagRecord sending = TestTagRecord()
                                          .Int(2, 903)
                                          .Int(3, uint32_t(id))
                                          .Text(4, "01")
                                          .Text(9, "111|222|333")
                                          .Text(21, "/elsewhere/Fax/Send/" + stored)
                                          .Text(24, "01");
        peer.SendFrame(159, TestFaxMessages::FaxBody(Bytes(16, 0), sending));
    });
    ASSERT_TRUE(PumpUntil([&] { return !COutbox::AwaitsWord(Stored(id)); }, 10000));
    Record_s row = Stored(id);
    EXPECT_EQ(row.FaxID, 903);
    EXPECT_EQ(row.FolderID, 9);
    EXPECT_EQ(row.Status, QStringLiteral("01"));
    EXPECT_TRUE(statusTexts.empty()) << "the server has it: nothing to tell";

    server.SendFrame(148, EndReply(uint32_t(id), 903));
    ASSERT_TRUE(PumpUntil([&] { return Stored(id).FolderID == 19; }, 10000));
    std::vector<Record_s> all;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(all));
    EXPECT_EQ(all.size(), 1u);
    ASSERT_TRUE(PumpUntil([] { return COutbox::TimerID() == 0; }, 10000));
    ReadAllQueued();
    EXPECT_EQ(Count(server.Opcodes(), 143), 0) << "not uploaded again";
}

// What an earlier run's reserve file names of a fax whose end reached some of its numbers: the end
// and the copy of the numbers it did not reach, for fax 950 of this database's record.
static CUploadReserve::Upload EndWithAFailureCopy(int recId)
{
    CUploadReserve::Upload upload;
    upload.recId = recId;
    upload.change = FaxRecChange()
                        .Set(&Record_s::FolderID, 19)
                        .Set(&Record_s::Status, QStringLiteral("13"))
                        .Set(&Record_s::TargetNum, QStringLiteral("111|222"));
    upload.failureCopy = true;
    upload.copyTargets = QStringLiteral("333");
    return upload;
}

// The rows of the failed folder.
static std::vector<Record_s> Failed()
{
    std::vector<Record_s> rows;
    CDBFaxRec::GetFaxRecs(rows, 20);
    return rows;
}

// The run that stored the failure copy ended (killed, or the reserve file refused its next write)
// before the file stopped naming it: the next log-on finds it stored and does not add it again.
TEST_F(OutboxTest, AFailureCopyARunStoredBeforeItsReserveFileWasRewrittenIsNotAddedAgain)
{
    const int id = QueueFax("copied.tif", Content(100), 0);
    Record_s row = Stored(id);
    row.FaxID = 950;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(row));
    Record_s copy = row;
    copy.FolderID = 20;
    copy.Status = QStringLiteral("14");
    copy.TargetNum = QStringLiteral("333");
    copy.CCNum.clear();
    ASSERT_GT(CDBFaxRec::AddFaxRec(copy), 0);
    LeftByAnEarlierRun(EndWithAFailureCopy(id), CDBIdentity::DatabaseID());

    ASSERT_TRUE(CKeptWrites::OpenReserve());
    EXPECT_EQ(Failed().size(), 1u) << "the copy once";
    EXPECT_EQ(Stored(id).FolderID, 19);
    EXPECT_TRUE(Reserved().empty());
}

// The fax's row cannot be read at the log-on's take-up: the failure copy cannot be made from it,
// and is not dropped; the reserve file keeps naming it, and once the row reads again it is made.
TEST_F(OutboxTest, AFailureCopyWhoseRowCannotBeReadAtTheTakeUpIsMadeOnceItReads)
{
    const int id = QueueFax("unread.tif", Content(100), 0);
    Record_s row = Stored(id);
    row.FaxID = 951;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(row));
    LeftByAnEarlierRun(EndWithAFailureCopy(id), CDBIdentity::DatabaseID());
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title");
        ASSERT_TRUE(refusal.Armed());
        ASSERT_TRUE(CKeptWrites::OpenReserve());
        EXPECT_EQ(Reserved(), std::vector<int>{id}) << "still named";
        CUploadReserve::Owner owner;
        std::vector<CUploadReserve::Upload> uploads;
        ASSERT_TRUE(NewestCopy(owner, uploads));
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_TRUE(uploads[0].failureCopy);
        EXPECT_EQ(uploads[0].copyTargets, QStringLiteral("333"));
    }
    EXPECT_TRUE(CKeptWrites::Flush());
    const std::vector<Record_s> failed = Failed();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].TargetNum, QStringLiteral("333"));
    EXPECT_EQ(failed[0].FaxID, 951);
    EXPECT_EQ(Stored(id).FolderID, 19);
    EXPECT_TRUE(Reserved().empty());
}


namespace {

// A synchronisation lost with its connection is asked again once the next log-on is accepted, and
// the outbox, started again on that connection, asks another only for what went up since: while
// one asked on the connection waits for its answer, a tick that uploaded nothing asks none.
class SyncOnceTest : public OutboxTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    int CountOn(uint8_t opcode, int connection) const
    {
        const std::vector<TestFaxServer::Frame> frames = server.Frames();
        return int(std::count_if(frames.begin(), frames.end(), [&](const TestFaxServer::Frame& f) {
            return f.opcode == opcode && f.connection == connection;
        }));
    }
};

// The parameter: where the first connection is cut, 143 behind the fax written whole (its answer
// and the synchronisation behind it lost), else at a request of the log-on's synchronisation with
// the fax still queued. The server answers no
// synchronisation; an upload it takes is being sent.
TEST_P(SyncOnceTest, ASynchronisationIsAskedOnceAfterTheReLogOnAndAgainOnlyBehindAnUpload)
{
    const uint8_t cutAt = GetParam();
    const int id = QueueFax("sync.tif", Content(3000));
    const TestTagRecord user = UserRecord(5, loginId.toStdString(), "23|24|25|26");
    const Bytes accepted = LogOnReply(0, &user);
    const int first = server.AcceptCount();
    server.SetFrameHook([accepted, first, cutAt](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == cutAt && frame.connection == first)
            peer.CloseClient();
        if (frame.opcode == 129)
            peer.SendFrame(130, accepted);
        if (frame.opcode == 165) {
            Bytes time;
            TestFaxServer::PutUInt64(time, 1797000000);
            peer.SendFrame(165, time);
        }
        Answer(peer, frame, 810, false);
    });
    server.ClearReceived();
    // The user logs on; the outbox runs once a log-on is accepted on the next connection, or now
    // to have its upload cut.
    server.SendFrame(130, accepted);
    if (cutAt == 143) {
        ASSERT_TRUE(PumpUntil([&] { return CountOn(139, first) == 1; }));
        StartSending();
    }
    // The connection the client logs on again with, by itself.
    const auto next = [this] {
        for (const TestFaxServer::Frame& frame : server.Frames())
            if (frame.opcode == 129)
                return frame.connection;
        return 0;
    };
    ASSERT_TRUE(PumpUntil([&] { return next() != 0 && CountOn(189, next()) >= 1; }, 15000));
    ASSERT_TRUE(PumpUntil([&] {
        return COutbox::TimerID() == 0 && !COutbox::AwaitsWord(Stored(id)) && !Flagged(id);
    }, 15000));
    ReadAllQueued();
    const int uploads = CountOn(143, next());
    EXPECT_EQ(uploads, cutAt == 143 ? 0 : 1) << "the history settles a fax written whole";
    for (uint8_t opcode : {135, 136, 137, 139, 182, 183, 188, 189, 190})
        EXPECT_EQ(CountOn(opcode, next()), 1 + uploads) << int(opcode);
}

INSTANTIATE_TEST_SUITE_P(Cuts, SyncOnceTest, ::testing::Values(uint8_t(143), uint8_t(136), uint8_t(139)),
                         [](const ::testing::TestParamInfo<uint8_t>& info) { return "At" + std::to_string(info.param); });

} // namespace
