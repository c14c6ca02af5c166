#include "FaxTrafficFixture.h"

#include "CDBFaxRec.h"
#include "CKeptStore.h"
#include "CDBIdentity.h"
#include "CKeptWrites.h"
#include "COPLoadOldFax.h"
#include "COutbox.h"
#include "CUploadReserve.h"
#include "CommonFiles.h"
#include "DatabaseReadRefusal.h"
#include "DatabaseWriteHook.h"
#include "TestFaxFiles.h"
#include "TestFaxMessages.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace TestFaxMessages;

// Loading the history of a period with a logged-on user (id 5) and the record callbacks logged.
class HistoryTest : public FaxTrafficFixture {
protected:
    explicit HistoryTest(bool fullDisk = false) : FaxTrafficFixture(fullDisk) {}

    static TestTagRecord OldFax(uint32_t faxId, const std::string& status, const std::string& type = "01")
    {
        return TestTagRecord().Int(2, faxId).Int(3, 77).Text(4, type).Text(6, "old fax").Text(24, status);
    }

    void AddLocal(int folder, int faxId, const char* status, int subType = 0)
    {
        Record_s record;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.Status = QString::fromLatin1(status);
        record.SubType = subType;
        CDBFaxRec::AddFaxRec(record);
    }

    std::vector<Record_s> All()
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records);
        return records;
    }

    // An old sent fax to a, b and c that reached a and b, from number 5550100.
    static TestTagRecord SentFax(uint32_t faxId)
    {
        return OldFax(faxId, "13")
            .Int(8, 5)
            .Text(9, "a|b|c")
            .Text(13, "5550100")
            .Text(17, "2026-03-04 09:15:00")
            .Text(32, "a|b")
            .Text(33, "c");
    }

    // The file of a fax as the server sends it before the message that names it (132).
    void PushFile(const Bytes& content)
    {
        const Bytes hash = TestFaxFiles::Md5(content);
        server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(content.size()), "tif"));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, true, 0, content));
        Deliver(131, {});   // an ignored opcode: every frame before it has been handled
    }

    // The number of times each list of the request names the fax.
    static std::vector<long> Listed(const HistoryRequest& request, uint32_t faxId)
    {
        std::vector<long> counts;
        for (const std::vector<uint32_t>& list : request.lists)
            counts.push_back(long(std::count(list.begin(), list.end(), faxId)));
        return counts;
    }

    HistoryRequest Request()
    {
        server.ClearReceived();
        std::string from = "2026-01-01", to = "2026-12-31";
        COPLoadOldFax::SendReq(from, to, 5);
        // The history has no end of its own: the time request behind it marks it.
        EXPECT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{157, 165}));
        HistoryRequest request;
        EXPECT_TRUE(ReadHistoryRequest(BodyOf(157), request));
        return request;
    }
};

// The same on a disk of its own that the test fills when it chooses.
class HistoryFullDiskTest : public HistoryTest {
protected:
    HistoryFullDiskTest() : HistoryTest(true) {}
};

} // namespace

TEST_F(HistoryTest, ARequestFromAnEmptyDatabaseHoldsSevenEmptyLists)
{
    std::string from = "a", to = "bc";
    COPLoadOldFax::SendReq(from, to, 0x0102);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{157, 165}));
    Bytes expected{0x02, 0x01, 0x00, 0x00, 0x01, 0x00, 'a', 0x02, 0x00, 'b', 'c'};
    expected.resize(expected.size() + 7 * 4, 0x00);
    EXPECT_EQ(BodyOf(157), expected);
}

TEST_F(HistoryTest, ARequestListsTheHeldFaxesByStateFirstThenByApprovalFolder)
{
    AddLocal(19, 101, "13");
    AddLocal(20, 102, "14");
    AddLocal(4, 103, "06");
    AddLocal(5, 104, "07");
    AddLocal(17, 105, "11");
    AddLocal(12, 106, "13");   // its state wins over its folder
    AddLocal(11, 111, "09");
    AddLocal(12, 112, "09");
    AddLocal(13, 113, "09");
    AddLocal(14, 114, "10");
    AddLocal(15, 115, "08");
    AddLocal(16, 116, "10");
    AddLocal(16, 117, "10");
    AddLocal(6, 120, "06");    // in the hall: never listed
    AddLocal(4, 0, "06");      // never known to the server
    AddLocal(8, 121, "00");    // fits no list
    // A fax one of whose records lacks its pages is not held, whatever its others hold.
    AddLocal(19, 122, "13");
    AddLocal(20, 122, "14", SUBTYPE_PAGES_NOT_STORED);
    AddLocal(6, 123, "06", SUBTYPE_PAGES_NOT_STORED);   // the hall's own record, never listed
    AddLocal(4, 123, "06");
    const HistoryRequest request = Request();
    EXPECT_EQ(request.userId, 5u);
    EXPECT_EQ(request.from, "2026-01-01");
    EXPECT_EQ(request.to, "2026-12-31");
    const std::array<std::vector<uint32_t>, 7> expected = {
        std::vector<uint32_t>{101, 102, 103, 104, 105, 106, 123}, {111}, {112}, {113}, {114}, {115}, {116, 117}};
    EXPECT_EQ(request.lists, expected);
}

