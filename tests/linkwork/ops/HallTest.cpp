/*
 * Checks the fax hall in both directions: the requests for cutting (167), copying (168) and
 * updating (169), and what the client does with the faxes and withdrawals (170) that come in. The
 * request tests read the frames that reached the test server. The others pass a body to Deliver
 * and compare the stored rows with the fixture's logs of callbacks, status texts and print
 * requests. Those logs grow until they are cleared, so a test clears them before a step it wants
 * to see alone. A file has to be registered under its hash before the body naming that hash is
 * delivered, or the record is stored without a path.
 */
#include "FaxTrafficFixture.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CommonFiles.h"
#include "COPFaxPageCfg.h"
#include "COPHallCopy.h"
#include "COPHallCut.h"
#include "COPHallUpdate.h"
#include "TestFaxMessages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace TestFaxMessages;

// The fax hall with a logged-on user (id 5), the record callbacks logged and a main window
// keeping its status texts and print requests.
class HallTest : public FaxTrafficFixture {
protected:
    // Folders and the read flag do not travel: a record from the server has folder 0 until it
    // is filed.
    static TestTagRecord HallFax(uint32_t faxId, const std::string& status, const std::string& type = "01")
    {
        // Tag 2 is the server's fax id, tag 3 the RecID in the client that uploaded the fax, tag 4
        // the type and tag 24 the state.
        return TestTagRecord().Int(2, faxId).Int(3, 77).Text(4, type).Text(6, "hall fax").Text(24, status);
    }

    std::vector<Record_s> InFolder(int folder)
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, folder);
        return records;
    }

    // Goes straight to the table without the handling of 169, so it can put the same fax into the
    // hall twice, and it sets off none of the logged callbacks.
    int AddHallRecord(int folder, int faxId)
    {
        Record_s record;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.Status = QStringLiteral("06");
        record.Type = QStringLiteral("01");
        record.StorePath = QStringLiteral("hall.tif");
        return CDBFaxRec::AddFaxRec(record);
    }
};

} // namespace

TEST_F(HallTest, CutAndCopyRequestsNameTheUserAndTheFaxesAndAnEmptyListSendsNothing)
{
    // The empty lists go first: a frame sent for one of them would stand at the front of the four
    // awaited below and fail the comparison.
    std::vector<int> none;
    COPHallCut::SendCutReq(none);
    COPHallCopy::SendCopyReq(none);
    std::vector<int> ids{3, 0x01020304};
    COPHallCut::SendCutReq(ids);
    COPHallCopy::SendCopyReq(ids);
    // Each followed by the time request whose answer comes after every fax it brings.
    ASSERT_EQ(WaitOpcodes(4), (std::vector<uint8_t>{167, 165, 168, 165}));
    // User id 5 in four bytes, the count 2 in two, then the ids 3 and 0x01020304, each with its
    // low byte first. The second id has four different bytes, so a wrong byte order would show.
    const Bytes expected{0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(BodyOf(167), expected);
    EXPECT_EQ(BodyOf(168), expected);
    HallRequest request;
    ASSERT_TRUE(ReadHallRequest(BodyOf(168), request));
    EXPECT_EQ(request.faxIds, (std::vector<uint32_t>{3, 0x01020304}));
}

TEST_F(HallTest, ALongListGoesOutInRequestsWhoseCountsHoldTheirIds)
{
    // The count in a request has 16 bits and ends at 65535, so 70000 ids need a second request
    // with the remaining 4465.
    std::vector<int> ids(70000);
    // Ids run from 1 without a gap, so the second request has to begin with 65536 if none is lost
    // or repeated at the split.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int(i + 1);
    COPHallCopy::SendCopyReq(ids);
    ASSERT_EQ(WaitOpcodes(4), (std::vector<uint8_t>{168, 165, 168, 165}));
    const std::vector<TestFaxServer::Frame> frames = server.Frames();
    HallRequest first, second;
    // Frames 1 and 3 are the time requests, one behind each part.
    ASSERT_TRUE(ReadHallRequest(frames[0].body, first));
    ASSERT_TRUE(ReadHallRequest(frames[2].body, second));
    EXPECT_EQ(first.faxIds.size(), 65535u);
    EXPECT_EQ(second.faxIds.size(), 70000u - 65535u);
    EXPECT_EQ(second.faxIds.front(), 65536u);
    EXPECT_EQ(second.faxIds.back(), 70000u);
}

TEST_F(HallTest, UpdateRequestCarriesTheHallMarkerOnlyWhileTheHallFolderExistsAndFollows184)
{
    CServer::m_UsrPref.strFaxHallUpdate = QStringLiteral("m1");
    COPHallUpdate::SendUpdateReq();
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{169, 165}));
    // User id 5, then the marker as a two-byte length and its two characters.
    EXPECT_EQ(BodyOf(169), (Bytes{0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 'm', '1'}));

    server.ClearReceived();
    // The server's 184 has no body and makes the client send the same update request by itself.
    server.SendFrame(184);
    ASSERT_EQ(WaitOpcodes(2), (std::vector<uint8_t>{169, 165}));
    HallUpdate update;
    ASSERT_TRUE(ReadHallUpdate(BodyOf(169), update));
    EXPECT_EQ(update.marker, "m1");

    server.ClearReceived();
    // Folder 6 is the hall. Without it neither a direct call nor a 184 may send a request.
    ASSERT_TRUE(CDBFolder::DelFolder(6));
    COPHallUpdate::SendUpdateReq();
    Deliver(184, {});
    // A request sent after them arrives alone.
    COPFaxPageCfg::SendFaxPageCfg(5);
    EXPECT_EQ(WaitOpcodes(1), (std::vector<uint8_t>{185}));
    // A frame that must not come can only be waited for, so late ones get this time to arrive
    // before the list is read again.
    PumpFor(100);
    EXPECT_EQ(server.Opcodes(), (std::vector<uint8_t>{185}));
}

