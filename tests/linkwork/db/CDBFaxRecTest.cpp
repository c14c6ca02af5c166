// The fax record tables: every column round-trips, stored files come back as full paths, the
// look-ups, the structured search with its approver and seal filters, and the flow parsers.
#include "CClientDBManager.h"
#include "CDBCondition.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CServer.h"
#include "CommonPaths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Distinct values in every column, so that a column swapped with another shows.
Record_s FullRecord(const QString& text)
{
    // RecID is left at its default, since AddFaxRec writes the new key into it. Title holds the
    // text unchanged, so Titles() can tell the rows apart.
    Record_s r;
    r.RecType = 1;
    r.FolderID = 8;
    r.LastFolderID = 21;
    r.SubType = 4;
    r.TradeID = "trade " + text;
    r.SealExp = "seal " + text;
    r.FaxID = 777;
    r.Type = "01";
    r.OPType = "02";
    r.Title = text;
    r.FaxServerID = 3;
    r.UserID = 42;
    r.TargetNum = "010-1|" + text;
    r.CCNum = "cc " + text;
    r.CutNum = "cut";
    r.CopyNum = "copy " + text;
    r.SendNum = "021-55:12";
    r.PickupTime = "2026-01-02 03:04:05";
    r.HangupTime = "2026-01-02 03:05:05";
    r.SendOnTime = true;
    r.SendTime = "2026-01-03";
    r.RecTime = "2026-01-04";
    r.EndTime = "2026-01-05";
    r.PageNum = 12;
    // A bare file name: the table keeps no folder, and a read puts one in front. Tests therefore
    // replace StorePath in the expected record.
    r.StorePath = "fax1.tif";
    r.CheckExp = QString::fromUtf8("U1→U2&U3");
    r.BadgeExp = "U1B5";
    r.Status = "13";
    // 2.5 has an exact binary form, so the comparison for equality in ExpectSameRecord holds after
    // a round trip.
    r.Cost = 2.5;
    r.ResendTime = 3;
    r.SpaceTime = 60;
    r.Priority = "1";
    r.AutoPrint = true;
    r.AuditAlwaysEnable = false;
    r.CostTime = "95";
    r.CheckTime = "2026-01-06";
    r.SuccessNum = "ok " + text;
    r.FailedNum = "failed " + text;
    r.SendStatus = "status";
    r.SentTime = "2026-01-07";
    r.RecCh = 2;
    r.StepNum = 1;
    r.BadgeStepNum = 0;
    r.RecGenDate = "2026-01-01";
    r.Remark = "remark " + text;
    r.Data = "data " + text;
    r.SendCh = 5;
    r.OrderNum = "order " + text;
    r.DefaultCC = "dcc";
    r.MailFax = true;
    r.CardID = "card";
    return r;
}

// Compares field by field and goes on after a mismatch, so swapped columns show up as a pair of
// named failures. Columns added to Record_s need an entry here to be checked.
void ExpectSameRecord(const Record_s& a, const Record_s& b)
{
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
    SAME(RecID); SAME(RecType); SAME(FolderID); SAME(LastFolderID); SAME(SubType); SAME(TradeID); SAME(SealExp);
    SAME(FaxID); SAME(Type); SAME(OPType); SAME(Title); SAME(FaxServerID); SAME(UserID); SAME(TargetNum); SAME(CCNum);
    SAME(CutNum); SAME(CopyNum); SAME(SendNum); SAME(PickupTime); SAME(HangupTime); SAME(SendOnTime); SAME(SendTime);
    SAME(RecTime); SAME(EndTime); SAME(PageNum); SAME(StorePath); SAME(CheckExp); SAME(BadgeExp); SAME(Status);
    SAME(Cost); SAME(ResendTime); SAME(SpaceTime); SAME(Priority); SAME(AutoPrint); SAME(AuditAlwaysEnable);
    SAME(CostTime); SAME(CheckTime); SAME(SuccessNum); SAME(FailedNum); SAME(SendStatus); SAME(SentTime); SAME(RecCh);
    SAME(StepNum); SAME(BadgeStepNum); SAME(RecGenDate); SAME(Remark); SAME(Data); SAME(SendCh); SAME(OrderNum);
    SAME(DefaultCC); SAME(MailFax); SAME(CardID);
#undef SAME
}

class CDBFaxRecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int n = 0;
        // A new login name per test gives each its own database and file folders, so files created
        // by one test are not found by another in the same run.
        m_user.LoginID = QStringLiteral("faxuser%1").arg(++n);
        m_user.SUserID = 42;
        // The logged-on user is set before connecting because reads build the stored paths from
        // that user's folders. The tests work out the expected folders from the same m_user.
        CServer::SetUserInfo(m_user, false);
        ASSERT_TRUE(CClientDBManager::ConnectDB(m_user.LoginID));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    // Returns the new RecID. Both flow expressions are replaced, empty by default, so FullRecord's
    // own approvers and seals cannot satisfy a filter by accident.
    int Add(const QString& title, const QString& checkExp = QString(), const QString& badgeExp = QString())
    {
        Record_s r = FullRecord(title);
        r.CheckExp = checkExp;
        r.BadgeExp = badgeExp;
        return CDBFaxRec::AddFaxRec(r);
    }

    static std::vector<QString> Titles(const std::vector<Record_s>& recs)
    {
        std::vector<QString> titles;
        for (const Record_s& r : recs)
            titles.push_back(r.Title);
        return titles;
    }

    UserInfo_s m_user;
};

// Used for round trips and for searches. The entries cover quotes, single and already doubled,
// text that looks like an "=3D" escape, the LIKE characters '%', '_' and '\', a character needing
// a surrogate pair, and the empty string.
const char* const kTexts[] = {
    "plain",
    "中文标题：传真",
    "a=b==c=3D",
    "it's O''Brien's",
    "x' OR '1'='1",
    "50% off_now \\ back",
    "😀 outside the basic plane",
    "",
};

TEST_F(CDBFaxRecTest, EveryColumnRoundTripsInBothTables)
{
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        Record_s rec = FullRecord(QString::fromUtf8(text));
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
        Record_s back;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, rec.RecID));
        // Copied after the insert, so it carries the key that AddFaxRec wrote into rec. The file
        // does not exist and RecType is 1, so the path is expected in the Send folder.
        Record_s expected = rec;
        expected.StorePath = GetSendFilePath(m_user, true) + "fax1.tif";
        ExpectSameRecord(back, expected);

        // The order table has its own class but shares the record type, so the same record and the
        // same path rule must hold there. back is reused, so a column the read skipped would keep
        // the earlier value.
        Record_s order = FullRecord(QString::fromUtf8(text));
        ASSERT_GT(CDBFaxOrder::AddFaxRec(order), 0);
        ASSERT_TRUE(CDBFaxOrder::GetFaxRecByRecID(back, order.RecID));
        expected = order;
        expected.StorePath = GetSendFilePath(m_user, true) + "fax1.tif";
        ExpectSameRecord(back, expected);
    }
}

TEST_F(CDBFaxRecTest, LongTextsAreStoredWhole)
{
    // 29 characters of three UTF-8 bytes each are 261 characters once escaped.
    Record_s rec = FullRecord(QString(29, QChar(0x4E2D)));
    // Plain digits need no escaping, so this checks sheer length, whereas the title checks text
    // that grows when escaped.
    rec.TargetNum = QString(5000, QLatin1Char('9'));
    ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    Record_s back;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, rec.RecID));
    EXPECT_EQ(back.Title, rec.Title);
    EXPECT_EQ(back.TargetNum, rec.TargetNum);
}