// A fax held without its pages (the disk refused them) is not held: the request leaves it out,
// so that the server sends it again, and the copy that comes takes its row with its pages.
TEST_F(HistoryTest, AFaxHeldWithoutItsPagesIsAskedForAgainAndItsCopyTakesItsRow)
{
    AddLocal(4, 0x0103, "06");
    Record_s lacking;
    lacking.FolderID = 4;
    lacking.FaxID = 0x0204;
    lacking.Type = QStringLiteral("01");
    lacking.Title = QStringLiteral("lost pages");
    lacking.Status = QStringLiteral("06");
    lacking.SubType = SUBTYPE_PAGES_NOT_STORED;
    const int lackingId = CDBFaxRec::AddFaxRec(lacking);
    ASSERT_GT(lackingId, 0);
    Record_s flowLacking = lacking;
    flowLacking.FolderID = 12;
    flowLacking.FaxID = 0x0305;
    flowLacking.Status = QStringLiteral("09");
    ASSERT_GT(CDBFaxRec::AddFaxRec(flowLacking), 0);
    AddLocal(12, 0x0306, "09");

    std::string from = "2026-03-04", to = "2026-03-04";
    COPLoadOldFax::SendReq(from, to, 5);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{157, 165}));
    const Bytes expected = {
        0x05, 0x00, 0x00, 0x00,                                                  // user id
        0x0A, 0x00, '2', '0', '2', '6', '-', '0', '3', '-', '0', '4',            // from
        0x0A, 0x00, '2', '0', '2', '6', '-', '0', '3', '-', '0', '4',            // to
        0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00,                          // list 1: 0x0103 only
        0x00, 0x00, 0x00, 0x00,                                                  // list 2
        0x01, 0x00, 0x00, 0x00, 0x06, 0x03, 0x00, 0x00,                          // list 3: 0x0306 only
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // lists 4 to 6
        0x00, 0x00, 0x00, 0x00,                                                  // list 7
    };
    EXPECT_EQ(BodyOf(157), expected);

    calls.clear();
    const QString path = RegisterPartFile(0x44, "old pages");
    Deliver(158, FaxBody(Bytes(16, 0x44), OldFax(0x0204, "06")));
    std::vector<Record_s> same;
    CDBFaxRec::GetFaxRecByFaxID(same, 0x0204);
    ASSERT_EQ(same.size(), 1u);
    const Record_s& stored = same[0];
    EXPECT_EQ(stored.RecID, lackingId);
    EXPECT_EQ(stored.FolderID, 4);
    EXPECT_EQ(stored.SubType & SUBTYPE_PAGES_NOT_STORED, 0);
    EXPECT_EQ(stored.StorePath, path);
    EXPECT_EQ(stored.Title, QStringLiteral("old fax"));
    const std::string id = std::to_string(lackingId);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + id + " 4", "tree 4", "insert " + id + " 4 06"}));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_TRUE(notKept.empty());

    // Held whole now, it is listed as held.
    server.ClearReceived();
    COPLoadOldFax::SendReq(from, to, 5);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{157, 165}));
    const Bytes again = BodyOf(157);
    ASSERT_GE(again.size(), 40u);
    const Bytes lists(again.begin() + 28, again.begin() + 40);
    EXPECT_EQ(lists, (Bytes{0x02, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00}));
}

