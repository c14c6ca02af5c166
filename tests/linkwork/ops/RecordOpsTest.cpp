#include "FaxTrafficFixture.h"

#include "CClientSocket.h"
#include "CDBCondition.h"
#include "CDBFaxOrder.h"
#include "CKeptStore.h"
#include "CKeptWrites.h"
#include "COPFaxFile.h"
#include "CommonPaths.h"
#include "CLinkwork.h"
#include "COPChgTitle.h"
#include "COPDelete.h"
#include "COPFaxCancel.h"
#include "COPFaxOrder.h"
#include "COPFaxRec.h"
#include "DatabaseReadRefusal.h"
#include "Packet.h"

#include <functional>

namespace {

class RecordOpsTest : public FaxTrafficFixture {
protected:
    explicit RecordOpsTest(bool fullDisk = false) : FaxTrafficFixture(fullDisk) {}

    int AddRecord(int folder, int faxId, const QString& status, int subType = 1)
    {
        Record_s record;
        record.RecType = 1;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.SubType = subType;
        record.Status = status;
        record.Type = QStringLiteral("01");
        return CDBFaxRec::AddFaxRec(record);
    }

    // The body of the only request received, once it arrived; timed: a request without an answer
    // of its own is followed by a time request, whose answer comes after everything it brings.
    Bytes OnlyBody(uint8_t opcode, bool timed = false)
    {
        const size_t count = timed ? 2 : 1;
        PumpUntil([&] { return server.FrameCount() >= count; });
        PumpFor(30);
        const auto frames = server.Frames();
        EXPECT_EQ(frames.size(), count);
        if (frames.size() != count)
            return {};
        EXPECT_EQ(frames[0].opcode, opcode);
        if (timed)
            EXPECT_EQ(frames[1].opcode, 165);
        return frames[0].body;
    }
};

class RecordOpsFullDiskTest : public RecordOpsTest {
protected:
    RecordOpsFullDiskTest() : RecordOpsTest(true) {}
};

} // namespace

TEST_F(RecordOpsTest, ACancelMovesTheFaxBeingSentBeforeOneWaiting)
{
    const int waiting = AddRecord(8, 77, QStringLiteral("00"));
    const int sending = AddRecord(9, 77, QStringLiteral("01"));
    Deliver(156, Bytes{77, 0, 0, 0});
    const Record_s cancelled = Stored(sending);
    EXPECT_EQ(cancelled.FolderID, 20);
    EXPECT_EQ(cancelled.Status, "04");
    EXPECT_EQ(cancelled.SubType, 1);   // the read flag is kept
    const std::string id = std::to_string(sending);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove " + id + " 9", "tree 9", "tree 20", "insert " + id + " 20 04"}));
    EXPECT_EQ(Stored(waiting).FolderID, 8);

    Deliver(156, Bytes{77, 0, 0, 0});   // now the waiting one
    EXPECT_EQ(Stored(waiting).FolderID, 20);
    calls.clear();
    Deliver(156, Bytes{77, 0, 0, 0});   // none left in 8 or 9: nothing happens
    EXPECT_TRUE(calls.empty());
}

// A fax record that cannot be read may well be there: the server's cancel or state of it is told
// (as the fax's state, 40581), never dropped unseen, and nothing is written.
TEST_F(RecordOpsTest, ACancelOrStateOfAFaxThatCannotBeReadIsTold)
{
    const int sending = AddRecord(9, 77, QStringLiteral("01"));
    Bytes state;
    TestFaxServer::PutUInt32(state, uint32_t(sending));
    TestFaxServer::PutString(state, "00");
    TestFaxServer::PutString(state, "10:00");
    struct Case {
        uint8_t opcode;
        Bytes body;
    };
    const Case cases[] = {{156, Bytes{77, 0, 0, 0}}, {145, state}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opcode));
        notStored.clear();
        calls.clear();
        {
            DatabaseReadRefusal refusal("TCFaxRecord", "Title");
            ASSERT_TRUE(refusal.Armed());
            Deliver(c.opcode, c.body);
        }
        EXPECT_EQ(notStored, (std::vector<unsigned int>{40581}));
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(Stored(sending).FolderID, 9);
        EXPECT_EQ(Stored(sending).Status, QStringLiteral("01"));
        EXPECT_TRUE(CKeptStore::Changes().empty());
    }
}

