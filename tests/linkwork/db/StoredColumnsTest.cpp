// Every table class writes each field into its own column. A round trip cannot show a field
// stored in another field's column when the reader swaps the same two columns back, so each
// table here is written with a record whose every field holds a distinct value, and the stored
// row is then read by column name with plain SQL and compared with a hand-written table of
// (column, value). The insert and the update are both checked: the update writes new values.
#include "CDBAdv.h"
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "CDBBlack.h"
#include "CDBChStatus.h"
#include "CDBChannelCfg.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxOrder.h"
#include "CDBFaxPageCfg.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDBFooter.h"
#include "CDBGlobalCfg.h"
#include "CDBGroup.h"
#include "CDBInternalCode.h"
#include "CDBInternationalCode.h"
#include "CDBOrg.h"
#include "CDBProp.h"
#include "CDBUser.h"
#include "CDBUsrCfg.h"
#include "TableTestBase.h"

#include <string>
#include <vector>

namespace {

// The values of generation g (1: the insert, 2: the update) for the column numbered n.
int I(int g, int n) { return g * 100 + n; }
// Flips with the generation and between neighbouring numbers: flag 35 is 0 and then 1, flag 36 is
// 1 and then 0. An update that leaves a flag alone is therefore seen.
bool F(int g, int n) { return (g + n) % 2 != 0; }
// Gives "a6" for the insert and "m6" for the update. The leading letter keeps SQLite from
// converting the value to a number, whatever the affinity of the column.
QString T(int g, int n) { return QStringLiteral("%1%2").arg(g == 1 ? QLatin1Char('a') : QLatin1Char('m')).arg(n); }
// 1.25 and 2.25 are exact in binary, so they survive a float field and print without rounding. The
// column number plays no part, so a table can have just one Real column if its values are to stay
// distinct.
double R(int g) { return g + 0.25; }
// Key columns keep the value of the insert.
int K(int n) { return 1000 + n; }
// Text counterpart of K: KT(4) is "k4" in both generations, so the update still finds its row.
QString KT(int n) { return QStringLiteral("k%1").arg(n); }

// Names the formula behind a stored value. A column row and the code that fills the record have to
// use the same formula and the same number, or the comparison fails although the table class is
// right.
enum Kind
{
    Int,      // I(g, n), in decimal
    Flag,     // F(g, n), as 0 or 1
    Text,     // T(g, n)
    Real,     // R(g)
    Key,      // K(n)
    KeyText,  // KT(n)
    Auto,     // chosen by the engine: only present
    Literal,  // the given stored text
};

// One expected column. The number n is the link to the filling code: {"FaxID", Int, 9} expects
// I(g, 9), which is 109 after the insert and 209 after the update.
struct Col
{
    const char* name;
    Kind kind;
    int n;
    // Set for Literal rows alone; the default lets the other rows stop after three values.
    const char* literal = nullptr;
};

// Builds the expected value as text, since ExpectStored reads the stored fields as text whatever
// their type. That way one comparison serves numbers, flags and strings.
QString Expected(const Col& c, int g)
{
    switch (c.kind) {
    case Int: return QString::number(I(g, c.n));
    case Flag: return F(g, c.n) ? QStringLiteral("1") : QStringLiteral("0");
    case Text: return T(g, c.n);
    // QString::number keeps six significant digits by default, enough for "1.25" and "2.25" but
    // not for an arbitrary double.
    case Real: return QString::number(R(g));
    case Key: return QString::number(K(c.n));
    case KeyText: return KT(c.n);
    case Literal: return QString::fromLatin1(c.literal);
    // Auto has no predictable value; ExpectStored skips such a column before it gets here.
    case Auto: break;
    }
    return QString();
}

class StoredColumnsTest : public TableTestBase
{
protected:
    // The first row of the query has exactly the listed columns, each holding its value.
    static void ExpectStored(const std::string& sql, const std::vector<Col>& columns, int g)
    {
        // The same column list is checked twice per table, so a failure message needs the query
        // and the generation to be of use.
        SCOPED_TRACE(sql + (g == 1 ? " after the insert" : " after the update"));
        // Declared before the query, so the query is closed first and the shared connection is not
        // released while it is still in use.
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        CppSQLite3Query query;
        query.Open(sql.c_str());
        // A fatal assertion leaves only this function. The calling test goes on and may still run
        // its update after a failed check of the insert.
        ASSERT_FALSE(query.IsEOF());
        // Comparing the count catches a column of the table that is missing from the list.
        // Together with the lookup by name below, a new column cannot go unchecked.
        EXPECT_EQ(query.GetFieldCount(), int(columns.size()));
        for (const Col& c : columns) {
            // The lookup goes by name, so the order of the columns in the file does not matter; a
            // name the table lacks gives a negative index.
            const int field = query.FindField(c.name);
            ASSERT_GE(field, 0) << c.name;
            if (c.kind == Auto)
                continue;
            EXPECT_EQ(query.GetFieldText(field), Expected(c, g)) << c.name;
        }
    }