// A record without its pages counts only where the copy that comes would take its place: in the
// hall, in 已删除 or in a folder of the user's own the copy would land in the inbox beside it, and the
// fax would be asked for at every request. There the fax is held as its records say.
TEST_F(HistoryTest, ARecordWithoutItsPagesWhereNoCopyTakesItsPlaceLeavesTheFaxHeld)
{
    const int lacking = SUBTYPE_PAGES_NOT_STORED;
    AddLocal(23, 130, "06", lacking);   // deleted by the user
    AddLocal(4, 130, "06");
    AddLocal(101, 131, "13", lacking);  // in a folder of the user's own
    AddLocal(6, 132, "06", lacking);    // the hall's
    AddLocal(4, 132, "06");
    AddLocal(4, 133, "06", lacking);    // the inbox: asked for again
    AddLocal(23, 133, "06");
    AddLocal(0, 134, "13", lacking);    // an old sent fax itself: asked for again
    AddLocal(19, 134, "13");
    const HistoryRequest request = Request();
    EXPECT_EQ(Listed(request, 130), (std::vector<long>{2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Listed(request, 131), (std::vector<long>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Listed(request, 132), (std::vector<long>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Listed(request, 133), std::vector<long>(7, 0));
    EXPECT_EQ(Listed(request, 134), std::vector<long>(7, 0));
}

// The records held of a fax cannot be read when its copy comes: a record added now could stand
// beside the one not read. Nothing is stored, the file goes and the main window is told, as for a
// write the database refuses; the fax held stays as it was.
TEST_F(HistoryTest, AFaxWhoseHeldRecordsCannotBeReadIsNotStoredBesideThem)
{
    AddLocal(4, 140, "06");
    const QString path = RegisterPartFile(0x50, "old");
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title");
        ASSERT_TRUE(refusal.Armed());
        Deliver(158, FaxBody(Bytes(16, 0x50), OldFax(140, "06")));
    }
    std::vector<Record_s> same;
    CDBFaxRec::GetFaxRecByFaxID(same, 140);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(same[0].Title.isEmpty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(notKept, (std::vector<std::string>{"140   not stored"}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
}

// The records of one fax are written as one. The database refuses the second one's insert with an
// error that leaves the transaction open (not a full disk, which ends it): the third must not be
// written after it, nor the first kept, so that the fax is whole or not there at all.
TEST_F(HistoryTest, RecordsWrittenAsOneAreNoneWhenTheDatabaseRefusesOneOfThem)
{
    std::vector<Record_s> records(3);
    const char* const titles[] = {"failed numbers", "refused", "the fax itself"};
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].FaxID = 150;
        records[i].Status = QStringLiteral("13");
        records[i].Title = QString::fromLatin1(titles[i]);
    }
    {
        DatabaseWriteHook refuse("refuse_second_record", "TCFaxRecord", "Title", QStringLiteral("refused"),
                                 [] { throw std::runtime_error("refused"); });
        ASSERT_TRUE(refuse.Armed());
        EXPECT_FALSE(CDBFaxRec::WriteAsOne(records, {0, 0, 0}));
    }
    EXPECT_TRUE(All().empty());
    // Refused no more, the same records are written, all three.
    EXPECT_TRUE(CDBFaxRec::WriteAsOne(records, {0, 0, 0}));
    EXPECT_EQ(All().size(), 3u);
}

TEST_F(HistoryTest, OldReceivedFaxesAreFiledByTheirState)
{
    struct Case {
        std::string status;
        std::string type;
        int folder;
        const char* stored;
    };
    const Case cases[] = {
        {"06", "01", 4, "06"}, {"13", "01", 4, "06"}, {"14", "01", 4, "06"}, {"15", "02", 3, "06"},
        {"x", "01", 4, "06"},  {"6", "01", 4, "06"},  {"07", "01", 5, "07"}, {"07", "02", 3, "07"},
        {"09", "01", 0, "09"}, {"00", "01", 0, "00"},
    };
    uint32_t faxId = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + " " + c.type);
        calls.clear();
        ++faxId;
        const QString path = RegisterPartFile(uint8_t(faxId), "old");
        Deliver(158, FaxBody(Bytes(16, uint8_t(faxId)), OldFax(faxId, c.status, c.type)));
        Record_s stored;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, c.folder, int(faxId)));
        EXPECT_EQ(stored.Status, QString::fromLatin1(c.stored));
        EXPECT_EQ(stored.RecType, 0);
        // A voice message's file is looked for under the recordings.
        EXPECT_EQ(GetFileName(stored.StorePath), GetFileName(path));
        EXPECT_EQ(calls, (std::vector<std::string>{"tree " + std::to_string(c.folder),
                                                   "insert " + std::to_string(stored.RecID) + " "
                                                       + std::to_string(c.folder) + " " + c.stored}));
    }
    EXPECT_TRUE(statusTexts.empty());
}

TEST_F(HistoryTest, AnOldFaxNotSentIsFiledAsReturned)
{
    Deliver(164, FaxBody(Bytes(16, 1), OldFax(300, "13")));
    Deliver(164, FaxBody(Bytes(16, 2), OldFax(301, "13", "02")));
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, 17, 300));
    EXPECT_EQ(stored.Status, QStringLiteral("11"));
    EXPECT_EQ(stored.RecType, 0);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, 3, 301));
    EXPECT_EQ(stored.Status, QStringLiteral("11"));
}