TEST_F(CDBFaxRecTest, AddSetsTheNewKeyAndModifyAndDeleteUseIt)
{
    Record_s first = FullRecord("one");
    // The folder is cut off in the stored row only: reading it back gives "stored.tif" in the
    // user's Send folder, while the record passed in stays as it was.
    first.StorePath = "/some/where/else/stored.tif";
    const int id1 = CDBFaxRec::AddFaxRec(first);
    EXPECT_EQ(id1, first.RecID);
    EXPECT_EQ(first.StorePath, "/some/where/else/stored.tif"); // the caller's record keeps its path
    Record_s second = FullRecord("two");
    const int id2 = CDBFaxRec::AddFaxRec(second);
    EXPECT_GT(id2, id1);

    // ModiFaxRec finds its row by RecID, so the first record must still be "one" afterwards.
    second.Title = "changed";
    second.FolderID = 19;
    EXPECT_TRUE(CDBFaxRec::ModiFaxRec(second));
    Record_s back;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, id2));
    EXPECT_EQ(back.Title, "changed");
    EXPECT_EQ(back.FolderID, 19);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, id1));
    EXPECT_EQ(back.Title, "one");
    EXPECT_EQ(back.StorePath, GetSendFilePath(m_user, true) + "stored.tif");

    // Changing or deleting a key that does not exist counts as success, because the statement ran
    // without touching a row. Callers cannot learn from the result whether the record existed.
    Record_s missing = FullRecord("none");
    missing.RecID = 9999;
    EXPECT_TRUE(CDBFaxRec::ModiFaxRec(missing));
    EXPECT_TRUE(CDBFaxRec::DelFaxRec(9999));
    EXPECT_TRUE(CDBFaxRec::DelFaxRec(id1));
    // A failed lookup leaves the caller's record as it was, title included.
    Record_s untouched;
    untouched.Title = "kept";
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(untouched, id1));
    EXPECT_EQ(untouched.Title, "kept");
    std::vector<Record_s> all;
    EXPECT_TRUE(CDBFaxRec::GetFaxRecs(all));
    EXPECT_EQ(Titles(all), std::vector<QString>{"changed"});
}

TEST_F(CDBFaxRecTest, StoredFilesComeBackAsPathsOfTheLoggedOnUser)
{
    enum Folder { Receive, Send, Neither };
    struct Case
    {
        const char* type;
        int recType;
        Folder lies;     // where the file is
        Folder expected; // where the record names it
    };
    // A file gone from both folders is named where its record's kind keeps it: the Receive folder
    // for a received fax, the Send folder for the others.
    const Case cases[] = {
        {"01", 1, Receive, Receive}, {"01", 1, Neither, Send},    {"02", 1, Receive, Receive},
        {"03", 1, Neither, Send},    {"01", 0, Neither, Receive}, {"02", 0, Neither, Receive},
        {"01", 3, Neither, Send},    {"01", 0, Send, Send},       {"01", 0, Receive, Receive},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The trace shows the number before it is raised, so case 0 works with file1.tif. A name
        // per case keeps a file made for an earlier case from being found by a later one.
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("file%1.tif").arg(++n);
        // Type "01" has its own pair of folders and the other types use another pair, so the file
        // must be created in the pair that the read will search.
        const bool isFax = QLatin1String(c.type) == QLatin1String("01");
        if (c.lies != Neither) {
            // An empty file is enough, as the read looks for its presence and not its content. It
            // is closed when f goes out of scope, before the record is read.
            QFile f((c.lies == Receive ? GetReceiveFilePath(m_user, isFax) : GetSendFilePath(m_user, isFax)) + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        Record_s rec = FullRecord("path");
        rec.Type = c.type;
        rec.RecType = c.recType;
        rec.StorePath = "C:\\old\\folder/" + name; // folder parts of either kind are dropped
        CDBFaxRec::AddFaxRec(rec);
        Record_s back;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, rec.RecID));
        const QString folder = c.expected == Receive ? GetReceiveFilePath(m_user, isFax) : GetSendFilePath(m_user, isFax);
        EXPECT_EQ(back.StorePath, folder + name);
    }
    // An empty StorePath stays empty; a folder put in front of it would look like a path to a
    // file.
    Record_s none = FullRecord("no file");
    none.StorePath.clear();
    CDBFaxRec::AddFaxRec(none);
    Record_s back;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(back, none.RecID));
    EXPECT_TRUE(back.StorePath.isEmpty());
}

