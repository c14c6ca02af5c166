// A composed fax queued over loopback: stored enciphered, recorded in folder 8 or 15 with the
// upload flag, uploaded by the outbox byte for byte, and its seal history reported.
#include "FaxTrafficFixture.h"

#include "COutbox.h"
#include "CommonFiles.h"
#include "ComposeRecordStore.h"
#include "SendRecord.h"
#include "StoredFaxFile.h"

#include <algorithm>

namespace {

using TestFaxFiles::Upload;

// Takes a composed fax through the send path against a loopback server: the merged file is stored
// enciphered, a record is built from the input and added to the database, and the outbox uploads
// it. The tests compare the stored row, the deciphered file and the frames the server received.
// The file must be stored first, since its path goes into the record, and the record must be added
// before the outbox has something to send. The users and badges kept here feed the record builder.
class SendQueueTest : public FaxTrafficFixture {
protected:
    std::vector<UserInfo_s> users;
    std::vector<BadgeList_s> badges;

    void SetUp() override
    {
        FaxTrafficFixture::SetUp();
        users.push_back(User());
        UserInfo_s boss;
        boss.SUserID = 2;
        boss.SUserName = QStringLiteral("李四");
        boss.FaxTel = QStringLiteral("88002");
        users.push_back(boss);
    }

    // The composed fax's merged pages, in the send folder as the pane's merge leaves them.
    QString Merged(const Bytes& pages)
    {
        const QString path = GetSendFilePath(User(), true) + QStringLiteral("merged.tif");
        QString folder = GetSendFilePath(User(), true);
        CreateDirs(folder);
        WriteBytes(path, pages);
        return path;
    }

    size_t Count(uint8_t opcode)
    {
        const std::vector<uint8_t> opcodes = server.Opcodes();
        return size_t(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
};

TEST_F(SendQueueTest, SentFaxIsStoredEncipheredRecordedAndUploaded)
{
    const Bytes pages = Content(5000, 3);
    const QString merged = Merged(pages);
    // Frames received before this point would otherwise count too, and the search for the upload
    // below could start at an older one.
    server.ClearReceived();

    // It starts as the wrong value, so the false below shows that the call wrote it.
    bool isAudio = true;
    QString stored;
    ASSERT_TRUE(StoreFaxFile(merged, stored, isAudio));
    EXPECT_FALSE(isAudio);
    ComposeRecordInput in;
    in.recipients = QStringLiteral("88001;");
    in.subject = QStringLiteral("合同");
    in.hasPreview = true;
    in.pages = 2;
    // The two entries are split at the bar and must arrive as two reports, in this order.
    in.sealHistory = QStringLiteral("U5B1|U5B2");
    Record_s record;
    BuildSendRecord(1, in, stored, isAudio, users, badges, record);
    ASSERT_TRUE(AddComposedRecord(record));
    StartSending();

    // This wait has to end before the frames are read below, or the upload might be only partly
    // received.
    ASSERT_TRUE(PumpUntil([&] { return Count(143) >= 1; }, 15000));
    Record_s queued = Stored(record.RecID);
    EXPECT_EQ(queued.FolderID, 8);
    EXPECT_EQ(queued.Status, QStringLiteral("00"));
    EXPECT_EQ(queued.TargetNum, QStringLiteral("88001"));
    EXPECT_EQ(queued.SendNum, QStringLiteral("5550100"));
    EXPECT_EQ(queued.PageNum, 2);
    EXPECT_EQ(queued.StorePath, stored);
    // The stored file deciphers with the log-on id to the merged pages, once.
    const QString plain = stored + QStringLiteral(".plain");
    ASSERT_TRUE(DecryptFileTo(stored, plain, loginId));
    EXPECT_EQ(ReadBytes(plain), QByteArray(reinterpret_cast<const char*>(pages.data()), int(pages.size())));
    QFile::remove(plain);

    const auto frames = server.Frames();
    std::vector<Bytes> seals;
    for (const auto& frame : frames)
        if (frame.opcode == 166)
            seals.push_back(frame.body);
    const auto history = [](const char* item) {
        return TestTagRecord().Int(213, 0).Int(214, 0).Text(215, item).Text(216, "02").Text(217, "").Text(218, "").Encode();
    };
    EXPECT_EQ(seals, (std::vector<Bytes>{history("U5B1"), history("U5B2")}));
    // The upload reader starts at the first 132 frame; the frames before it, whatever they are,
    // are skipped.
    size_t from = 0;
    while (from < frames.size() && frames[from].opcode != 132)
        ++from;
    Upload upload;
    std::string error;
    ASSERT_TRUE(TestFaxFiles::ReadUpload(frames, from, upload, error)) << error;
    EXPECT_EQ(upload.content, pages);
    EXPECT_EQ(upload.parts, 3u);
    EXPECT_EQ(upload.recId, uint32_t(record.RecID));
    // The flag is polled in the database, since the row may change a little after the last frame
    // has arrived.
    EXPECT_TRUE(PumpUntil([&] { return (Stored(record.RecID).SubType & COutbox::UPLOAD_FLAG) == 0; }, 5000));
}

TEST_F(SendQueueTest, OwnApprovalFlowFilesTheFaxAwaitingApproval)
{
    UserInfo_s me = User();
    me.CheckExp = QStringLiteral("U2");
    // The log-on user and its copy in the list get the same flow, so the two do not contradict
    // each other.
    CServer::SetUserInfo(me, true);
    users[0] = me;
    QString stored;
    bool isAudio = false;
    ASSERT_TRUE(StoreFaxFile(Merged(Content(100)), stored, isAudio));
    ComposeRecordInput in;
    in.recipients = QStringLiteral("88001;");
    Record_s record;
    BuildSendRecord(1, in, stored, isAudio, users, badges, record);
    ASSERT_TRUE(AddComposedRecord(record));
    // StartSending is not called in this test, so the row is read as AddComposedRecord left it,
    // with the upload flag still set.
    const Record_s queued = Stored(record.RecID);
    EXPECT_EQ(queued.FolderID, 15);
    EXPECT_EQ(queued.Status, QStringLiteral("08"));
    EXPECT_EQ(queued.CheckExp, QStringLiteral("U2"));
    // The mask leaves out the other bits of SubType, which this test does not pin down.
    EXPECT_EQ(queued.SubType & COutbox::UPLOAD_FLAG, COutbox::UPLOAD_FLAG);
}

} // namespace
