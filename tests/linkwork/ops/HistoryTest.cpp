#include "FaxTrafficFixture.h"

#include "CDBFaxRec.h"
#include "COPLoadOldFax.h"
#include "CommonFiles.h"
#include "TestFaxMessages.h"

#include <string>
#include <vector>

namespace {

using namespace TestFaxMessages;

// Loading the history of a period with a logged-on user (id 5) and the record callbacks logged.
class HistoryTest : public FaxTrafficFixture {
protected:
    static TestTagRecord OldFax(uint32_t faxId, const std::string& status, const std::string& type = "01")
    {
        return TestTagRecord().Int(2, faxId).Int(3, 77).Text(4, type).Text(6, "old fax").Text(24, status);
    }

    void AddLocal(int folder, int faxId, const char* status)
    {
        Record_s record;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.Status = QString::fromLatin1(status);
        CDBFaxRec::AddFaxRec(record);
    }

    std::vector<Record_s> All()
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records);
        return records;
    }

    HistoryRequest Request()
    {
        std::string from = "2026-01-01", to = "2026-12-31";
        COPLoadOldFax::SendReq(from, to, 5);
        EXPECT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{157}));
        HistoryRequest request;
        EXPECT_TRUE(ReadHistoryRequest(BodyOf(157), request));
        return request;
    }
};

} // namespace

TEST_F(HistoryTest, ARequestFromAnEmptyDatabaseHoldsSevenEmptyLists)
{
    std::string from = "a", to = "bc";
    COPLoadOldFax::SendReq(from, to, 0x0102);
    ASSERT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{157}));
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
    const HistoryRequest request = Request();
    EXPECT_EQ(request.userId, 5u);
    EXPECT_EQ(request.from, "2026-01-01");
    EXPECT_EQ(request.to, "2026-12-31");
    const std::array<std::vector<uint32_t>, 7> expected = {
        std::vector<uint32_t>{101, 102, 103, 104, 105, 106}, {111}, {112}, {113}, {114}, {115}, {116, 117}};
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
    ASSERT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{157}));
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
    ASSERT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{157}));
    const Bytes again = BodyOf(157);
    ASSERT_GE(again.size(), 40u);
    const Bytes lists(again.begin() + 28, again.begin() + 40);
    EXPECT_EQ(lists, (Bytes{0x02, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00}));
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