TEST_F(HallTest, CutOrCopiedFaxesAreFiledByStateAnnouncedAndPrintedWhenThePreferencesAsk)
{
    struct Case {
        std::string status;
        std::string type;
        int printHall;
        int folder;
        const char16_t* text;
        bool printed;
    };
    // Type 02 goes to folder 3 in each of its rows and has its own text; type 01 goes by state, 06
    // to 4, 07 to 5 and 08 to 11. Printing takes the preference and type 01 together: the third
    // row has the preference set and still prints nothing.
    const Case cases[] = {
        {"06", "01", 1, 4, u"收到新的传真", true},
        {"06", "01", 0, 4, u"收到新的传真", false},
        {"06", "02", 1, 3, u"收到新的留言", false},
        {"07", "01", 1, 5, u"收到新的传真", true},
        {"07", "02", 0, 3, u"收到新的留言", false},
        {"08", "01", 0, 11, u"收到新的传真", false},
        {"03", "01", 0, 0, u"收到新的传真", false},   // any other state is not filed
    };
    // Raised before each delivery, from 0x51 to 0x5E over the 14 of them. It gives every delivery
    // its own hash and fax id (981 for the first), so no record takes the place of an earlier one.
    uint8_t tag = 0x50;
    for (const Case& c : cases) {
        for (uint8_t opcode : {167, 168}) {
            SCOPED_TRACE(std::to_string(opcode) + " " + c.status + " " + c.type);
            statusTexts.clear();
            printed.clear();
            calls.clear();
            CServer::m_UsrPref.bPrintHall = c.printHall;
            const QString path = RegisterPartFile(++tag, "hall");
            Deliver(opcode, FaxBody(Bytes(16, tag), HallFax(900 + tag, c.status, c.type)));
            Record_s stored;
            ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, c.folder, 900 + tag));
            EXPECT_EQ(stored.RecType, 0);
            EXPECT_EQ(stored.SubType & 1, 0);
            // Only the names are compared, because the file of a voice message is looked for in
            // another directory.
            EXPECT_EQ(GetFileName(stored.StorePath), GetFileName(path));
            // Once a record names the file, it must no longer be listed as a received part file.
            EXPECT_EQ(COPFaxFile::FindPartFile(Bytes(16, tag).data()), nullptr);
            EXPECT_EQ(calls, (std::vector<std::string>{"tree " + std::to_string(c.folder),
                                                       "insert " + std::to_string(stored.RecID) + " "
                                                           + std::to_string(c.folder) + " " + c.status}));
            EXPECT_EQ(statusTexts, (std::vector<QString>{QString::fromUtf16(c.text)}));
            EXPECT_EQ(printed, c.printed ? std::vector<QString>{path} : std::vector<QString>{});
        }
    }
}