TEST_F(CDBFaxRecTest, ALargeFolderFindsEachFileWhereItLies)
{
    // Past the first rows the Receive and Send folders are listed once instead of asked row by
    // row; the paths must not change with it.
    const int count = 100;
    for (int i = 0; i < count; ++i) {
        // The name is not plain ASCII, so names taken from a folder listing must compare equal to
        // the names stored in the table.
        const QString name = QString::fromUtf8("件%1.tif").arg(i);
        if (i % 3 == 0) {
            QFile f(GetReceiveFilePath(m_user, true) + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (i % 7 == 0) {
            QFile f(GetSendFilePath(m_user, true) + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        Record_s rec = FullRecord(QString::number(i));
        rec.FolderID = 30;
        // Some received faxes whose files went, named in the Receive folder all the same; those
        // whose file lies in the Send folder are named there.
        rec.RecType = i % 5 == 0 ? 0 : 1;
        rec.StorePath = name;
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    std::vector<Record_s> recs;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecs(recs, 30));
    ASSERT_EQ(recs.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        // Repeats the rule from the layout above. 10 has no file and is a received fax, so
        // Receive; 35 is received too, but its file lies in Send; 21 divides by 3 first, so
        // Receive; 1 has no file and is not received, so Send.
        const bool receive = i % 3 == 0 || (i % 5 == 0 && i % 7 != 0);
        const QString folder = receive ? GetReceiveFilePath(m_user, true) : GetSendFilePath(m_user, true);
        EXPECT_EQ(recs[size_t(i)].StorePath, folder + QString::fromUtf8("件%1.tif").arg(i));
    }
}

TEST_F(CDBFaxRecTest, ListsOfAnEmptyTableAndByFolderQueueAndFaxId)
{
    std::vector<Record_s> recs(2);
    bool ok = false;
    // GetFaxRecs returns false for an empty list, so ok is needed to tell "no records" from "could
    // not read". GetFaxRecByCondition differs: it returns true when the search ran, even with no
    // rows.
    EXPECT_FALSE(CDBFaxRec::GetFaxRecs(recs, &ok));
    EXPECT_TRUE(ok);   // read whole: the table is empty
    EXPECT_TRUE(recs.empty());
    EXPECT_FALSE(CDBFaxRec::GetFaxRecUnSend(recs));
    recs.resize(1);
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, CDBCondition(), false, false));
    EXPECT_TRUE(recs.empty());

    Record_s a = FullRecord("a");
    a.FolderID = 4;
    a.RecType = 0;
    a.FaxID = 10;
    CDBFaxRec::AddFaxRec(a);
    Record_s b = FullRecord("b");
    b.FolderID = 8;
    b.RecType = 1;
    b.FaxID = 10;
    CDBFaxRec::AddFaxRec(b);

    EXPECT_TRUE(CDBFaxRec::GetFaxRecs(recs, 4));
    EXPECT_EQ(Titles(recs), std::vector<QString>{"a"});
    EXPECT_FALSE(CDBFaxRec::GetFaxRecs(recs, 5));
    EXPECT_TRUE(recs.empty());
    // Of the two rows, b (folder 8, RecType 1) is waiting to be sent and a (folder 4, RecType 0)
    // is not.
    EXPECT_TRUE(CDBFaxRec::GetFaxRecUnSend(recs));
    EXPECT_EQ(Titles(recs), std::vector<QString>{"b"});

    // The look-up by server id appends to what the vector holds.
    recs.assign(1, FullRecord("given"));
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByFaxID(recs, 10));
    EXPECT_EQ(Titles(recs), (std::vector<QString>{"given", "a", "b"}));
    // Without a match the result is false and the three records already held stay in place.
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByFaxID(recs, 11));
    EXPECT_EQ(recs.size(), 3u);

    Record_s found;
    // Both rows have fax id 10, so the folder decides: 8 gives b, and 9 gives nothing.
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByFaxFolderID(found, 8, 10));
    EXPECT_EQ(found.Title, "b");
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByFaxFolderID(found, 9, 10));
}