TEST_F(HistoryTest, AnOldSentFaxIsSplitByTheResultOfItsRecipients)
{
    const QString path = RegisterPartFile(0x71, "sent");
    TestTagRecord partly = OldFax(400, "13");
    partly.Text(9, "a|b|c").Text(10, "x|c").Text(32, "a|b|x").Text(33, "c");
    Deliver(159, FaxBody(Bytes(16, 0x71), partly));
    std::vector<Record_s> records = All();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].FolderID, 20);
    EXPECT_EQ(records[0].Status, QStringLiteral("14"));
    EXPECT_EQ(records[0].TargetNum, QStringLiteral("c"));
    EXPECT_EQ(records[0].CCNum, QStringLiteral("c"));
    EXPECT_EQ(records[1].FolderID, 19);
    EXPECT_EQ(records[1].Status, QStringLiteral("13"));
    EXPECT_EQ(records[1].TargetNum, QStringLiteral("a|b"));
    EXPECT_EQ(records[1].CCNum, QStringLiteral("x"));
    // The server's record itself, as it came.
    EXPECT_EQ(records[2].FolderID, 0);
    EXPECT_EQ(records[2].Status, QStringLiteral("13"));
    EXPECT_EQ(records[2].TargetNum, QStringLiteral("a|b|c"));
    for (const Record_s& record : records) {
        EXPECT_EQ(record.RecType, 1);
        EXPECT_EQ(record.StorePath, path);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"tree 20", "insert " + std::to_string(records[0].RecID) + " 20 14",
                                               "tree 19", "insert " + std::to_string(records[1].RecID) + " 19 13",
                                               "tree 0", "insert " + std::to_string(records[2].RecID) + " 0 13"}));

    TestTagRecord allFailed = OldFax(401, "14");
    allFailed.Text(9, "a|b|c").Text(33, "a|b|c");
    Deliver(159, FaxBody(Bytes(16, 0x72), allFailed));
    records = All();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].FaxID, 401);
    EXPECT_EQ(records[3].FolderID, 20);
    EXPECT_EQ(records[3].TargetNum, QStringLiteral("a|b|c"));
}

TEST_F(HistoryTest, StepsOfApprovalFlowsAreFiledByTheirKind)
{
    struct Case {
        uint8_t opcode;
        int folder;
        const char* status;
        int recType;
    };
    const Case cases[] = {
        {176, 11, "09", 2}, {177, 12, "09", 0}, {178, 13, "09", 0},
        {179, 14, "09", 0}, {180, 15, "08", 0}, {181, 16, "10", 0},
    };
    uint32_t faxId = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opcode));
        ++faxId;
        const QString path = RegisterPartFile(c.opcode, "flow");
        Deliver(c.opcode, FaxBody(Bytes(16, c.opcode), OldFax(faxId, "13")));
        Record_s stored;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, c.folder, int(faxId)));
        EXPECT_EQ(stored.Status, QString::fromLatin1(c.status));
        EXPECT_EQ(stored.RecType, c.recType);
        EXPECT_EQ(stored.SubType, 0);
        EXPECT_EQ(stored.StorePath, path);
        EXPECT_EQ(COPFaxFile::FindPartFile(Bytes(16, c.opcode).data()), nullptr);
    }
    EXPECT_EQ(All().size(), 6u);
}

TEST_F(HistoryTest, OldFaxesCutShortStoreNothing)
{
    const Bytes whole = FaxBody(Bytes(16, 9), OldFax(600, "06"));
    for (uint8_t opcode : {158, 159, 164, 176, 177, 178, 179, 180, 181})
        for (size_t size : {size_t(0), size_t(15), size_t(16), size_t(18), whole.size() - 1})
            Deliver(opcode, Bytes(whole.begin(), whole.begin() + long(size)));
    EXPECT_TRUE(All().empty());
    EXPECT_TRUE(calls.empty());
}

// A sent fax whose pages the disk refused came as three records without pages. It is asked for
// again, and the copy that comes with its pages takes their rows: one fax, three records, each
// with the file, none left without pages, and the fax held from then on.
TEST_F(HistoryFullDiskTest, ASentFaxHeldWithoutItsPagesComesBackOnceWhole)
{
    const Bytes content = Content(6000, 91);
    const Bytes hash = TestFaxFiles::Md5(content);
    server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(content.size()), "tif"));
    Deliver(131, {});
    // Room for a part of the bytes: the file's last flush is refused.
    ASSERT_TRUE(disk->Fill());
    disk->Free(4096);
    server.SendFrame(132, TestFaxFiles::PartBody(hash, true, 0, content));
    Deliver(131, {});
    disk->Free();
    Deliver(159, FaxBody(hash, SentFax(400)));
    std::vector<Record_s> lacking = All();
    ASSERT_EQ(lacking.size(), 3u);
    std::vector<int> recIds;
    for (const Record_s& record : lacking) {
        EXPECT_EQ(record.SubType, SUBTYPE_PAGES_NOT_STORED);
        recIds.push_back(record.RecID);
    }
    ASSERT_EQ(notKept.size(), 1u);
    EXPECT_EQ(Listed(Request(), 400), std::vector<long>(7, 0));

    calls.clear();
    notKept.clear();
    PushFile(content);
    Deliver(159, FaxBody(hash, SentFax(400)));
    const std::vector<Record_s> whole = All();
    ASSERT_EQ(whole.size(), 3u);
    const std::vector<std::pair<int, const char*>> places = {{20, "14"}, {19, "13"}, {0, "13"}};
    for (size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(whole[i].RecID, recIds[i]);
        EXPECT_EQ(whole[i].FolderID, places[i].first);
        EXPECT_EQ(whole[i].Status, QString::fromLatin1(places[i].second));
        EXPECT_EQ(whole[i].SubType, 0);
        EXPECT_EQ(Deciphered(whole[i].StorePath), AsQByteArray(content));
    }
    std::vector<std::string> shown;
    for (size_t i = 0; i < whole.size(); ++i) {
        const std::string id = std::to_string(recIds[i]), folder = std::to_string(places[i].first);
        shown.insert(shown.end(), {"remove " + id + " " + folder, "tree " + folder,
                                   "insert " + id + " " + folder + " " + places[i].second});
    }
    EXPECT_EQ(calls, shown);
    EXPECT_TRUE(notKept.empty());
    EXPECT_EQ(CountFiles(GetReceiveFilePath(User(), true)), 1);
    EXPECT_EQ(Listed(Request(), 400), (std::vector<long>{3, 0, 0, 0, 0, 0, 0}));
}

