#include "FaxTrafficFixture.h"

#include "CKeptWrites.h"
#include "COutbox.h"
#include "CParlance.h"
#include "FaxPages.h"
#include "LogLines.h"

#include <QTemporaryDir>

namespace {

using TestFaxFiles::Upload;

class SendProgressTest : public FaxTrafficFixture {
protected:
    explicit SendProgressTest(bool fullDisk = false) : FaxTrafficFixture(fullDisk) {}

    static Bytes RecId(uint32_t id)
    {
        Bytes body;
        TestFaxServer::PutUInt32(body, id);
        return body;
    }

    static Bytes FaxIdReply(uint32_t recId, uint32_t faxId)
    {
        Bytes body = RecId(recId);
        TestFaxServer::PutUInt32(body, faxId);
        return body;
    }

    static Bytes StatusReply(uint32_t recId, const std::string& code, const std::string& time)
    {
        Bytes body = RecId(recId);
        TestFaxServer::PutString(body, code);
        TestFaxServer::PutString(body, time);
        return body;
    }

    // With uploaded, the end echoes the path of the file the upload carried (tag 21).
    static Bytes EndReply(uint32_t recId, uint32_t faxId, const std::string& reached, const std::string& failed,
                          const char* uploaded = nullptr)
    {
        TestTagRecord end = TestTagRecord().Int(2, faxId).Int(3, recId).Text(17, "2026-12-14 10:00:00").Text(32, reached)
                                .Text(33, failed);
        if (uploaded)
            end.Text(21, uploaded);
        return end.Encode();
    }

    int AddRecord(const QString& status, int folder, const QString& targets = QStringLiteral("111|222|333"))
    {
        Record_s record;
        record.RecType = 1;
        record.FolderID = folder;
        // Gone up, the server's id not come: handed, waiting for its word.
        record.SubType = 1 | SUBTYPE_HANDED;
        record.Status = status;
        record.Type = QStringLiteral("01");
        record.Title = QStringLiteral("Quote");
        record.TargetNum = targets;
        record.TradeID = QStringLiteral("T-1");
        record.SendCh = 3;
        record.StorePath = QStringLiteral("quote.tif");
        return CDBFaxRec::AddFaxRec(record);
    }

    static std::string Text(const char16_t* text) { return QString::fromUtf16(text).toStdString(); }
};

class SendProgressFullDiskTest : public SendProgressTest {
protected:
    SendProgressFullDiskTest() : SendProgressTest(true) {}
};

std::vector<Record_s> Folder(int folder)
{
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records, folder);
    return records;
}

} // namespace