TEST_F(HallTest, ACutOrCopiedFaxWithoutAFileIsNeverPrinted)
{
    // With printing switched on and a fax of type 01, the missing file is the only reason left for
    // not printing.
    CServer::m_UsrPref.bPrintHall = 1;
    for (uint8_t opcode : {167, 168}) {
        SCOPED_TRACE(int(opcode));
        printed.clear();
        statusTexts.clear();
        // No file was received under this hash.
        Deliver(opcode, FaxBody(Bytes(16, 0x7E), HallFax(800u + opcode, "06")));
        Record_s stored;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(stored, 4, int(800u + opcode)));
        // The fax is still stored in the inbox and announced; only its path stays empty.
        EXPECT_TRUE(stored.StorePath.isEmpty());
        EXPECT_EQ(statusTexts, (std::vector<QString>{QStringLiteral("收到新的传真")}));
        EXPECT_TRUE(printed.empty());
    }
}

TEST_F(HallTest, HallFaxesFillTheHallFolderOnceAndAreWithdrawnBy170)
{
    const QString path = RegisterPartFile(0x61, "hall");
    // The hall holds the fax already: the file sent with it again is named by no record.
    const QString again = RegisterPartFile(0x62, "hall again");
    Deliver(169, FaxBody(Bytes(16, 0x61), HallFax(900, "06")));
    Deliver(169, FaxBody(Bytes(16, 0x62), HallFax(900, "06")));
    // The second delivery of fax 900 adds no record, so its file is deleted instead of being left
    // without an owner.
    EXPECT_FALSE(QFile::exists(again));
    Deliver(169, FaxBody(Bytes(16, 0x63), HallFax(901, "07", "02")));
    // A state other than received is not filed into the hall.
    Deliver(169, FaxBody(Bytes(16, 0x64), HallFax(902, "08")));
    ASSERT_EQ(InFolder(6).size(), 2u);
    EXPECT_EQ(InFolder(6)[0].StorePath, path);
    EXPECT_EQ(InFolder(6)[0].RecType, 0);
    ASSERT_EQ(InFolder(0).size(), 1u);
    // Four deliveries give three texts: the repeated 900 is silent, while 902 is announced
    // although it was not filed into the hall.
    EXPECT_EQ(statusTexts, (std::vector<QString>{QStringLiteral("收到新的传真"), QStringLiteral("收到新的留言"),
                                                 QStringLiteral("收到新的传真")}));
    EXPECT_TRUE(printed.empty());

    // The same fax twice in the hall, and one out of the hall with that id.
    const int twice = AddHallRecord(6, 900);
    const int inbox = AddHallRecord(4, 900);
    calls.clear();
    // Fax 5 matches no record and must not disturb the removal of 900.
    Deliver(170, HallDeleteBody({900, 5}));
    // Both hall records of 900 go, while 901 and the inbox record with the same fax id stay.
    ASSERT_EQ(InFolder(6).size(), 1u);
    EXPECT_EQ(InFolder(6)[0].FaxID, 901);
    EXPECT_EQ(Stored(inbox).FolderID, 4);
    // Two calls for each of the two removed records; the last one names the copy added second.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "tree 6");
    EXPECT_EQ(calls[3], "remove " + std::to_string(twice) + " 6");
    // The withdrawal takes the records and leaves the file on the disk.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(HallTest, BodiesCutShortChangeNothing)
{
    // The withdrawal below names this fax, so a cut body that was acted on in part would remove
    // it.
    AddHallRecord(6, 900);
    const Bytes fax = FaxBody(Bytes(16, 0x65), HallFax(903, "06"));
    const Bytes withdraw = HallDeleteBody({900, 901});
    for (uint8_t opcode : {167, 168, 169, 170}) {
        const Bytes& whole = opcode == 170 ? withdraw : fax;
        // Sixteen bytes end a fax body right after its hash. The withdrawal is shorter than that,
        // so the minimum falls back to one byte less than the whole.
        for (size_t size : {size_t(0), size_t(1), std::min<size_t>(16, whole.size() - 1), whole.size() - 1}) {
            SCOPED_TRACE(std::to_string(opcode) + " cut to " + std::to_string(size));
            Deliver(opcode, Bytes(whole.begin(), whole.begin() + long(size)));
            std::vector<Record_s> all;
            CDBFaxRec::GetFaxRecs(all);
            ASSERT_EQ(all.size(), 1u);
            // Without its last byte the withdrawal still holds the id 900 complete, yet the record
            // stays: a list is acted on only when all of it could be read.
            EXPECT_EQ(all[0].FaxID, 900);
        }
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(statusTexts.empty());
}