TEST_F(CDBFaxRecTest, ALargeListingAppendsEveryRowWhole)
{
    // Enough rows that the listing runs out of room and takes it for all rows at once; texts
    // switch between plain ones, escaped ones, empty ones and repeats of the row before, so that
    // a text taken over from the wrong row shows.
    const int count = 7000;
    const QString texts[] = {"plain", QString::fromUtf8("中文"), "a=b", "", "plain", "x'y"};
    // SQLite otherwise commits each insert separately, which would make 7000 of them slow.
    CClientDBManager::m_DB.BeginTrans();
    for (int i = 0; i < count; ++i) {
        Record_s rec = FullRecord(QString::number(i));
        rec.FaxID = 77;
        // Remark changes from row to row, SendNum every third row: rows 3, 4 and 5 share one
        // SendNum while their remarks differ. A column wrongly taken over from the row before thus
        // shows in one field or the other.
        rec.Remark = texts[i % 6];
        rec.SendNum = texts[(i / 3) % 6];
        CDBFaxRec::AddFaxRec(rec);
    }
    CClientDBManager::m_DB.CommitTrans();

    // The three records already there must survive the growth of the vector, so row i is found at
    // i + 3 and the size becomes 7003.
    std::vector<Record_s> recs(3, FullRecord("given"));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByFaxID(recs, 77));
    ASSERT_EQ(recs.size(), size_t(count + 3));
    EXPECT_EQ(recs[2].Title, "given");
    for (int i = 0; i < count; ++i) {
        const Record_s& r = recs[size_t(i + 3)];
        // ASSERT stops at the first wrong row; otherwise one slip could print thousands of
        // failures.
        ASSERT_EQ(r.Title, QString::number(i));
        ASSERT_EQ(r.Remark, texts[i % 6]) << i;
        ASSERT_EQ(r.SendNum, texts[(i / 3) % 6]) << i;
        ASSERT_EQ(r.FaxID, 77);
    }
}

TEST_F(CDBFaxRecTest, AListingReadOverTheRecordsOfAVectorGivesWhatAFreshOneGives)
{
    // A vector that holds records already is read over in place: whatever its records held
    // (other values, default ones, more records than rows), each must come out as a fresh read
    // gives it, and a second read over it must follow the rows that changed in between.
    for (int i = 0; i < 50; ++i) {
        // Every fifth title is its own and the rest are "same", while the file names repeat after
        // seven rows. The read thus meets both repeated and changing values in neighbouring rows.
        Record_s rec = FullRecord(i % 5 == 0 ? QString::fromUtf8("标题 %1").arg(i) : QStringLiteral("same"));
        rec.FolderID = 4;
        rec.StorePath = QStringLiteral("page%1.tif").arg(i % 7);
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    // 70 records for 50 rows, so the vector must also shrink. Every third one is reset to
    // defaults, so both filled and default fields get overwritten.
    std::vector<Record_s> reused(70, FullRecord("held before"));
    for (size_t i = 0; i < reused.size(); i += 3)
        reused[i] = Record_s();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<Record_s> fresh;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecs(fresh, 4));
        ASSERT_TRUE(CDBFaxRec::GetFaxRecs(reused, 4));
        ASSERT_EQ(reused.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i)
            ExpectSameRecord(reused[i], fresh[i]);
        // Row 7 gets new values and row 8 leaves the folder, so the second pass reads 49 rows and
        // the later ones move up by one. A field kept from the first pass would then differ from
        // the fresh read.
        Record_s changed = fresh[7];
        changed.Title = "changed";
        changed.Type = "02";
        changed.Cost = -1.25;
        changed.MailFax = !changed.MailFax;
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(changed));
        Record_s moved = fresh[8];
        moved.FolderID = 5;
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(moved));
    }
    EXPECT_EQ(reused[7].Title, "changed");
    // The type changed from "01" to "02", so the path must move to the Send folder of the other
    // types although the file name is the same.
    EXPECT_TRUE(reused[7].StorePath.startsWith(GetSendFilePath(m_user, false)));
}