TEST_F(SendProgressTest, AFaxHandedToTheLibraryIsUploadedThenMovedThroughItsFoldersToItsTwoResults)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("pages.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(tiff, {FaxPages::MakePage(1728, 400, 1), FaxPages::MakePage(1728, 400, 2)}));
    const QByteArray plain = ReadBytes(tiff);

    const int id = SendFax(u"Quote", u"111|222|333", reinterpret_cast<const char16_t*>(tiff.utf16()), 1,
                           u"2026-12-15 08:00:00", 2, u"T-77");
    ASSERT_GT(id, 0);
    const Record_s queued = Stored(id);
    EXPECT_EQ(queued.FolderID, 8);
    EXPECT_EQ(queued.SubType, 4);
    EXPECT_EQ(queued.Status, "00");
    EXPECT_EQ(queued.OPType, "02");
    EXPECT_EQ(queued.PageNum, 2);
    EXPECT_EQ(queued.SendNum, "5550100");
    EXPECT_EQ(queued.TradeID, "T-77");
    EXPECT_TRUE(queued.SendOnTime);
    EXPECT_EQ(queued.SendTime, "2026-12-15 08:00:00");
    EXPECT_EQ(queued.SendCh, 2);
    // The stored copy is enciphered, never the plain pages.
    EXPECT_NE(ReadBytes(queued.StorePath), plain);

    ASSERT_TRUE(PumpUntil([&] { return (Stored(id).SubType & 4) == 0; }, 10000));
    const auto frames = server.Frames();
    size_t at = 0;
    while (at < frames.size() && frames[at].opcode != 132)
        ++at;
    Upload upload;
    std::string error;
    ASSERT_TRUE(TestFaxFiles::ReadUpload(frames, at, upload, error)) << error;
    EXPECT_EQ(upload.content, Bytes(plain.begin(), plain.end()));
    EXPECT_EQ(upload.ext, "tiff");
    EXPECT_EQ(upload.recId, uint32_t(id));

    calls.clear();
    Deliver(144, FaxIdReply(uint32_t(id), 900));
    EXPECT_EQ(Stored(id).FaxID, 900);
    EXPECT_TRUE(calls.empty());

    Deliver(145, StatusReply(uint32_t(id), "00", "10:00"));
    Deliver(145, StatusReply(uint32_t(id), "01", "10:01"));
    EXPECT_EQ(Stored(id).FolderID, 9);
    EXPECT_EQ(Stored(id).Status, "01");
    EXPECT_EQ(Stored(id).SentTime, "10:01");

    calls.clear();
    notices.clear();
    Deliver(148, EndReply(uint32_t(id), 900, " 111 ", "222"));
    // The copy for every number not reached, and the fax's own record with what was not failed.
    const std::vector<Record_s> failed = Folder(20);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].TargetNum, "222|333");
    EXPECT_EQ(failed[0].Status, "14");
    const Record_s sent = Stored(id);
    EXPECT_EQ(sent.TargetNum, "111|333");
    EXPECT_EQ(sent.Status, "13");
    EXPECT_EQ(sent.FolderID, 19);
    const std::string sid = std::to_string(id), cid = std::to_string(failed[0].RecID);
    EXPECT_EQ(calls, (std::vector<std::string>{"tree 20", "insert " + cid + " 20 14", "remove " + sid + " 9",
                                               "tree 9", "tree 19", "insert " + sid + " 19 13"}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, 8);
    EXPECT_EQ(Text(notices[0].data.Numbers), "222");
    EXPECT_EQ(notices[1].code, 7);
    EXPECT_EQ(Text(notices[1].data.Numbers), "111");
    EXPECT_EQ(notices[1].data.RecID, id);
    EXPECT_EQ(notices[1].data.FaxID, 900);
    EXPECT_EQ(Text(notices[1].data.TradeID), "T-77");
    EXPECT_EQ(Text(notices[1].data.Title), "Quote");
    EXPECT_EQ(notices[1].data.SendCh, 2);
    EXPECT_EQ(Text(notices[1].data.SendTime), "2026-12-14 10:00:00");
}

TEST_F(SendProgressTest, StateReportsMoveWaitingAndSendingFaxesOnly)
{
    const int id = AddRecord(QStringLiteral("00"), 8);
    Deliver(145, StatusReply(uint32_t(id), "01", "t1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + std::to_string(id) + " 8", "tree 8", "tree 9",
                                               "insert " + std::to_string(id) + " 9 01"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 2);
    // Shown as unread; a state names no id: the fax still waits for the server's.
    EXPECT_EQ(Stored(id).SubType, SUBTYPE_HANDED);

    struct Case {
        const char* name;
        QString status;
        std::string code;
    };
    // A finished record is never moved back; one that has the time its sending began keeps it.
    const Case ignored[] = {{"finished: sent", QStringLiteral("13"), "00"},
                            {"finished: failed", QStringLiteral("14"), "01"},
                            {"another code", QStringLiteral("01"), "05"}};
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        const int other = AddRecord(c.status, 9);
        ASSERT_EQ(CKeptWrites::ChangeFaxRec(other, FaxRecChange().Set(&Record_s::SentTime, QStringLiteral("t0"))),
                  CDBFaxRec::CHANGE_STORED);
        calls.clear();
        notices.clear();
        Deliver(145, StatusReply(uint32_t(other), c.code, "t2"));
        EXPECT_EQ(Stored(other).Status, c.status);
        EXPECT_EQ(Stored(other).FolderID, 9);
        EXPECT_EQ(Stored(other).SentTime, "t0");
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(notices.empty());
    }
    // Filed as failed without its time (the program ended in its upload, the server's id not
    // known): the report gives it the time its sending began, and it stays where it was filed.
    const int cut = AddRecord(QStringLiteral("14"), 20);
    calls.clear();
    notices.clear();
    Deliver(145, StatusReply(uint32_t(cut), "01", "t4"));
    EXPECT_EQ(Stored(cut).SentTime, "t4");
    EXPECT_EQ(Stored(cut).Status, "14");
    EXPECT_EQ(Stored(cut).FolderID, 20);
    const std::string scut = std::to_string(cut);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + scut + " 20", "insert " + scut + " 20 14"}));
    EXPECT_TRUE(notices.empty());
    calls.clear();
    Deliver(145, StatusReply(9999, "00", "t3"));   // no such record
    EXPECT_TRUE(calls.empty());
}