// A row with a kept change is read again for every answer. When that second read fails the row is
// missing from the answer, so the answer is not whole: the reader must hear it, and the clean-up of
// files no record names must not take that row's file.
TEST_F(RecordOpsTest, AKeptRowThatCannotBeReadAgainMakesTheReadFail)
{
    const int sending = AddRecord(9, 77, QStringLiteral("01"));
    Record_s named;
    ASSERT_TRUE(CDBFaxRec::GetStoredFaxRec(named, sending));
    named.StorePath = QStringLiteral("kept.tif");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(named));
    const QString file = GetReceiveFilePath(User(), true) + QStringLiteral("kept.tif");
    WriteBytes(file, Content(64));
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title");
        ASSERT_TRUE(refusal.Armed());
        ASSERT_EQ(CKeptWrites::ChangeFaxRec(sending, FaxRecChange().Set(&Record_s::Status, QStringLiteral("04"))),
                  CDBFaxRec::CHANGE_KEPT);
    }
    struct Case {
        const char* read;
        std::function<bool(bool*)> run;
    };
    const Case cases[] = {
        {"every row", [](bool* ok) { std::vector<Record_s> rows; return CDBFaxRec::GetFaxRecs(rows, ok); }},
        {"by fax id", [](bool* ok) { std::vector<Record_s> rows; return CDBFaxRec::GetFaxRecByFaxID(rows, 77, ok); }},
        {"by fax and folder", [](bool* ok) { Record_s row; return CDBFaxRec::GetFaxRecByFaxFolderID(row, 9, 77, ok); }},
        {"a search", [](bool* ok) {
             std::vector<Record_s> rows;
             *ok = CDBFaxRec::GetFaxRecByCondition(rows, {}, {}, CDBCondition(), false, false);
             return !rows.empty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // The first statement (the query itself) is read whole; the row's second read fails.
        DatabaseReadRefusal refusal("TCFaxRecord", "Title", 1);
        ASSERT_TRUE(refusal.Armed());
        bool ok = true;
        EXPECT_FALSE(c.run(&ok));
        EXPECT_FALSE(ok);
    }
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title", 1);
        ASSERT_TRUE(refusal.Armed());
        COPFaxFile::RemoveLeftPartFiles();
    }
    EXPECT_TRUE(QFile::exists(file));
    // Read whole, the row is there with its kept change.
    Record_s shown;
    bool ok = false;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(shown, 9, 77, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(shown.Status, QStringLiteral("04"));
}

// What a kept change made is what every read chooses by: a search by state finds the cancelled
// fax by its kept state and not by the stored one, and a look-up whose first stored match has its
// deletion kept gives the next record that matches, as the folders show them.
TEST_F(RecordOpsTest, SearchesAndLookUpsChooseByWhatTheKeptChangesMade)
{
    const auto add = [this](int faxId, const char* orderNum, const char* tradeId) {
        const int recId = AddRecord(9, faxId, QStringLiteral("01"));
        Record_s row;
        EXPECT_TRUE(CDBFaxRec::GetStoredFaxRec(row, recId));
        row.OrderNum = QString::fromLatin1(orderNum);
        row.TradeID = QString::fromLatin1(tradeId);
        EXPECT_TRUE(CDBFaxRec::ModiFaxRec(row));
        return recId;
    };
    const int cancelled = add(77, "ord-a", "trade-a");
    const int deleted = add(78, "ord-dup", "trade-dup");
    const int kept = add(79, "ord-dup", "trade-dup");
    {
        DatabaseReadRefusal refusal("TCFaxRecord", "Title");
        ASSERT_TRUE(refusal.Armed());
        ASSERT_EQ(CKeptWrites::ChangeFaxRec(cancelled, FaxRecChange()
                                                           .Set(&Record_s::FolderID, 20)
                                                           .Set(&Record_s::Status, QStringLiteral("04"))),
                  CDBFaxRec::CHANGE_KEPT);
        ASSERT_EQ(CKeptWrites::DeleteFaxRec(deleted), CDBFaxRec::CHANGE_KEPT);
    }

    const auto ids = [](const std::vector<Record_s>& rows) {
        std::vector<int> found;
        for (const Record_s& row : rows)
            found.push_back(row.RecID);
        return found;
    };
    struct Search {
        const char* what;
        CDBCondition condition;
        std::vector<int> found;
    };
    const Search searches[] = {
        {"state 04", CDBCondition().Add("Status", CDBCondition::Equal, "04"), {cancelled}},
        {"state 01", CDBCondition().Add("Status", CDBCondition::Equal, "01"), {kept}},
        {"folder from 20 on", CDBCondition().Add("FolderID", CDBCondition::GreaterOrEqual, 20), {cancelled}},
        {"folder 9", CDBCondition().Add("FolderID", CDBCondition::Equal, 9), {kept}},
        // A number given as text compares with the number column as the stored rows do.
        {"folder 20 as text", CDBCondition().Add("FolderID", CDBCondition::Equal, "20"), {cancelled}},
        {"order number", CDBCondition().Add("OrderNum", CDBCondition::Like, "ORD-*"), {cancelled, kept}},
        {"everything", CDBCondition(), {cancelled, kept}},
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.what);
        std::vector<Record_s> rows;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByCondition(rows, {}, {}, search.condition, false, false));
        EXPECT_EQ(ids(rows), search.found);
    }

    Record_s found;
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByOrderNum(found, QStringLiteral("ORD-DUP")));
    EXPECT_EQ(found.RecID, kept);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByOrderNum(found, QStringLiteral("ord-a")));
    EXPECT_EQ(found.Status, QStringLiteral("04"));
    EXPECT_EQ(CDBFaxRec::TradeIDToRec(QStringLiteral("TRADE-DUP")), unsigned(kept));
    EXPECT_EQ(CDBFaxRec::TradeIDToFaxID(QStringLiteral("trade-dup")), 79u);
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByFaxFolderID(found, 9, 77));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(found, 20, 77));
    EXPECT_EQ(found.RecID, cancelled);
    QStringList orderNums;
    ASSERT_TRUE(CDBFaxRec::GetOrderNums(orderNums));
    EXPECT_EQ(orderNums, (QStringList{QStringLiteral("ord-a"), QStringLiteral("ord-dup")}));
    std::vector<std::pair<int, QString>> states;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecColumn(states, 20, QStringLiteral("Status")));
    EXPECT_EQ(states, (std::vector<std::pair<int, QString>>{{cancelled, QStringLiteral("04")}}));
}