TEST_F(CDBFaxRecTest, OrderNumbersAndTradeIdsAreFoundWholeIgnoringLatinCase)
{
    Record_s rec = FullRecord("x");
    rec.OrderNum = QString::fromUtf8("Ord=中'1");
    rec.TradeID = "Trade-A'1";
    // A fax id of 0 is a real answer for a trade that exists, and must stay distinct from
    // 0xFFFFFFFF, which means that no such trade was found.
    rec.FaxID = 0;
    CDBFaxRec::AddFaxRec(rec);
    Record_s other = FullRecord("y");
    other.OrderNum = "ord=2";
    other.TradeID = "trade-b";
    other.FaxID = 55;
    CDBFaxRec::AddFaxRec(other);
    Record_s order = FullRecord("z");
    order.OrderNum = "TEMP-1";
    CDBFaxOrder::AddFaxRec(order);

    Record_s found;
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByOrderNum(found, QString::fromUtf8("ORD=中'1")));
    EXPECT_EQ(found.RecID, rec.RecID);
    // "ord" is merely the start of both order numbers, so a whole match finds nothing. "TEMP-1" is
    // in the order table, which this class does not search.
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByOrderNum(found, "ord"));
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByOrderNum(found, "x' OR '1'='1"));
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByOrderNum(found, "TEMP-1"));
    EXPECT_TRUE(CDBFaxOrder::GetFaxRecByOrderNum(found, "temp-1"));
    EXPECT_EQ(found.Title, "z");

    // The trade id comes back in its stored spelling, although searches ignore case. An unknown
    // record gives an empty string.
    EXPECT_EQ(CDBFaxRec::RecIDToTrade(unsigned(rec.RecID)), "Trade-A'1");
    EXPECT_EQ(CDBFaxRec::RecIDToTrade(9999u), QString());
    EXPECT_EQ(CDBFaxRec::TradeIDToRec("TRADE-a'1"), unsigned(rec.RecID));
    EXPECT_EQ(CDBFaxRec::TradeIDToFaxID("trade-a'1"), 0u);
    EXPECT_EQ(CDBFaxRec::TradeIDToFaxID("trade-b"), 55u);
    EXPECT_EQ(CDBFaxRec::TradeIDToFaxID("trade"), 0xFFFFFFFFu);
    EXPECT_EQ(CDBFaxRec::TradeIDToRec("' OR '1'='1"), 0xFFFFFFFFu);
}

TEST_F(CDBFaxRecTest, ConditionsAreTypedAndBound)
{
    for (const char* text : kTexts)
        Add(QString::fromUtf8(text));
    Add("50X offYnow Z back");
    Add("Plain Text");

    struct Case
    {
        CDBCondition condition;
        std::vector<QString> titles;
    };
    const std::vector<Case> cases = {
        {CDBCondition().Add("Title", CDBCondition::Equal, "x' OR '1'='1"), {"x' OR '1'='1"}},
        {CDBCondition().Add("title", CDBCondition::Equal, "PLAIN"), {"plain"}},
        {CDBCondition().Add("Title", CDBCondition::Like, "*'*"), {"it's O''Brien's", "x' OR '1'='1"}},
        // '%', '_' and '\' typed by the user match only themselves.
        {CDBCondition().Add("Title", CDBCondition::Like, "50% off_now \\*"), {"50% off_now \\ back"}},
        {CDBCondition().Add("Title", CDBCondition::Like, "50?X*"), {}},
        {CDBCondition().Add("Title", CDBCondition::Like, "50?off?now*"), {}},
        {CDBCondition().Add("Title", CDBCondition::Like, "50??off?now*"), {"50% off_now \\ back", "50X offYnow Z back"}},
        {CDBCondition().Add("Title", CDBCondition::Like, QString::fromUtf8("*传真")), {QString::fromUtf8("中文标题：传真")}},
        {CDBCondition().Add("Title", CDBCondition::Like, "*=3D*"), {"a=b==c=3D"}},
        {CDBCondition().Add("Title", CDBCondition::Like, "plain*").Add("Title", CDBCondition::NotEqual, "plain"),
         {"Plain Text"}},
        {CDBCondition().Add("PageNum", CDBCondition::Greater, 11).Add("Title", CDBCondition::Like, "p*"),
         {"plain", "Plain Text"}},
        {CDBCondition().Add("Cost", CDBCondition::Less, 2.4), {}},
    };
    for (const Case& c : cases) {
        // Labels the case with the value of its first criterion, so each case needs at least one.
        SCOPED_TRACE(c.condition.Criteria().front().value.toString().toStdString());
        std::vector<Record_s> recs;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, c.condition, false, false));
        EXPECT_EQ(Titles(recs), c.titles);
    }

    // A column the table does not have is refused; nothing of it reaches a statement.
    std::vector<Record_s> recs(1);
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByCondition(
        recs, {}, {}, CDBCondition().Add("1=1 OR Title", CDBCondition::Equal, 1), false, false));
    EXPECT_TRUE(recs.empty());
    // LIKE is for text; on a numeric column the condition is refused as a whole, not skipped. An
    // empty condition, by contrast, returns all ten rows.
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, CDBCondition().Add("PageNum", CDBCondition::Like, 1),
                                                 false, false));
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, CDBCondition(), false, false));
    EXPECT_EQ(recs.size(), std::size(kTexts) + 2);
}