// The disk fills as the third record of a sent fax is written (the server's record itself, with
// a long remark that needs blocks of its own): none of the three stays, the main window is told,
// the file goes, and the fax is not held, so the next request brings it again.
TEST_F(HistoryFullDiskTest, ARecordOfASentFaxTheDiskRefusesLeavesNoneHeldAndIsTold)
{
    const Bytes content = Content(6000, 92);
    const Bytes hash = TestFaxFiles::Md5(content);
    TestTagRecord fax = SentFax(401);
    fax.Text(40, std::string(40000, 'r'));
    PushFile(content);
    ASSERT_EQ(CountFiles(GetReceiveFilePath(User(), true)), 1);
    {
        FullDisk* full = disk.get();
        DatabaseWriteHook fill("fill_at_servers_record", "TCFaxRecord", "TargetNum", QStringLiteral("a|b|c"),
                               [full] { full->Fill(); });
        ASSERT_TRUE(fill.Armed());
        Deliver(159, FaxBody(hash, fax));
    }
    EXPECT_TRUE(All().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(notKept, (std::vector<std::string>{"401 5550100 2026-03-04 09:15:00 not stored"}));
    EXPECT_EQ(CountFiles(GetReceiveFilePath(User(), true)), 0);
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    disk->Free();
    EXPECT_EQ(Listed(Request(), 401), std::vector<long>(7, 0));

    PushFile(content);
    Deliver(159, FaxBody(hash, fax));
    const std::vector<Record_s> records = All();
    ASSERT_EQ(records.size(), 3u);
    for (const Record_s& record : records) {
        EXPECT_EQ(record.SubType, 0);
        EXPECT_EQ(Deciphered(record.StorePath), AsQByteArray(content));
    }
    EXPECT_EQ(notKept.size(), 1u);
}

// The outbox's record of a sent fax has what the server said of it once it went up (its id, that
// it is being sent, its upload taken) only as changes the disk refused: every read gives them, and
// the history's copy finds the record by them and takes its row. The disk takes the failure copy
// and that row, then refuses the server's record: none of the three stays, the main window is
// told, and what is kept of the held record stays kept (the write that was undone made none of it)
// and lands once there is room; the fax comes again and is filed whole.
TEST_F(HistoryFullDiskTest, ASentFaxRefusedHalfWayLeavesWhatIsKeptOfItsHeldRecordKept)
{
    Record_s outbox;
    outbox.RecType = 1;
    outbox.FolderID = 8;
    outbox.Status = QStringLiteral("00");
    outbox.Type = QStringLiteral("01");
    outbox.SubType = COutbox::UPLOAD_FLAG;
    outbox.TargetNum = QStringLiteral("a|b|c");
    const int id = CDBFaxRec::AddFaxRec(outbox);
    ASSERT_GT(id, 0);
    const Bytes content = Content(6000, 93);
    const Bytes hash = TestFaxFiles::Md5(content);
    TestTagRecord fax = SentFax(402);
    fax.Text(40, std::string(40000, 'r'));   // rows that need blocks of their own
    PushFile(content);

    ASSERT_TRUE(disk->Fill());
    // As the outbox hands an upload to the server and its frames are written whole: the answers
    // are about a fax waiting for the server's word.
    CKeptWrites::ChangeFaxRec(id, FaxRecChange().SetSubTypeBits(SUBTYPE_HANDED).ClearSubTypeBits(COutbox::UPLOAD_FLAG));
    Bytes ids, sending;
    TestFaxServer::PutUInt32(ids, uint32_t(id));
    TestFaxServer::PutUInt32(ids, 402);
    Deliver(144, ids);
    TestFaxServer::PutUInt32(sending, uint32_t(id));
    TestFaxServer::PutString(sending, "01");
    TestFaxServer::PutString(sending, "10:00");
    Deliver(145, sending);
    ASSERT_EQ(Shown(id).FolderID, 9);
    ASSERT_EQ(Shown(id).FaxID, 402);
    ASSERT_EQ(Stored(id).FaxID, 0);

    calls.clear();
    notKept.clear();
    {
        FullDisk* full = disk.get();
        DatabaseWriteHook room("room_at_failure_copy", "TCFaxRecord", "Status", QStringLiteral("14"),
                               [full] { full->Free(); });
        DatabaseWriteHook fill("fill_at_servers_record", "TCFaxRecord", "Status", QStringLiteral("13"),
                               [full] { full->Fill(); });
        ASSERT_TRUE(room.Armed() && fill.Armed());
        Deliver(159, FaxBody(hash, fax));
    }
    const std::vector<Record_s> held = All();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].RecID, id);
    EXPECT_EQ(held[0].FolderID, 9);
    EXPECT_EQ(held[0].FaxID, 402);
    EXPECT_EQ(held[0].SubType & COutbox::UPLOAD_FLAG, 0);
    EXPECT_EQ(Stored(id).FolderID, 8);
    const auto kept = CKeptStore::Changes().find(id);
    ASSERT_NE(kept, CKeptStore::Changes().end());
    EXPECT_FALSE(kept->second.deleted);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(notKept, (std::vector<std::string>{"402 5550100 2026-03-04 09:15:00 not stored"}));
    EXPECT_EQ(CountFiles(GetReceiveFilePath(User(), true)), 0);
    EXPECT_EQ(Listed(Request(), 402), std::vector<long>(7, 0));

    // It comes again while the disk still refuses what is kept, and this time there is room for
    // the fax: the sent copy takes the held record's row, and what was kept of it is made with it.
    disk->Free();
    PushFile(content);
    ASSERT_TRUE(disk->Fill());
    calls.clear();
    {
        FullDisk* full = disk.get();
        DatabaseWriteHook room("room_at_failure_copy", "TCFaxRecord", "Status", QStringLiteral("14"),
                               [full] { full->Free(); });
        ASSERT_TRUE(room.Armed());
        Deliver(159, FaxBody(hash, fax));
    }
    const std::vector<Record_s> filed = All();
    ASSERT_EQ(filed.size(), 3u);
    const std::vector<std::pair<int, const char*>> places = {{19, "13"}, {20, "14"}, {0, "13"}};
    for (size_t i = 0; i < filed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filed[i].FolderID, places[i].first);
        EXPECT_EQ(filed[i].Status, QString::fromLatin1(places[i].second));
        EXPECT_EQ(filed[i].SubType & COutbox::UPLOAD_FLAG, 0);
        EXPECT_EQ(Deciphered(filed[i].StorePath), AsQByteArray(content));
    }
    EXPECT_EQ(filed[0].RecID, id);
    EXPECT_EQ(Stored(id).FolderID, 19);
    EXPECT_EQ(Stored(id).FaxID, 402);
    EXPECT_EQ(Stored(id).SubType & COutbox::UPLOAD_FLAG, 0);
    EXPECT_TRUE(CKeptWrites::IsEmpty());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "remove " + std::to_string(id) + " 9"), calls.end());
    // The reserve file names the upload no more: the next log-on has nothing to make of it.
    CUploadReserve reserve;
    ASSERT_TRUE(reserve.Open(CUploadReserve::PathFor(CClientDBManager::m_strDBPath)));
    EXPECT_TRUE(reserve.Read({5, CDBIdentity::DatabaseID()}).empty());
    EXPECT_EQ(notKept.size(), 1u);
}

