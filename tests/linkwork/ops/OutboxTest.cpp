#include "FaxTrafficFixture.h"

#include "COutbox.h"
#include "CParlance.h"
#include "FileSizeLimit.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace {

using TestFaxFiles::Upload;

class OutboxTest : public FaxTrafficFixture {
protected:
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
    PumpFor(1300);
    ASSERT_NE(COutbox::TimerID(), 0u);
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([] { return IsConnected() == 0; }, 5000));
    PumpFor(1500);
    EXPECT_TRUE(Flagged(id));

    // Cleared while the server reads nothing: the connection may already be back and the
    // still-armed outbox may have queued the upload again, whose frames wait unread until now.
    server.ClearReceived();
    server.SetReading(true);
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
    PumpFor(1500);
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
    PumpFor(2500);
    const bool running = COutbox::TimerID() != 0;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(running);
    const Record_s waiting = Stored(id);
    EXPECT_EQ(waiting.FolderID, 8);
    EXPECT_EQ(waiting.Status, "00");
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(CountFiles(GetPrivateTempDir()), 0);

    // Once the trouble has passed, a tick sends it without being asked again.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return std::count(opcodes.begin(), opcodes.end(), 143) > 0;
    }, 10000));
    const std::vector<Upload> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].content, content);
    EXPECT_TRUE(statusTexts.empty());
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
        PumpFor(2500);
        running = COutbox::TimerID() != 0;
    }
    EXPECT_TRUE(running);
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