TEST_F(SendProgressTest, EndOfSendingWithEveryNumberFailedOrNoneFailed)
{
    const int allFailed = AddRecord(QStringLiteral("01"), 9, QStringLiteral("111|222"));
    Deliver(148, EndReply(uint32_t(allFailed), 5, "", "111|222"));
    // The fax itself is what failed: filed where 重发 sends it again, one row of it.
    ASSERT_EQ(Folder(20).size(), 1u);
    EXPECT_EQ(Folder(20)[0].RecID, allFailed);
    EXPECT_EQ(Folder(20)[0].TargetNum, "111|222");
    EXPECT_EQ(Folder(20)[0].Status, "14");
    EXPECT_EQ(Folder(20)[0].FaxID, 5);
    EXPECT_EQ(Folder(20)[0].SendTime, "2026-12-14 10:00:00");
    EXPECT_TRUE(Folder(9).empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 8);

    notices.clear();
    const int allSent = AddRecord(QStringLiteral("01"), 9, QStringLiteral("111|222"));
    Deliver(148, EndReply(uint32_t(allSent), 6, "111|222", ""));
    EXPECT_EQ(Folder(20).size(), 1u);
    EXPECT_EQ(Stored(allSent).FolderID, 19);
    EXPECT_EQ(Stored(allSent).Status, "13");
    EXPECT_EQ(Stored(allSent).TargetNum, "111|222");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 7);

    // An end for a fax not held locally stores nothing.
    notices.clear();
    Deliver(148, EndReply(9999, 7, "", "555"));
    EXPECT_EQ(Folder(20).size(), 1u);
    EXPECT_TRUE(notices.empty());
}