// The client ended before the server's id for its fax came (144): its record has none, and is not
// named in the request. The old sent fax carries what the upload carried, the local RecID (tag 3)
// and the stored file's path (tag 21): the record both name takes the sent copy, and the fax is
// listed once in 已发送/成功, with the file held. Never by the subject, the numbers or the times:
// with one of the two not matching, or the record another fax's, the copy is a fax of its own.
TEST_F(HistoryTest, AnOldSentFaxTakesTheRecordThatUploadedItBeforeItsIdCame)
{
    struct Case {
        const char* name;
        int recIdOffset;        // added to the record's RecID in tag 3
        const char* uploaded;   // the file name in tag 21
        int heldFaxId;
        bool taken;
    };
    const char* const own = "20261217031500--4242.tif";
    const Case cases[] = {
        {"its RecID and its file", 0, own, 0, true},
        {"its RecID, another file", 0, "20261217031500--4243.tif", 0, false},
        {"another RecID, its file", 1000, own, 0, false},
        {"its RecID and its file, held as another fax", 0, own, 555, false},
    };
    uint32_t faxId = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++faxId;
        {
            std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
            ASSERT_TRUE(CClientDBManager::Execute("DELETE FROM TCFaxRecord;"));
        }
        // Uploaded (its flag cleared), then the program ended: no id, no state from the server.
        const int id = QueueFax(own, Content(100, uint8_t(faxId)), 0);
        ASSERT_GT(id, 0);
        Record_s held = Stored(id);
        held.FaxID = c.heldFaxId;
        held.SendNum = QStringLiteral("5550100");
        held.TargetNum = QStringLiteral("a|b|c");
        // Handed to the server, its word not come.
        if (held.FaxID == 0)
            held.SubType |= SUBTYPE_HANDED;
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(held));
        const QString path = RegisterPartFile(uint8_t(faxId), "server's pages");
        // The same subject, numbers and sender as the held record, whatever the case.
        const TestTagRecord sent = TestTagRecord()
                                       .Int(2, faxId)
                                       .Int(3, uint32_t(id + c.recIdOffset))
                                       .Text(4, "01")
                                       .Text(6, "fax " + std::string(own))
                                       .Int(8, 5)
                                       .Text(9, "a|b|c")
                                       .Text(13, "5550100")
                                       .Text(17, "2026-03-04 09:15:00")
                                       .Text(21, "/home/u/ToviFax/Users/" + loginId.toStdString() + "/Fax/Send/" + c.uploaded)
                                       .Text(24, "13")
                                       .Text(32, "a|b|c")
                                       .Text(33, "");
        calls.clear();
        Deliver(159, FaxBody(Bytes(16, uint8_t(faxId)), sent));
        const std::vector<Record_s> records = All();
        std::vector<Record_s> succeeded;
        CDBFaxRec::GetFaxRecs(succeeded, 19);
        ASSERT_EQ(succeeded.size(), 1u);
        EXPECT_EQ(succeeded[0].FaxID, int(faxId));
        EXPECT_EQ(succeeded[0].Status, QStringLiteral("13"));
        EXPECT_EQ(succeeded[0].RecID == id, c.taken);
        const Record_s after = Stored(id);
        if (c.taken) {
            // The sent copy and the server's record itself (folder 0).
            EXPECT_EQ(records.size(), 2u);
            EXPECT_EQ(after.StorePath, held.StorePath);
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_NE(std::find(calls.begin(), calls.end(), "remove " + std::to_string(id) + " 8"), calls.end());
        } else {
            EXPECT_EQ(records.size(), 3u);
            EXPECT_EQ(after.FolderID, 8);
            EXPECT_EQ(after.FaxID, c.heldFaxId);
            EXPECT_EQ(succeeded[0].StorePath, path);
        }
        EXPECT_TRUE(notKept.empty());
    }
}