TEST_F(RecordOpsTest, RequestsAboutOneFax)
{
    COPFaxCancel::SendUserCancel(300);
    EXPECT_EQ(OnlyBody(156, true), (Bytes{0x2C, 0x01, 0, 0}));

    server.ClearReceived();
    COPChgTitle::SendChgReq(300, QString());
    EXPECT_EQ(OnlyBody(171, true), (Bytes{0x2C, 0x01, 0, 0, 0, 0}));

    server.ClearReceived();
    COPFaxOrder::SendReceiveReq({QStringLiteral("A1"), QStringLiteral("B2")});
    EXPECT_EQ(OnlyBody(187, true), (Bytes{5, 0, 0, 0, 2, 0, 0, 0, 2, 0, 'A', '1', 2, 0, 'B', '2'}));
    server.ClearReceived();
    COPFaxOrder::SendReceiveReq({});
    EXPECT_EQ(OnlyBody(187, true), (Bytes{5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(RecordOpsTest, ADeleteIsSentOnlyInTheStatesThatAllowIt)
{
    Record_s record;
    record.RecID = 12;
    UserInfo_s user;
    user.SUserID = 9;
    for (const char* state : {"00", "01", "04", "08"}) {
        record.Status = QString::fromLatin1(state);
        COPDelete::SendDelete(record, user);
    }
    record.Status = QStringLiteral("13");
    COPDelete::SendDelete(record, user);
    const Bytes body = OnlyBody(163, true);
    TestWireReader reader(body);
    EXPECT_EQ(reader.U32(), 9u);
    const TestTagRecord sent = reader.Record();
    EXPECT_TRUE(reader.Ok() && reader.AtEnd());
    EXPECT_EQ(sent.Tags().size(), 44u);
    EXPECT_EQ(sent.Find(3)->value, 12u);
    EXPECT_EQ(sent.Find(24)->text, "13");
}

TEST_F(RecordOpsTest, AnOrderedFaxGoesToTheOrderTableWithItsFile)
{
    const QString path = RegisterPartFile(6, QByteArray("order"));
    Bytes body(16, 6);
    TestTagRecord().Int(3, 40).Text(4, "01").Text(43, "ORD-9").Text(24, "13").AppendTo(body);
    Deliver(187, body);
    Record_s ordered;
    ASSERT_TRUE(CDBFaxOrder::GetFaxRecByOrderNum(ordered, QStringLiteral("ord-9")));
    EXPECT_EQ(ordered.StorePath, path);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
}

// The same order asked for twice comes twice: it is held once, with the file that came first, and
// the second file goes. A copy that brings the pages the held one lacks takes its row.
TEST_F(RecordOpsTest, AnOrderHandedOverTwiceIsHeldOnce)
{
    const auto deliver = [this](uint8_t hash) {
        Bytes body(16, hash);
        TestTagRecord().Int(2, 42).Int(3, 40).Text(4, "01").Text(43, "ORD-7").Text(24, "13").AppendTo(body);
        Deliver(187, body);
    };
    const auto orders = [] {
        std::vector<Record_s> held;
        CDBFaxOrder::GetFaxRecByFaxID(held, 42);
        return held;
    };
    const QString first = RegisterPartFile(7, QByteArray("order"));
    deliver(7);
    const QString second = RegisterPartFile(8, QByteArray("order again"));
    deliver(8);
    std::vector<Record_s> held = orders();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].StorePath, first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(notKept.empty());

    // Held without its pages (the disk refused them), the next copy brings them.
    held[0].SubType = SUBTYPE_PAGES_NOT_STORED;
    ASSERT_TRUE(CDBFaxOrder::ModiFaxRec(held[0]));
    const QString third = RegisterPartFile(9, QByteArray("order whole"));
    deliver(9);
    const std::vector<Record_s> whole = orders();
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].RecID, held[0].RecID);
    EXPECT_EQ(whole[0].StorePath, third);
    EXPECT_EQ(whole[0].SubType & SUBTYPE_PAGES_NOT_STORED, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RecordOpsTest, TheLocalRecordsAnswer)
{
    Packet request(140, 0, 0xF3, false);
    COPFaxRec::GetFaxRecInfByID(&CLinkwork::Connection(), &request);
    EXPECT_EQ(OnlyBody(140), (Bytes{0, 0, 0, 0, 0}));

    AddRecord(4, 1, QStringLiteral("06"));
    server.ClearReceived();
    COPFaxRec::GetFaxRecInfByID(&CLinkwork::Connection(), &request);
    const Bytes body = OnlyBody(140);
    TestWireReader reader(body);
    EXPECT_EQ(reader.U8(), 0u);
    EXPECT_EQ(reader.U32(), 1u);
    EXPECT_EQ(reader.Record().Find(24)->text, "06");
    EXPECT_TRUE(reader.Ok() && reader.AtEnd());

    // A table the engine cannot read is a failure, not an empty table.
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute("DROP TABLE TCFaxRecord;"));
    }
    server.ClearReceived();
    COPFaxRec::GetFaxRecInfByID(&CLinkwork::Connection(), &request);
    EXPECT_EQ(OnlyBody(140), (Bytes{1}));

    CClientDBManager::Disconnect();
    server.ClearReceived();
    COPFaxRec::GetFaxRecInfByID(&CLinkwork::Connection(), &request);
    EXPECT_EQ(OnlyBody(140), (Bytes{1}));
}