// The server names an upload by the local RecID it carried, and another database of the user
// numbers its records from 1 as well: its replies may come here. A reply changes the record of
// its RecID only when that record is this client's upload of the fax: gone up, with the reply's
// server id where it has one, else with the file the reply echoes. Any other reply changes
// nothing and is said in the log.
TEST_F(SendProgressTest, RepliesAboutAnotherDatabasesUploadChangeNoRecordHere)
{
    const int queued = QueueFax("20261217031500--4242.tif", Content(100));   // still to go up
    const int withId = AddRecord(QStringLiteral("01"), 9);
    Record_s record = Stored(withId);
    record.FaxID = 900;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(record));
    const int withoutId = AddRecord(QStringLiteral("01"), 9);   // gone up, its 144 not stored
    Record_s received;
    received.RecType = 0;
    received.FolderID = 4;
    received.Status = QStringLiteral("06");
    received.Type = QStringLiteral("01");
    received.FaxID = 700;
    received.SubType = 1;
    const int inbox = CDBFaxRec::AddFaxRec(received);
    ASSERT_GT(inbox, 0);

    const auto table = [] {
        std::vector<Record_s> all;
        CDBFaxRec::GetFaxRecs(all);
        std::vector<std::string> rows;
        for (const Record_s& r : all)
            rows.push_back(std::to_string(r.RecID) + " " + std::to_string(r.FolderID) + " " + r.Status.toStdString() + " "
                           + std::to_string(r.FaxID) + " " + std::to_string(r.SubType) + " " + r.TargetNum.toStdString()
                           + " " + r.SendTime.toStdString() + " " + r.SentTime.toStdString());
        return rows;
    };
    const char* other = "/home/u/ToviFax/Users/other/Fax/Send/20261217031502--77.tif";
    struct Case {
        const char* name;
        uint8_t opcode;
        Bytes body;
    };
    const Case cases[] = {
        {"148 for the fax still queued, another id and file", 148, EndReply(uint32_t(queued), 901, "111|222|333", "", other)},
        {"144 for the fax still queued", 144, FaxIdReply(uint32_t(queued), 901)},
        {"145 for the fax still queued", 145, StatusReply(uint32_t(queued), "01", "t")},
        {"148 for a fax with its id, another id", 148, EndReply(uint32_t(withId), 901, "111|222|333", "")},
        {"144 for a fax with its id, another id", 144, FaxIdReply(uint32_t(withId), 901)},
        {"148 for a fax without its id, another file", 148, EndReply(uint32_t(withoutId), 902, "111", "222", other)},
        {"145 for a received fax", 145, StatusReply(uint32_t(inbox), "00", "t")},
        {"148 for no record", 148, EndReply(9999, 903, "111", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        notices.clear();
        const std::vector<std::string> before = table();
        const LogLines unplaced("is not placed");
        Deliver(c.opcode, c.body);
        EXPECT_EQ(table(), before);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(unplaced.Count(), 1);
    }

    // The end that echoes the file of the upload here, named either way, is its own.
    Deliver(148, EndReply(uint32_t(withoutId), 904, "111|222|333", "", "C:\\Fax\\Send\\quote.tif"));
    const Record_s sent = Stored(withoutId);
    EXPECT_EQ(sent.FolderID, 19);
    EXPECT_EQ(sent.FaxID, 904);
}

TEST_F(SendProgressTest, RecordsThatCannotBeStoredAreNotShown)
{
    const int id = AddRecord(QStringLiteral("01"), 9);
    ASSERT_TRUE(CClientDBManager::Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON TCFaxRecord BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // The failure copy of 222 cannot be stored: the server will not name the failed numbers again,
    // so the copy is kept and shown once stored. The fax's own move is shown at once, and kept
    // until its copy is stored: landed before it, an exit would lose the copy.
    Deliver(148, EndReply(uint32_t(id), 5, "111", "222"));
    EXPECT_TRUE(Folder(20).empty());
    EXPECT_EQ(Shown(id).FolderID, 19);
    EXPECT_EQ(Stored(id).FolderID, 9);
    const std::string sid = std::to_string(id);
    const std::vector<std::string> moved = {"remove " + sid + " 9", "tree 9", "tree 19", "insert " + sid + " 19 13"};
    EXPECT_EQ(calls, moved);
    EXPECT_FALSE(CKeptWrites::IsEmpty());
    EXPECT_EQ(changesKept, 1);

    // Nor is a fax to approve: it is not announced, and the main window is told it was not kept.
    Bytes body = Bytes(16, 1);
    TestFaxServer::PutBytes(body, TestTagRecord().Int(3, 70).Text(4, "01").Text(24, "08").Int(2, 12).Encode());
    Deliver(143, body);
    EXPECT_TRUE(Folder(11).empty());
    EXPECT_EQ(calls, moved);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(notKept, (std::vector<std::string>{"12   not stored"}));

    // Once the database takes it, the copy lands and is shown.
    ASSERT_TRUE(CClientDBManager::Execute("DROP TRIGGER refuse;"));
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    const std::vector<Record_s> failed = Folder(20);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].TargetNum, "222|333");
    EXPECT_EQ(failed[0].Status, "14");
    EXPECT_EQ(Stored(id).FolderID, 19);
    EXPECT_EQ(Stored(id).TargetNum, "111|333");
    const std::string cid = std::to_string(failed[0].RecID);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + sid + " 9", "tree 9", "tree 19", "insert " + sid + " 19 13",
                                               "tree 20", "insert " + cid + " 20 14"}));
    EXPECT_EQ(changesKept, 1);
}

TEST_F(SendProgressTest, TheServerIdIsStoredAndASealedFaxReportsItsSeals)
{
    const int id = AddRecord(QStringLiteral("00"), 8);
    Record_s sealed = Stored(id);
    sealed.SealExp = QStringLiteral("U5B2");
    CDBFaxRec::ModiFaxRec(sealed);
    server.ClearReceived();
    Deliver(144, FaxIdReply(uint32_t(id), 4242));
    EXPECT_EQ(Stored(id).FaxID, 4242);
    ASSERT_TRUE(PumpUntil([&] { return !BodyOf(166).empty(); }));
    // SealHis_s: 213 HisID 0, 214 FaxID, 215 UserBadge, 216 Kind "02", 217 and 218 empty.
    const Bytes expected = TestTagRecord()
                               .Int(213, 0)
                               .Int(214, 4242)
                               .Text(215, "U5B2")
                               .Text(216, "02")
                               .Text(217, "")
                               .Text(218, "")
                               .Encode();
    EXPECT_EQ(BodyOf(166), expected);
}