// A fax the server is still sending is its word about the upload whose answers were lost: the
// record that uploaded it (handed, without its id) takes the server's id and state and stays in
// the outbox's folder of that state, not filed as sent nor as not sent, and the end that follows
// is placed on it. Sent by another client of the user (no record here uploaded it), it is not
// stored: it comes with its end.
TEST_F(HistoryTest, AFaxTheServerIsStillSendingGivesTheUploadItsIdAndStateAndItsEndIsPlaced)
{
    struct Case {
        const char* name;
        const char* status;
        int recIdOffset;   // added to the record's RecID in tag 3
        int folder;        // where the held record ends (0: nothing stored of the server's)
    };
    const char* const own = "20261217031500--4244.tif";
    const Case cases[] = {
        {"waiting to be sent", "00", 0, 8},
        {"being sent", "01", 0, 9},
        {"being sent, uploaded by another client", "01", 1000, 0},
    };
    uint32_t faxId = 850;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++faxId;
        {
            std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
            ASSERT_TRUE(CClientDBManager::Execute("DELETE FROM TCFaxRecord;"));
        }
        const int id = QueueFax(own, Content(100, uint8_t(faxId)), 0);
        ASSERT_GT(id, 0);
        Record_s held = Stored(id);
        held.TargetNum = QStringLiteral("a|b");
        held.SubType |= SUBTYPE_HANDED;
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(held));
        const TestTagRecord sending = TestTagRecord()
                                          .Int(2, faxId)
                                          .Int(3, uint32_t(id + c.recIdOffset))
                                          .Text(4, "01")
                                          .Text(9, "a|b")
                                          .Text(21, "/home/u/ToviFax/Users/" + loginId.toStdString() + "/Fax/Send/" + own)
                                          .Text(24, c.status);
        Deliver(159, FaxBody(Bytes(16, 0), sending));
        const std::vector<Record_s> records = All();
        ASSERT_EQ(records.size(), 1u) << "never split, never beside the upload";
        const Record_s after = Stored(id);
        if (c.folder == 0) {
            EXPECT_EQ(after.FaxID, 0);
            EXPECT_TRUE(COutbox::AwaitsWord(after)) << "still waiting for its own word";
            continue;
        }
        EXPECT_EQ(after.FaxID, int(faxId));
        EXPECT_EQ(after.FolderID, c.folder);
        EXPECT_EQ(after.Status, QString::fromLatin1(c.status));
        EXPECT_FALSE(COutbox::AwaitsWord(after));
        EXPECT_FALSE(COutbox::IsQueued(after));
        EXPECT_EQ(after.StorePath, held.StorePath) << "its pages stay";

        Deliver(148, TestTagRecord().Int(2, faxId).Int(3, uint32_t(id)).Text(32, "a|b").Text(33, "")
                         .Text(17, "2026-03-04 09:15:00").Encode());
        EXPECT_EQ(Stored(id).FolderID, 19);
        EXPECT_EQ(Stored(id).Status, QStringLiteral("13"));
    }
}