// The server cancelled a fax while the disk is full: the move is kept, every read (the list, the
// folder counts) finds the fax where the cancel put it at once, and the user hears it once, for
// want of space. With room again the move is stored and the list has nothing more to follow.
TEST_F(RecordOpsFullDiskTest, ACancelTheDiskRefusesIsShownAtOnceAndStoredOnceThereIsRoom)
{
    const int sending = AddRecord(9, 77, QStringLiteral("01"));
    ASSERT_TRUE(disk->Fill());
    Deliver(156, Bytes{77, 0, 0, 0});
    EXPECT_EQ(Stored(sending).FolderID, 9);
    EXPECT_EQ(Stored(sending).Status, "01");
    EXPECT_EQ(Shown(sending).FolderID, 20);
    EXPECT_EQ(Shown(sending).Status, "04");
    std::vector<Record_s> inFolder;
    EXPECT_FALSE(CDBFaxRec::GetFaxRecs(inFolder, 9));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(inFolder, 20));
    EXPECT_EQ(inFolder[0].RecID, sending);
    std::vector<std::pair<int, QString>> flags;
    EXPECT_FALSE(CDBFaxRec::GetFaxRecColumn(flags, 9, QStringLiteral("SubType")));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecColumn(flags, 20, QStringLiteral("status")));
    EXPECT_EQ(flags, (std::vector<std::pair<int, QString>>{{sending, QStringLiteral("04")}}));
    const std::string id = std::to_string(sending);
    const std::vector<std::string> moved = {"remove " + id + " 9", "tree 9", "tree 20", "insert " + id + " 20 04"};
    EXPECT_EQ(calls, moved);
    EXPECT_EQ(changesKept, 1);
    EXPECT_TRUE(CClientDBManager::LastErrorIsNoSpace());
    // The same answer again while still full finds the fax cancelled already: nothing more.
    Deliver(156, Bytes{77, 0, 0, 0});
    EXPECT_EQ(calls, moved);
    EXPECT_EQ(changesKept, 1);

    disk->Free();
    ASSERT_TRUE(PumpUntil([&] { return CKeptWrites::IsEmpty(); }));
    const Record_s cancelled = Stored(sending);
    EXPECT_EQ(cancelled.FolderID, 20);
    EXPECT_EQ(cancelled.Status, "04");
    EXPECT_EQ(calls, moved);
    EXPECT_EQ(changesKept, 1);
}