TEST_F(CDBFaxRecTest, ApproverAndSealFiltersMatchWholeIdsAndReturnARowOnce)
{
    // The ids are chosen to overlap as text: U12 contains "U1" and B50 contains "B5", so a plain
    // text search would return too much. "both" names seal 5 in two terms and must still be listed
    // once.
    Add("u12", QString::fromUtf8("U12→U3"), "U12B50");
    Add("u1", QString::fromUtf8("U3→(U1|U5)"), "U1B5");
    Add("u5b1", "U7", "U5B1");
    Add("both", "U1", QString::fromUtf8("U2B5→U1B5"));
    Add("none", "", "");

    struct Case
    {
        std::vector<unsigned int> approvers;
        std::vector<unsigned int> seals;
        bool byApprovers;
        bool bySeals;
        std::vector<QString> titles;
    };
    // The two filters are joined by OR: approver 12 brings u12 and seal 1 brings u5b1. With both
    // flags off the given ids are ignored and all rows return. Ids that match nothing give an
    // empty list and still true.
    const Case cases[] = {
        {{1}, {}, true, false, {"u1", "both"}},
        {{}, {5}, false, true, {"u1", "both"}},
        {{12}, {1}, true, true, {"u12", "u5b1"}},
        {{1}, {5}, true, true, {"u1", "both"}},
        {{1}, {5}, false, false, {"u12", "u1", "u5b1", "both", "none"}},
        {{99}, {99}, true, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<Record_s> recs;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, c.approvers, c.seals, CDBCondition(), c.byApprovers,
                                                    c.bySeals));
        EXPECT_EQ(Titles(recs), c.titles);
    }
    std::vector<Record_s> recs;
    // The condition narrows the approver filter rather than widening it: "*U1*" alone would also
    // fit "U12→U3", but approver 1 rules that row out.
    EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, {1}, {}, CDBCondition().Add("CheckExp", CDBCondition::Like, "*U1*"),
                                                true, false));
    EXPECT_EQ(Titles(recs), (std::vector<QString>{"u1", "both"}));
}

TEST(FlowParsers, CollectTheIdsOfEveryTerm)
{
    struct Case
    {
        const char* expression;
        std::vector<unsigned int> ids;
    };
    // Operators, brackets and spaces only separate the terms. Of "U12B3" just the 12 is taken,
    // since the number after B is not a user id.
    const Case cases[] = {
        {"U1→U2&U3", {1, 2, 3}},
        {"(U4|U5)→U6", {4, 5, 6}},
        {"U 7 → U 8", {7, 8}},
        {"", {}},
        {"U12B3", {12}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned int> ids{};
        ParseFlowIds(QString::fromUtf8(c.expression), ids);
        EXPECT_EQ(ids, c.ids) << c.expression;
    }
    // The parser appends, so a caller that reuses a vector must clear it first.
    std::vector<unsigned int> kept{9};
    ParseFlowIds("U1", kept);
    EXPECT_EQ(kept, (std::vector<unsigned int>{9, 1}));

    std::vector<std::pair<int, int>> pairs;
    // Each pair joins the number after U with the number after B. A term without a B part, as in
    // "U1→U2", gives no pair.
    ParseFlowUserIds(QString::fromUtf8("U1B5→U2B6&U3B7"), pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 5}, {2, 6}, {3, 7}}));
    pairs.clear();
    ParseFlowUserIds(QString::fromUtf8("U1→U2"), pairs);
    EXPECT_TRUE(pairs.empty());
}