// Which record held of a fax the server's copy takes the place of: one of its own folder, or one
// of the same part of the fax (the inbox's folders; the sent ones and a record of the outbox that
// went up). A record of another part (the hall's, one to approve, a fax of one's own) stays, and
// so does a record still waiting to go up.
TEST_F(HistoryTest, TheServersCopyTakesThePlaceOfTheRecordHeldOfTheSameFaxInItsPartOnly)
{
    struct Case {
        const char* name;
        uint8_t opcode;
        const char* status;   // of the server's record
        int heldFolder;
        const char* heldStatus;
        int heldSubType;
        bool heldFile;
        std::vector<int> folders;   // where the fax's records end, in table order
        bool replaced;              // the held record is the first of them
    };
    const int upload = COutbox::UPLOAD_FLAG;
    const Case cases[] = {
        {"sent, held in the outbox after it went up", 159, "13", 8, "00", 0, true, {19, 20, 0}, true},
        {"sent, held while it was being sent", 159, "13", 9, "01", 0, false, {19, 20, 0}, true},
        {"sent, held as failed", 159, "13", 20, "14", SUBTYPE_PAGES_NOT_STORED, false, {20, 19, 0}, true},
        {"sent, held in the outbox still to go up", 159, "13", 8, "00", upload, true, {8, 20, 19, 0}, false},
        {"sent, held as passed by its flow", 159, "13", 16, "10", 0, true, {16, 20, 19, 0}, false},
        {"received, held as failed without pages", 158, "06", 5, "07", SUBTYPE_PAGES_NOT_STORED, false, {4}, true},
        {"received, held whole in its folder", 158, "06", 4, "06", 0, true, {4}, true},
        {"received, held as sent", 158, "06", 19, "13", 0, true, {19, 4}, false},
        {"not sent, held in the outbox after it went up", 164, "13", 8, "00", 0, true, {17}, true},
        {"passed, held in the outbox after it went up", 181, "10", 8, "00", 0, true, {8, 16}, false},
        {"waiting for the user, held as agreed", 176, "09", 12, "09", 0, true, {12, 11}, false},
    };
    uint32_t faxId = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++faxId;
        {
            std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
            ASSERT_TRUE(CClientDBManager::Execute("DELETE FROM TCFaxRecord;"));
        }
        const QString heldPath = GetSendFilePath(User(), true) + QStringLiteral("held%1.tif").arg(faxId);
        Record_s held;
        held.FolderID = c.heldFolder;
        held.FaxID = int(faxId);
        held.RecType = 1;
        held.Type = QStringLiteral("01");
        held.Status = QString::fromLatin1(c.heldStatus);
        held.SubType = c.heldSubType;
        if (c.heldFile) {
            ASSERT_TRUE(QDir().mkpath(GetSendFilePath(User(), true)));
            WriteBytes(heldPath, Content(100, uint8_t(faxId)));
            held.StorePath = heldPath;
        }
        const int heldId = CDBFaxRec::AddFaxRec(held);
        ASSERT_GT(heldId, 0);
        const QString path = RegisterPartFile(uint8_t(faxId), "server's pages");
        TestTagRecord record = c.opcode == 159 ? SentFax(faxId) : OldFax(faxId, c.status);
        Deliver(c.opcode, FaxBody(Bytes(16, uint8_t(faxId)), record));
        const std::vector<Record_s> records = All();
        std::vector<int> folders;
        for (const Record_s& stored : records)
            folders.push_back(stored.FolderID);
        // The held record, oldest, stays first: in its own folder, or in the new one in its place.
        EXPECT_EQ(folders, c.folders);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].RecID, heldId);
        // Pages held stay the fax's; the server's file is kept only where a record names it.
        const bool takesHeldPages = c.replaced && c.heldFile && (c.heldSubType & SUBTYPE_PAGES_NOT_STORED) == 0;
        EXPECT_EQ(QFile::exists(path), !takesHeldPages);
        for (const Record_s& stored : records)
            EXPECT_EQ(stored.StorePath, takesHeldPages || (!c.replaced && stored.RecID == heldId) ? held.StorePath : path);
        EXPECT_TRUE(notKept.empty());
    }
}