// The server gave a waiting fax its id and began sending it while the disk was full, then
// cancelled it: the cancel finds the fax where the server's answers put it (kept, not yet stored)
// and its move is kept in turn; with room again the fax ends cancelled, with its id.
TEST_F(RecordOpsFullDiskTest, ACancelFindsTheFaxWhereTheKeptAnswersPutIt)
{
    // Handed to the server, its word not come yet: the row its answers are for.
    const int waiting = AddRecord(8, 0, QStringLiteral("00"), SUBTYPE_HANDED);
    ASSERT_TRUE(disk->Fill());
    Bytes ids;
    TestFaxServer::PutUInt32(ids, uint32_t(waiting));
    TestFaxServer::PutUInt32(ids, 77);
    Deliver(144, ids);
    Bytes sending;
    TestFaxServer::PutUInt32(sending, uint32_t(waiting));
    TestFaxServer::PutString(sending, "01");
    TestFaxServer::PutString(sending, "10:00");
    Deliver(145, sending);
    EXPECT_EQ(Stored(waiting).FaxID, 0);
    EXPECT_EQ(Stored(waiting).FolderID, 8);
    Deliver(156, Bytes{77, 0, 0, 0});
    Record_s kept;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(kept, waiting));
    EXPECT_EQ(kept.FolderID, 20);
    EXPECT_EQ(Stored(waiting).FolderID, 8);

    disk->Free();
    ASSERT_TRUE(PumpUntil([&] { return CKeptWrites::IsEmpty(); }));
    const Record_s cancelled = Stored(waiting);
    EXPECT_EQ(cancelled.FaxID, 77);
    EXPECT_EQ(cancelled.FolderID, 20);
    EXPECT_EQ(cancelled.Status, "04");
    EXPECT_EQ(changesKept, 1);
}