TEST(FaxRecWithoutDatabase, WritesFailAndReadsFindNothing)
{
    CClientDBManager::Disconnect();
    Record_s rec = FullRecord("x");
    // The preset key shows that a failed insert leaves RecID alone instead of writing -1 into it.
    rec.RecID = 5;
    EXPECT_EQ(CDBFaxRec::AddFaxRec(rec), -1);
    EXPECT_EQ(rec.RecID, 5);
    EXPECT_FALSE(CDBFaxRec::ModiFaxRec(rec));
    EXPECT_FALSE(CDBFaxRec::DelFaxRec(5));
    EXPECT_FALSE(CDBFaxRec::GetFaxRecByRecID(rec, 5));
    std::vector<Record_s> recs;
    // Starts as true so that the test notices if the call fails to set it.
    bool ok = true;
    EXPECT_FALSE(CDBFaxRec::GetFaxRecs(recs, &ok));
    EXPECT_FALSE(ok);   // no database cannot tell whether there are faxes
    EXPECT_EQ(CDBFaxRec::TradeIDToRec("x"), 0xFFFFFFFFu);
}

TEST_F(CDBFaxRecTest, AnEngineErrorIsToldFromAnEmptyTable)
{
    Record_s a = FullRecord("a");
    CDBFaxRec::AddFaxRec(a);
    std::vector<Record_s> recs;
    bool ok = false;
    EXPECT_TRUE(CDBFaxRec::GetFaxRecs(recs, &ok));
    EXPECT_TRUE(ok);
    {
        // The table is dropped while the connection stays open, so the next read fails inside the
        // engine. The return value is false, as for an empty table, and ok alone reveals the
        // error; the row read before must be gone from the list.
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute("DROP TABLE TCFaxRecord;"));
    }
    EXPECT_FALSE(CDBFaxRec::GetFaxRecs(recs, &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(recs.empty());
}

} // namespace

namespace {

TEST_F(CDBFaxRecTest, OneColumnOfAFolderWithTheRecordIds)
{
    std::vector<int> ids;
    const QString titles[] = {QString::fromUtf8("合同=A"), QStringLiteral("plain"), QString()};
    for (const QString& title : titles) {
        Record_s rec = FullRecord(title);
        rec.FolderID = 31;
        // Computed before the new key is pushed, so the three rows get 3, 4 and 5 pages.
        rec.PageNum = 3 + int(ids.size());
        ids.push_back(CDBFaxRec::AddFaxRec(rec));
    }
    // A row in another folder, which must not appear in any result for folder 31.
    Record_s other = FullRecord("elsewhere");
    other.FolderID = 32;
    ASSERT_GT(CDBFaxRec::AddFaxRec(other), 0);

    using Rows = std::vector<std::pair<int, QString>>;
    struct Case {
        const char* column;
        bool found;
        Rows rows;
    };
    // Values come back as text whatever the type of the column, and the column name ignores case.
    // An unknown or empty name, or one carrying further SQL, returns false and clears what the
    // vector held.
    const Case cases[] = {
        {"Title", true, {{ids[0], QString::fromUtf8("合同=A")}, {ids[1], "plain"}, {ids[2], ""}}},
        {"pagenum", true, {{ids[0], "3"}, {ids[1], "4"}, {ids[2], "5"}}},
        {"SendTime", true, {{ids[0], "2026-01-03"}, {ids[1], "2026-01-03"}, {ids[2], "2026-01-03"}}},
        {"NoSuchColumn", false, {}},
        {"Title FROM TCFaxRecord; --", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Rows rows{{1, "left over"}};
        EXPECT_EQ(CDBFaxRec::GetFaxRecColumn(rows, 31, QString::fromLatin1(c.column)), c.found);
        EXPECT_EQ(rows, c.rows);
    }
    Rows rows{{1, "left over"}};
    // An empty folder also returns false, so the result does not distinguish it from a refused
    // column.
    EXPECT_FALSE(CDBFaxRec::GetFaxRecColumn(rows, 33, QStringLiteral("Title"))) << "an empty folder";
    EXPECT_TRUE(rows.empty());
}

} // namespace