    // A table whose key the record gives: the row of the insert, then of the update.
    template <class R, class Fill, class Add, class Modify>
    static void ExpectWrites(const std::string& sql, const std::vector<Col>& columns, Fill fill, Add add,
                             Modify modify)
    {
        // One record serves both writes. The second fill replaces the values but repeats the keys
        // made by K and KT, which is how modify finds the row that add wrote. Fields that fill
        // does not mention keep their defaults in both writes.
        R rec;
        fill(rec, 1);
        ASSERT_TRUE(add(rec)) << sql;
        ExpectStored(sql, columns, 1);
        fill(rec, 2);
        ASSERT_TRUE(modify(rec)) << sql;
        ExpectStored(sql, columns, 2);
    }
};

// Fills each fax field from the number its column has in kFaxRecordColumns. RecID, number 1, is
// left out on purpose: the engine chooses it, and the second call must not disturb the key the
// test has stored in the record.
void Fill(Record_s& r, int g)
{
    r.RecType = I(g, 2); r.FolderID = I(g, 3); r.LastFolderID = I(g, 4); r.SubType = I(g, 5);
    r.TradeID = T(g, 6); r.SealExp = T(g, 7); r.SentTime = T(g, 8); r.FaxID = I(g, 9); r.Type = T(g, 10);
    r.OPType = T(g, 11); r.Title = T(g, 12); r.FaxServerID = I(g, 13); r.UserID = I(g, 14);
    r.TargetNum = T(g, 15); r.CCNum = T(g, 16); r.CutNum = T(g, 17); r.CopyNum = T(g, 18); r.SendNum = T(g, 19);
    r.PickupTime = T(g, 20); r.HangupTime = T(g, 21); r.SendOnTime = F(g, 22); r.SendTime = T(g, 23);
    r.RecTime = T(g, 24); r.EndTime = T(g, 25); r.PageNum = I(g, 26);
    // "/elsewhere/a27" goes in and "a27" is expected in the column, so the ordinary Text rule
    // still fits.
    r.StorePath = QStringLiteral("/elsewhere/") + T(g, 27); // only the file name is stored
    r.CheckExp = T(g, 28); r.BadgeExp = T(g, 29); r.Status = T(g, 30); r.Cost = R(g); r.ResendTime = I(g, 32);
    r.SpaceTime = I(g, 33); r.Priority = T(g, 34); r.AutoPrint = F(g, 35); r.AuditAlwaysEnable = F(g, 36);
    r.CostTime = T(g, 37); r.CheckTime = T(g, 38); r.SuccessNum = T(g, 39); r.FailedNum = T(g, 40);
    r.SendStatus = T(g, 41); r.RecCh = I(g, 42); r.StepNum = I(g, 43); r.BadgeStepNum = I(g, 44);
    r.RecGenDate = T(g, 45); r.Remark = T(g, 46); r.Data = T(g, 47); r.SendCh = I(g, 48); r.OrderNum = T(g, 49);
    r.DefaultCC = T(g, 50); r.MailFax = F(g, 51); r.CardID = T(g, 52);
}

// Serves both fax tables, so a column added to one of them has to be added to the other, to this
// list and to Fill. Numbers run from 1 to 52 and stay below 100; from there on, values of the
// insert and of the update could coincide, as I(1, 100) equals I(2, 0).
const std::vector<Col> kFaxRecordColumns = {
    {"RecID", Auto, 1},        {"RecType", Int, 2},      {"FolderID", Int, 3},     {"LastFolderID", Int, 4},
    {"SubType", Int, 5},       {"TradeID", Text, 6},     {"SealExp", Text, 7},     {"SentTime", Text, 8},
    {"FaxID", Int, 9},         {"Type", Text, 10},       {"OPType", Text, 11},     {"Title", Text, 12},
    {"FaxServerID", Int, 13},  {"UserID", Int, 14},      {"TargetNum", Text, 15},  {"CCNum", Text, 16},
    {"CutNum", Text, 17},      {"CopyNum", Text, 18},    {"SendNum", Text, 19},    {"PickupTime", Text, 20},
    {"HangupTime", Text, 21},  {"SendOnTime", Flag, 22}, {"SendTime", Text, 23},   {"RecTime", Text, 24},
    {"EndTime", Text, 25},     {"PageNum", Int, 26},     {"StorePath", Text, 27},  {"CheckExp", Text, 28},
    {"BadgeExp", Text, 29},    {"Status", Text, 30},     {"Cost", Real, 31},       {"ResendTime", Int, 32},
    {"SpaceTime", Int, 33},    {"Priority", Text, 34},   {"AutoPrint", Flag, 35},  {"AuditAlwaysEnable", Flag, 36},
    {"CostTime", Text, 37},    {"CheckTime", Text, 38},  {"SuccessNum", Text, 39}, {"FailedNum", Text, 40},
    {"SendStatus", Text, 41},  {"RecCh", Int, 42},       {"StepNum", Int, 43},     {"BadgeStepNum", Int, 44},
    {"RecGenDate", Text, 45},  {"Remark", Text, 46},     {"Data", Text, 47},       {"SendCh", Int, 48},
    {"OrderNum", Text, 49},    {"DefaultCC", Text, 50},  {"MailFax", Flag, 51},    {"CardID", Text, 52},
};

TEST_F(StoredColumnsTest, FaxRecordTables)
{
    // Pairs a table with the functions that write it, so one loop checks both classes. The add
    // function returns the new key and the modify function returns success, hence the two
    // signatures.
    struct Table
    {
        const char* name;
        int (*add)(Record_s&);
        bool (*modify)(Record_s&);
    };
    const Table tables[] = {
        {"TCFaxRecord", CDBFaxRec::AddFaxRec, CDBFaxRec::ModiFaxRec},
        {"TCFaxRecordTemp", CDBFaxOrder::AddFaxRec, CDBFaxOrder::ModiFaxRec},
    };
    for (const Table& t : tables) {
        Record_s r;
        Fill(r, 1);
        // The key has to go back into the record: the select below and the later modify both
        // depend on it, and Fill does not set it.
        r.RecID = t.add(r);
        ASSERT_GT(r.RecID, 0) << t.name;
        const std::string sql =
            std::string("SELECT * FROM ") + t.name + " WHERE RecID = " + std::to_string(r.RecID) + ";";
        ExpectStored(sql, kFaxRecordColumns, 1);
        // Overwrites everything except RecID, so the modify goes to the row just inserted.
        Fill(r, 2);
        ASSERT_TRUE(t.modify(r)) << t.name;
        ExpectStored(sql, kFaxRecordColumns, 2);
    }
}

TEST_F(StoredColumnsTest, LocalUserTable)
{
    // The server gives the user's key, so it is K(1) = 1001 in both generations; the select
    // further down has that number written out.
    const auto fill = [](UserInfo_s& u, int g) {
        u.SUserID = K(1); u.LoginID = T(g, 2); u.SPassWord = T(g, 3); u.SUserName = T(g, 4); u.OrgID = I(g, 5);
        u.SPosition = T(g, 6); u.FaxTel = T(g, 7); u.FaxExt = T(g, 8); u.OfficeTel = T(g, 9); u.OfficeExt = T(g, 10);
        u.MobileTel = T(g, 11); u.Permission = T(g, 12); u.Email = T(g, 13); u.FaxToEMail = F(g, 14); u.MSN = T(g, 15);
        u.QQ = T(g, 16); u.BadgeList = T(g, 17); u.CC = T(g, 18); u.SendCC = T(g, 19); u.PersonalChannel = I(g, 20);
        // DefaultNum and Enable have neighbouring numbers, 26 and 27, so they hold opposite values
        // in both generations and a swap of the two would be seen.
        u.CheckExp = T(g, 21); u.BadgeExp = T(g, 22); u.Province = T(g, 23); u.City = T(g, 24); u.SSection = T(g, 25);
        u.DefaultNum = F(g, 26); u.Enable = F(g, 27); u.Remark = T(g, 28); u.Groups = T(g, 29);
    };
    const std::vector<Col> columns = {
        {"SUserID", Key, 1},     {"LoginID", Text, 2},    {"SPassWord", Text, 3},  {"SUserName", Text, 4},
        {"OrgID", Int, 5},       {"SPosition", Text, 6},  {"FaxTel", Text, 7},     {"FaxExt", Text, 8},
        {"OfficeTel", Text, 9},  {"OfficeExt", Text, 10}, {"MobileTel", Text, 11}, {"Permission", Text, 12},
        {"Email", Text, 13},     {"FaxToEMail", Flag, 14}, {"MSN", Text, 15},      {"QQ", Text, 16},
        {"BadgeList", Text, 17}, {"CC", Text, 18},        {"SendCC", Text, 19},    {"PersonalChannel", Int, 20},
        {"CheckExp", Text, 21},  {"BadgeExp", Text, 22},  {"Province", Text, 23},  {"City", Text, 24},
        {"SSection", Text, 25},  {"DefaultNum", Flag, 26}, {"Enable", Flag, 27},   {"Remark", Text, 28},
        {"Groups", Text, 29},
    };
    ExpectWrites<UserInfo_s>("SELECT * FROM TCLocalUser WHERE SUserID = 1001;", columns, fill,
                             CDBUser::AddLocalUser, CDBUser::ModiLocalUser);
}

TEST_F(StoredColumnsTest, ContactTable)
{
    // Private is 0 in both generations, so it is listed as a Literal and shows no change on
    // update. LocalText has no column; if one were written for it, the field count would no longer
    // match.
    const auto fill = [](ContactInfo_s& c, int g) {
        c.PublicContactID = K(2); c.Private = 0; c.SName = T(g, 4); c.Department = T(g, 5); c.SPosition = T(g, 6);
        c.Company = T(g, 7); c.Address = T(g, 8); c.FaxTel = T(g, 9); c.FaxExt = T(g, 10); c.OfficeTel = T(g, 11);
        c.OfficeExt = T(g, 12); c.MobileTel = T(g, 13); c.Email = T(g, 14); c.MSN = T(g, 15); c.QQ = T(g, 16);
        c.Website = T(g, 17); c.Province = T(g, 18); c.City = T(g, 19); c.SSection = T(g, 20); c.Remark = T(g, 21);
        c.Groups = T(g, 22); c.LocalText = QStringLiteral("local only");
    };
    const std::vector<Col> columns = {
        {"ContactID", Auto, 1},   {"PublicContactID", Key, 2}, {"Private", Literal, 3, "0"},
        {"SName", Text, 4},       {"Department", Text, 5},     {"SPosition", Text, 6},  {"Company", Text, 7},
        {"Address", Text, 8},     {"FaxTel", Text, 9},         {"FaxExt", Text, 10},    {"OfficeTel", Text, 11},
        {"OfficeExt", Text, 12},  {"MobileTel", Text, 13},     {"Email", Text, 14},     {"MSN", Text, 15},
        {"QQ", Text, 16},         {"Website", Text, 17},       {"Province", Text, 18},  {"City", Text, 19},
        {"SSection", Text, 20},   {"Remark", Text, 21},        {"Groups", Text, 22},
    };
    ContactInfo_s c;
    fill(c, 1);
    // The table has two keys: ContactID comes from the engine and is returned here, while
    // PublicContactID is the fixed 1002 from the record. The select uses the first.
    const int key = CDBContact::AddContact(c);
    ASSERT_GT(key, 0);
    const std::string sql = "SELECT * FROM TCContact WHERE ContactID = " + std::to_string(key) + ";";
    ExpectStored(sql, columns, 1);
    fill(c, 2);
    // The returned key is not copied into the record by this test, so ModiContact has to find the
    // row from what the record holds after AddContact.
    ASSERT_TRUE(CDBContact::ModiContact(c));
    ExpectStored(sql, columns, 2);
}

TEST_F(StoredColumnsTest, GroupAndPropertyTables)
{
    // IncID, InID and ID are three different columns: the key from the engine, an integer (102,
    // then 202) and a text ("a5", then "m5"). Enable is a plain integer here, 110 and then 210,
    // not a flag as in TCLocalUser.
    const std::vector<Col> groupColumns = {
        {"IncID", Auto, 1},  {"InID", Int, 2},   {"Belong", Int, 3},  {"IType", Int, 4},  {"ID", Text, 5},
        {"SName", Text, 6},  {"SValue", Text, 7}, {"Sort", Int, 8},   {"Remark", Text, 9}, {"Enable", Int, 10},
        {"Use1", Text, 11},  {"Use2", Text, 12},  {"Use3", Text, 13},
    };
    Group_s group;
    const auto fillGroup = [](Group_s& gr, int g) {
        gr.InID = I(g, 2); gr.Belong = I(g, 3); gr.IType = I(g, 4); gr.ID = T(g, 5); gr.SName = T(g, 6);
        gr.SValue = T(g, 7); gr.Sort = I(g, 8); gr.Remark = T(g, 9); gr.Enable = I(g, 10); gr.Use1 = T(g, 11);
        gr.Use2 = T(g, 12); gr.Use3 = T(g, 13);
        gr.LocalValue1 = 7; gr.LocalValue2 = 8; gr.LocalValue3 = 9; // local: never stored
    };
    fillGroup(group, 1);
    // AddGroup returns the engine's key; without storing it in the record, ModiGroup would not
    // have the key of this row.
    group.IncID = CDBGroup::AddGroup(group);
    ASSERT_GT(group.IncID, 0);
    const std::string groupSql = "SELECT * FROM TCGroup WHERE IncID = " + std::to_string(group.IncID) + ";";
    ExpectStored(groupSql, groupColumns, 1);
    fillGroup(group, 2);
    ASSERT_TRUE(CDBGroup::ModiGroup(group));
    ExpectStored(groupSql, groupColumns, 2);

    // Close to the group table, but the record gives the key and there is no IType, so the numbers
    // from ID onwards are one lower than above. The two lists cannot be exchanged.
    const std::vector<Col> propColumns = {
        {"IncID", Key, 1},   {"InID", Int, 2},   {"Belong", Int, 3},   {"ID", Text, 4},    {"SName", Text, 5},
        {"SValue", Text, 6}, {"Sort", Int, 7},   {"Remark", Text, 8},  {"Enable", Int, 9}, {"Use1", Text, 10},
        {"Use2", Text, 11},  {"Use3", Text, 12},
    };
    const auto fillProp = [](Property_s& p, int g) {
        p.IncID = K(1); p.InID = I(g, 2); p.Belong = I(g, 3); p.ID = T(g, 4); p.SName = T(g, 5); p.SValue = T(g, 6);
        p.Sort = I(g, 7); p.Remark = T(g, 8); p.Enable = I(g, 9); p.Use1 = T(g, 10); p.Use2 = T(g, 11);
        p.Use3 = T(g, 12);
    };
    ExpectWrites<Property_s>("SELECT * FROM TCProperty WHERE IncID = 1001;", propColumns, fillProp,
                             CDBProp::AddProp, CDBProp::ModiProp);
}

TEST_F(StoredColumnsTest, FolderSealAuditAndTemplateTables)
{
    {
        const std::vector<Col> columns = {
            {"FolderID", Key, 1}, {"ParentID", Int, 2}, {"CanModi", Flag, 3}, {"FolderName", Text, 4},
            {"Remark", Text, 5},
        };
        // ParentID becomes 102 and then 202, though this test makes no such folders: the write is
        // expected to succeed without a matching parent. LocalValue has no column.
        const auto fill = [](FolderInf_s& f, int g) {
            f.FolderID = K(1); f.ParentID = I(g, 2); f.CanModi = F(g, 3); f.FolderName = T(g, 4); f.Remark = T(g, 5);
            f.LocalValue = 77;
        };
        ExpectWrites<FolderInf_s>("SELECT * FROM TCFolderInf WHERE FolderID = 1001;", columns, fill,
                                  CDBFolder::AddFolder, CDBFolder::ModiFolder);
    }
    {
        const std::vector<Col> columns = {
            {"BadgeID", Key, 1}, {"BadgeName", Text, 2}, {"Path", Text, 3}, {"Type", Text, 4}, {"Remark", Text, 5},
        };
        // The three Local fields are given values so that a statement binding one of them in place
        // of a stored field would show up as a wrong column value.
        const auto fill = [](BadgeList_s& b, int g) {
            b.BadgeID = K(1); b.BadgeName = T(g, 2); b.Path = T(g, 3); b.Type = T(g, 4); b.Remark = T(g, 5);
            b.LocalText1 = "local"; b.LocalValue = 5; b.LocalText2 = "local";
        };
        ExpectWrites<BadgeList_s>("SELECT * FROM TCBadgeList WHERE BadgeID = 1001;", columns, fill,
                                  CDBBadge::AddBadge, CDBBadge::ModiBadge);
    }
    {
        const std::vector<Col> columns = {
            {"RecID", Auto, 1},   {"FaxID", Int, 2},   {"UserID", Int, 3},      {"BadgeID", Int, 4},
            {"Agree", Flag, 5},   {"Angle", Int, 6},   {"StartX", Int, 7},      {"StartY", Int, 8},
            {"Factor", Real, 9},  {"Page", Int, 10},   {"StepNum", Int, 11},    {"Remark", Text, 12},
            {"Data", Text, 13},   {"DateBadge", Flag, 14}, {"BadeFile", Text, 15},
        };
        const auto fill = [](Audit_s& a, int g) {
            a.FaxID = I(g, 2); a.UserID = I(g, 3); a.BadgeID = I(g, 4); a.Agree = F(g, 5); a.Angle = I(g, 6);
            // Factor is a float in the record; 1.25 and 2.25 pass through it unchanged, so the
            // stored text can be compared exactly. Agree (5) and DateBadge (14) differ in parity
            // and so hold opposite values.
            a.StartX = I(g, 7); a.StartY = I(g, 8); a.Factor = float(R(g)); a.Page = I(g, 10); a.StepNum = I(g, 11);
            a.Remark = T(g, 12); a.Data = T(g, 13); a.DateBadge = F(g, 14); a.BadeFile = T(g, 15);
        };
        Audit_s a;
        fill(a, 1);
        ASSERT_TRUE(CDBAudit::AddAudit(a));
        // AddAudit is used here just for its success, so the key is looked up afterwards. The
        // highest RecID belongs to the row just added as long as nothing else inserts in between.
        a.RecID = Scalar("SELECT max(RecID) FROM TCAudit;");
        const std::string sql = "SELECT * FROM TCAudit WHERE RecID = " + std::to_string(a.RecID) + ";";
        ExpectStored(sql, columns, 1);
        fill(a, 2);
        ASSERT_TRUE(CDBAudit::ModiAudit(a));
        ExpectStored(sql, columns, 2);
    }
    {
        const std::vector<Col> columns = {
            {"CoverID", Key, 1}, {"CoverName", Text, 2}, {"CoverSubject", Text, 3}, {"CoverPath", Text, 4},
            {"Type", Text, 5},   {"Remark", Text, 6},
        };
        // Covers and footers have the same layout but separate tables and classes, so each gets
        // its own list and filler, and a class writing to the other's table would fail its select.
        const auto fill = [](CoverListInf_s& c, int g) {
            c.CoverID = K(1); c.CoverName = T(g, 2); c.CoverSubject = T(g, 3); c.CoverPath = T(g, 4);
            c.Type = T(g, 5); c.Remark = T(g, 6); c.LocalValue = 3; c.LocalText = "local";
        };
        ExpectWrites<CoverListInf_s>("SELECT * FROM TCCoverList WHERE CoverID = 1001;", columns, fill,
                                     CDBCover::AddCover, CDBCover::ModiCover);
    }
    {
        const std::vector<Col> columns = {
            {"FooterID", Key, 1}, {"FooterName", Text, 2}, {"FooterSubject", Text, 3}, {"FooterPath", Text, 4},
            {"Type", Text, 5},    {"Remark", Text, 6},
        };
        const auto fill = [](FooterListInf_s& f, int g) {
            f.FooterID = K(1); f.FooterName = T(g, 2); f.FooterSubject = T(g, 3); f.FooterPath = T(g, 4);
            f.Type = T(g, 5); f.Remark = T(g, 6); f.LocalValue = 3; f.LocalText = "local";
        };
        ExpectWrites<FooterListInf_s>("SELECT * FROM TCFooterList WHERE FooterID = 1001;", columns, fill,
                                      CDBFooter::AddFooter, CDBFooter::ModiFooter);
    }
}

TEST_F(StoredColumnsTest, ChannelTables)
{
    {
        const std::vector<Col> columns = {
            {"CardID", KeyText, 1},          {"Channel", Key, 2},               {"ChannelName", Text, 3},
            {"TelNum", Text, 4},             {"PreNum", Text, 5},               {"FavourableNumInland", Text, 6},
            {"FavourableNumIntern", Text, 7}, {"Type", Text, 8},                {"RingTime", Int, 9},
            {"Category", Text, 10},          {"OrgID", Text, 11},               {"Remark", Text, 12},
            {"Data", Text, 13},
        };
        // CardID is the text key "k1" and Channel the number 1002; both stay fixed over the
        // update. OrgID is text in this table, while TCLocalUser keeps it as an integer.
        const auto fill = [](ChannelConfig_s& c, int g) {
            c.CardID = KT(1); c.Channel = K(2); c.ChannelName = T(g, 3); c.TelNum = T(g, 4); c.PreNum = T(g, 5);
            c.FavourableNumInland = T(g, 6); c.FavourableNumIntern = T(g, 7); c.Type = T(g, 8);
            c.RingTime = I(g, 9); c.Category = T(g, 10); c.OrgID = T(g, 11); c.Remark = T(g, 12); c.Data = T(g, 13);
        };
        // The select has no WHERE, and ExpectStored looks at the first row, so this relies on the
        // table being empty before the insert.
        ExpectWrites<ChannelConfig_s>("SELECT * FROM TCChannelConfig;", columns, fill,
                                      CDBChannelCfg::AddChCfg, CDBChannelCfg::ModiChCfg);
    }
    {
        // The update changes the state of a line; its place (record, channel, card) stays.
        const std::vector<Col> columns = {
            {"RecordID", Key, 1},    {"ChID", Key, 2},        {"chType", Int, 3}, {"CardID", KeyText, 4},
            {"ChStatus", Text, 5},   {"ChNumber", Text, 6},   {"DTMF", Text, 7},
        };
        // Three fields are fixed: 1001, 1002 and "k4". The line type counts as state, so chType
        // has to go from 103 to 203 with the update.
        const auto fill = [](ChStatus_s& s, int g) {
            s.RecordID = K(1); s.ChID = K(2); s.chType = I(g, 3); s.CardID = KT(4); s.ChStatus = T(g, 5);
            s.ChNumber = T(g, 6); s.DTMF = T(g, 7);
        };
        ExpectWrites<ChStatus_s>("SELECT * FROM TCChStatus;", columns, fill,
                                 CDBChStatus::AddChStatus, CDBChStatus::ModiChStatus);
    }
}

TEST_F(StoredColumnsTest, ListAndSettingTables)
{
    {
        const std::vector<Col> columns = {
            {"ID", Key, 1}, {"Type", Int, 2}, {"Content", Text, 3}, {"Remark", Text, 4}, {"Data", Text, 5},
        };
        // ID is the key from the record, 1001, and Type is a number here, unlike the text column
        // of that name in the badge, cover and footer tables.
        const auto fill = [](AdvInf_s& a, int g) {
            a.ID = K(1); a.Type = I(g, 2); a.Content = T(g, 3); a.Remark = T(g, 4); a.Data = T(g, 5);
        };
        ExpectWrites<AdvInf_s>("SELECT * FROM TCAdvertisement WHERE ID = 1001;", columns, fill,
                               CDBAdv::AddAdv, CDBAdv::ModiAdv);
    }
    {
        const std::vector<Col> columns = {{"BlackID", Auto, 1}, {"BlackNum", Text, 2}, {"Remark", Text, 3}};
        // Written out by hand because ExpectWrites expects the record to give the key, and here
        // the engine chooses it. The numbers 2 and 3 match the list above.
        BlackInf_s b;
        b.BlackNum = T(1, 2);
        b.Remark = T(1, 3);
        ASSERT_TRUE(CDBBlack::AddBlackList(b));
        // The key has to be known before the update. It is taken from the newest row, which has
        // the highest BlackID.
        b.BlackID = Scalar("SELECT max(BlackID) FROM TCBlacklist;");
        const std::string sql = "SELECT * FROM TCBlacklist WHERE BlackID = " + std::to_string(b.BlackID) + ";";
        ExpectStored(sql, columns, 1);
        b.BlackNum = T(2, 2);
        b.Remark = T(2, 3);
        ASSERT_TRUE(CDBBlack::ModiBlackList(b));
        ExpectStored(sql, columns, 2);
    }
    {
        const std::vector<Col> columns = {
            {"UserID", Key, 1}, {"TotalPage", Int, 2}, {"SentPage", Int, 3}, {"Remark", Text, 4}, {"Data", Text, 5},
        };
        // The user's id is itself the key, so the counts change from 102 and 103 to 202 and 203 in
        // the row of user 1001.
        const auto fill = [](FaxPageCfg_s& p, int g) {
            p.UserID = K(1); p.TotalPage = I(g, 2); p.SentPage = I(g, 3); p.Remark = T(g, 4); p.Data = T(g, 5);
        };
        ExpectWrites<FaxPageCfg_s>("SELECT * FROM TCFaxPageCfg WHERE UserID = 1001;", columns, fill,
                                   CDBFaxPageCfg::AddFaxPageCfg, CDBFaxPageCfg::ModiFaxPageCfg);
    }
    {
        const std::vector<Col> columns = {
            {"HideCC", Flag, 1}, {"CheckExpLast", Flag, 2}, {"BadgeExpLast", Flag, 3},
        };
        // The insert writes 0, 1, 0 and the update 1, 0, 1, so each of the three flags has to
        // change.
        const auto fill = [](GlobalCfg_s& c, int g) {
            c.HideCC = F(g, 1); c.CheckExpLast = F(g, 2); c.BadgeExpLast = F(g, 3);
        };
        // The table has no key column to select by. It is emptied first so that the row read back
        // is the one this test inserted and not one that was there before.
        Exec("DELETE FROM TCGlobalCfg;");
        ExpectWrites<GlobalCfg_s>("SELECT * FROM TCGlobalCfg;", columns, fill,
                                  CDBGlobalCfg::AddGlobalCfg, CDBGlobalCfg::ModiGlobalCfg);
    }
    {
        const std::vector<Col> columns = {
            {"bInterval", Flag, 1},   {"nIntervalMin", Int, 2}, {"strDBSyncData", Text, 3},
            {"bPrintDir", Flag, 4},   {"bPrintInner", Flag, 5}, {"bPrintHall", Flag, 6},
            {"strPrinter", Text, 7},  {"strFaxHallUpdate", Text, 8},
        };
        // The flags 1, 4, 5 and 6 are stored as 0, 1, 0, 1 by the insert and reversed by the
        // update; the three print flags therefore differ from their neighbours.
        const auto fill = [](UsrCfg_s& c, int g) {
            c.bInterval = F(g, 1); c.nIntervalMin = I(g, 2); c.strDBSyncData = T(g, 3); c.bPrintDir = F(g, 4);
            c.bPrintInner = F(g, 5); c.bPrintHall = F(g, 6); c.strPrinter = T(g, 7); c.strFaxHallUpdate = T(g, 8);
        };
        // No key here either, so the table is emptied for the same reason as TCGlobalCfg. The
        // functions of CDBUsrCfg share their names with those of CDBGlobalCfg but have to write to
        // TCUsrCfg.
        Exec("DELETE FROM TCUsrCfg;");
        ExpectWrites<UsrCfg_s>("SELECT * FROM TCUsrCfg;", columns, fill,
                               CDBUsrCfg::AddGlobalCfg, CDBUsrCfg::ModiGlobalCfg);
    }
}

TEST_F(StoredColumnsTest, OrganisationAndDiallingCodeTables)
{
    {
        const std::vector<Col> columns = {
            {"OrgID", Key, 1}, {"OrgTree", Text, 2}, {"OrgName", Text, 3}, {"Remark", Text, 4},
        };
        // OrgTree takes the plain values "a2" and "m2" here: the column is checked as text,
        // without regard to the "1|3" form other tests use.
        const auto fill = [](OrgInf_s& o, int g) {
            o.OrgID = K(1); o.OrgTree = T(g, 2); o.OrgName = T(g, 3); o.Remark = T(g, 4);
        };
        ExpectWrites<OrgInf_s>("SELECT * FROM TCOrganization WHERE OrgID = 1001;", columns, fill,
                               CDBOrg::AddOrg, CDBOrg::ModiOrg);
    }
    {
        const std::vector<Col> columns = {
            {"RecID", Key, 1}, {"Code", Text, 2}, {"Province", Text, 3}, {"Remark", Text, 4}, {"Data", Text, 5},
        };
        // RecID comes from the record, so 1001 is expected as it stands and can be written into
        // the select.
        const auto fill = [](InternalCode_s& c, int g) {
            c.RecID = K(1); c.Code = T(g, 2); c.Province = T(g, 3); c.Remark = T(g, 4); c.Data = T(g, 5);
        };
        ExpectWrites<InternalCode_s>("SELECT * FROM TCInternalCode WHERE RecID = 1001;", columns, fill,
                                     CDBInternalCode::AddInternalCode, CDBInternalCode::ModiInternalCode);
    }
    {
        const std::vector<Col> columns = {{"RecID", Key, 1}, {"Code", Text, 2}, {"Remark", Text, 3}, {"Data", Text, 4}};
        // This table has no Province, so Remark and Data are numbers 3 and 4 here, against 4 and 5
        // in the table above.
        const auto fill = [](InternationalCode_s& c, int g) {
            c.RecID = K(1); c.Code = T(g, 2); c.Remark = T(g, 3); c.Data = T(g, 4);
        };
        ExpectWrites<InternationalCode_s>("SELECT * FROM TCInternationalCode WHERE RecID = 1001;", columns, fill,
                                          CDBInternationalCode::AddInternationalCode,
                                          CDBInternationalCode::ModiInternationalCode);
    }
}

} // namespace