// An ordered fax whose record the database refuses: the main window is told it was not kept, and
// its file goes, as no record names it.
TEST_F(RecordOpsFullDiskTest, AnOrderedFaxTheDatabaseRefusesIsToldAndLeavesNoFile)
{
    const QString path = RegisterPartFile(6, QByteArray("order"));
    ASSERT_TRUE(disk->Fill());
    Bytes body(16, 6);
    TestTagRecord().Int(2, 41).Int(3, 40).Text(4, "01").Text(43, "ORD-9").Text(24, "13").AppendTo(body);
    Deliver(187, body);
    disk->Free();
    Record_s ordered;
    EXPECT_FALSE(CDBFaxOrder::GetFaxRecByOrderNum(ordered, QStringLiteral("ord-9")));
    EXPECT_EQ(notKept, (std::vector<std::string>{"41   not stored"}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_TRUE(calls.empty());
}

// A cancel kept on a full disk; room comes back and, before the kept move is written, the user
// renames the fax (the server is told the new title). The new title stays: the kept cancel is the
// folder and the state, never the whole row over the user's change.
// On a full disk, a change the row has already (a read mark on a read fax, the folder it is in, a
// subject it has, also one a kept change gave it) writes nothing, so nothing is refused; a change
// that changes something is refused, the row as it was.
TEST_F(RecordOpsFullDiskTest, AChangeTheRowHasAlreadyIsNotRefused)
{
    const int read = AddRecord(9, 79, QStringLiteral("01"));   // read flag 1, in folder 9
    const int kept = AddRecord(9, 80, QStringLiteral("01"));
    ASSERT_TRUE(disk->Fill());
    Deliver(156, Bytes{80, 0, 0, 0});   // cancelled: kept in folder 20, "04"
    struct Case {
        const char* what;
        int recId;
        FaxRecChange change;
        CDBFaxRec::FieldsResult result;
    };
    const Case cases[] = {
        {"read mark on a read fax", read, FaxRecChange().SetSubTypeBits(1), CDBFaxRec::FIELDS_STORED},
        {"the folder it is in", read, FaxRecChange().Set(&Record_s::FolderID, 9), CDBFaxRec::FIELDS_STORED},
        {"the folder a kept change gave it", kept, FaxRecChange().Set(&Record_s::FolderID, 20), CDBFaxRec::FIELDS_STORED},
        {"an unread mark", read, FaxRecChange().ClearSubTypeBits(1), CDBFaxRec::FIELDS_REFUSED},
        {"another folder", kept, FaxRecChange().Set(&Record_s::FolderID, 23), CDBFaxRec::FIELDS_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record_s now;
        EXPECT_EQ(CDBFaxRec::ChangeFields(c.recId, c.change, now), c.result);
    }
    EXPECT_EQ(Stored(read).SubType & 1, 1);
    EXPECT_EQ(Stored(read).FolderID, 9);
    Record_s shown;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(shown, kept));
    EXPECT_EQ(shown.FolderID, 20) << "the kept cancel still read";
    EXPECT_FALSE(CKeptWrites::IsEmpty()) << "and still kept";
}

TEST_F(RecordOpsFullDiskTest, ARenameAfterAKeptCancelKeepsTheNewTitle)
{
    const int sending = AddRecord(9, 77, QStringLiteral("01"));
    ASSERT_TRUE(disk->Fill());
    Deliver(156, Bytes{77, 0, 0, 0});
    disk->Free();
    // As the list's rename does, held before the retry: the subject alone, over the row.
    Record_s renamed;
    ASSERT_EQ(CDBFaxRec::ChangeFields(sending, FaxRecChange().Set(&Record_s::Title, QStringLiteral("new title")), renamed),
              CDBFaxRec::FIELDS_STORED);
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    PumpFor(2 * CKeptWrites::RETRY_MS);
    const Record_s stored = Stored(sending);
    EXPECT_EQ(stored.Title, "new title");
    EXPECT_EQ(stored.FolderID, 20);
    EXPECT_EQ(stored.Status, "04");

    // The same when the user's copy was read before the cancel came (a dialog left open): the
    // subject the user typed is written over the row with the cancel in it.
    const int other = AddRecord(9, 78, QStringLiteral("01"));
    Record_s open;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(open, other));
    ASSERT_TRUE(disk->Fill());
    Deliver(156, Bytes{78, 0, 0, 0});
    disk->Free();
    ASSERT_EQ(CDBFaxRec::ChangeFields(other, FaxRecChange().Set(&Record_s::Title, QStringLiteral("typed meanwhile")), open),
              CDBFaxRec::FIELDS_STORED);
    ASSERT_TRUE(PumpUntil([] { return CKeptWrites::IsEmpty(); }));
    EXPECT_EQ(Stored(other).Title, "typed meanwhile");
    EXPECT_EQ(Stored(other).FolderID, 20);
    EXPECT_EQ(Stored(other).Status, "04");
}