TEST_F(SendProgressTest, SendFaxRefusesWhatItCannotQueue)
{
    QTemporaryDir dir;
    const QString notImage = dir.filePath(QStringLiteral("notes.tif"));
    WriteBytes(notImage, Content(300));
    const int before = CountFiles(GetSendFilePath(User(), true));
    EXPECT_EQ(SendFax(u"x", u"1", reinterpret_cast<const char16_t*>(notImage.utf16()), 0, u"", -1, u"T"), 0);
    EXPECT_EQ(SendFax(u"x", u"1", u"/no/such/file.tif", 0, u"", -1, u"T"), 0);
    EXPECT_EQ(CountFiles(GetSendFilePath(User(), true)), before);
    std::vector<Record_s> all;
    CDBFaxRec::GetFaxRecs(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(SendProgressTest, SendResultIsAskedOnlyForAFaxWithAServerId)
{
    const int id = AddRecord(QStringLiteral("00"), 8);
    server.ClearReceived();
    EXPECT_EQ(GetFaxSendResult(u"t-1"), 0);   // the trade id matches ignoring case; no server id yet
    Record_s record = Stored(id);
    record.FaxID = 31;
    CDBFaxRec::ModiFaxRec(record);
    EXPECT_EQ(GetFaxSendResult(u"T-1"), 1);
    EXPECT_EQ(GetFaxSendResult(u"unknown"), 1);
    ASSERT_TRUE(PumpUntil([&] { return server.FrameCount() >= 4; }));
    const auto frames = server.Frames();
    // Each followed by the time request whose answer tells that no result will come.
    ASSERT_EQ(server.Opcodes(), (std::vector<uint8_t>{191, 165, 191, 165}));
    EXPECT_EQ(frames[0].body, (Bytes{31, 0, 0, 0}));
    EXPECT_EQ(frames[2].body, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SendProgressTest, AFaxForApprovalIsStoredWithItsFileAndTheUserIsTold)
{
    const QString path = RegisterPartFile(9, QByteArray("pages"));
    const Bytes toApprove = TestTagRecord().Int(3, 70).Text(4, "01").Text(24, "08").Int(2, 12).Encode();
    Bytes body = Bytes(16, 9);
    TestFaxServer::PutBytes(body, toApprove);
    Deliver(143, body);
    const std::vector<Record_s> waiting = Folder(11);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].RecType, 2);
    EXPECT_EQ(waiting[0].StorePath, path);
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(1987)}));

    // Another state stores nothing; a recording is told with its own text.
    statusTexts.clear();
    body = Bytes(16, 1);
    TestFaxServer::PutBytes(body, TestTagRecord().Int(3, 71).Text(4, "02").Text(24, "00").Encode());
    Deliver(143, body);
    EXPECT_EQ(Folder(11).size(), 1u);
    EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(1988)}));
}

// Every answer of the server about a fax, on a full disk: each one builds on what the one before
// left (kept, not stored), the events are still told, the list shows the fax where each answer put
// it at once (every read gives what is kept), and once there is room the fax lands there, with its
// server id, and the list has nothing more to follow.
TEST_F(SendProgressFullDiskTest, AnswersTheDiskRefusesBuildOnEachOtherAndLandOnceThereIsRoom)
{
    const int id = AddRecord(QStringLiteral("00"), 8);
    ASSERT_TRUE(disk->Fill());
    Deliver(144, FaxIdReply(uint32_t(id), 900));
    Deliver(145, StatusReply(uint32_t(id), "01", "10:01"));
    Deliver(148, EndReply(uint32_t(id), 900, "111|222|333", ""));
    const Record_s stored = Stored(id);
    EXPECT_EQ(stored.FolderID, 8);
    EXPECT_EQ(stored.FaxID, 0);
    const Record_s shown = Shown(id);
    EXPECT_EQ(shown.FolderID, 19);
    EXPECT_EQ(shown.FaxID, 900);
    EXPECT_EQ(Folder(8).size(), 0u);
    EXPECT_EQ(Folder(19).size(), 1u);
    const std::string sid = std::to_string(id);
    const std::vector<std::string> moved = {"remove " + sid + " 8", "tree 8", "tree 9", "insert " + sid + " 9 01",
                                            "remove " + sid + " 9", "tree 9", "tree 19", "insert " + sid + " 19 13"};
    EXPECT_EQ(calls, moved);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, LW_NOTIFY_SENDING);
    EXPECT_EQ(notices[1].code, LW_NOTIFY_SENTTO);
    EXPECT_EQ(notices[1].data.FaxID, 900);
    EXPECT_EQ(changesKept, 1);

    disk->Free();
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    const Record_s sent = Stored(id);
    EXPECT_EQ(sent.FolderID, 19);
    EXPECT_EQ(sent.Status, "13");
    EXPECT_EQ(sent.FaxID, 900);
    EXPECT_EQ(sent.SentTime, "10:01");
    EXPECT_EQ(calls, moved);
}
