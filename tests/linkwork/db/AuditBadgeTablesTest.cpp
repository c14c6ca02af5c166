// The approval entries and the user's seals.
#include "CDBAudit.h"
#include "CDBBadge.h"
#include "TableTestBase.h"

#include <clocale>
#include <string>

namespace {

// The four arguments are the keys of the four-key GetAudit lookup; the other fields are fixed, so
// two entries made with equal arguments are Same. RecID is not set here.
Audit_s Entry(int faxId, int userId, int badgeId, const QString& data)
{
    Audit_s a;
    a.FaxID = faxId;
    a.UserID = userId;
    a.BadgeID = badgeId;
    a.Agree = true;
    a.Angle = 90;
    a.StartX = 120;
    a.StartY = -40;
    a.Factor = 1.5f;
    a.Page = 2;
    a.StepNum = 3;
    a.Remark = Awkward();
    a.Data = data;
    a.DateBadge = true;
    a.BadeFile = "/tmp/date'seal.png";
    return a;
}

bool Same(const Audit_s& a, const Audit_s& b)
{
    // RecID is left out, so an entry can be compared before and after it is stored. Factor is
    // compared with ==, so it must come back exactly, not merely close.
    return a.FaxID == b.FaxID && a.UserID == b.UserID && a.BadgeID == b.BadgeID && a.Agree == b.Agree
           && a.Angle == b.Angle && a.StartX == b.StartX && a.StartY == b.StartY && a.Factor == b.Factor
           && a.Page == b.Page && a.StepNum == b.StepNum && a.Remark == b.Remark && a.Data == b.Data
           && a.DateBadge == b.DateBadge && a.BadeFile == b.BadeFile;
}

// Sets a decimal-comma locale for one scope, where the machine has one.
class CommaLocale
{
public:
    // Calling setlocale with nullptr only asks for the current name. The result is copied into a
    // string because the next setlocale call may overwrite that buffer. Where de_DE.UTF-8 is not
    // installed, the second call changes nothing and the test runs under the old locale.
    CommaLocale() : m_old(std::setlocale(LC_NUMERIC, nullptr)) { std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit the
    // comma.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }

private:
    std::string m_old;
};

using AuditTableTest = TableTestBase;
using BadgeTableTest = TableTestBase;

TEST_F(AuditTableTest, AnEntryRoundTripsWithItsScaleFactorWhateverTheLocale)
{
    // Declared first so that it covers both the writing and the reading back.
    CommaLocale comma;
    Audit_s entry = Entry(10, 2, 3, QString::fromUtf8("k=v 中"));
    // 0.1f has no exact binary form and has a decimal point to lose: printed under this locale it
    // would be 0,1. A detour through text could therefore change it.
    entry.Factor = 0.1f;
    ASSERT_TRUE(CDBAudit::AddAudit(entry));
    const int recId = Scalar("SELECT max(RecID) FROM TCAudit;");
    ASSERT_GT(recId, 0);

    Audit_s read;
    ASSERT_TRUE(CDBAudit::GetAuditByRecID(recId, read));
    EXPECT_EQ(read.RecID, recId);
    EXPECT_TRUE(Same(read, entry));
    // typeof gives SQLite's storage class of the value itself; a factor handed over as the string
    // 0,1 would be kept as text.
    EXPECT_EQ(StoredText("SELECT typeof(Factor) FROM TCAudit;"), QString("real"));

    // The four-key lookup that keeps a repeated message from adding the entry twice.
    Audit_s found;
    ASSERT_TRUE(CDBAudit::GetAudit(10, 2, 3, QString::fromUtf8("k=v 中"), found));
    EXPECT_EQ(found.RecID, recId);
    // Each miss changes one key: here the data is only the beginning of the stored text, below the
    // seal id is 4 instead of 3.
    EXPECT_FALSE(CDBAudit::GetAudit(10, 2, 3, "k=v", found));
    EXPECT_FALSE(CDBAudit::GetAudit(10, 2, 4, QString::fromUtf8("k=v 中"), found));
}

TEST_F(AuditTableTest, TheFaxListAppendsWithoutEmptyingAndFailsForAFaxWithoutEntries)
{
    Audit_s a = Entry(10, 1, 1, "a");
    Audit_s b = Entry(10, 2, 1, "b");
    Audit_s other = Entry(11, 1, 1, "c");
    ASSERT_TRUE(CDBAudit::AddAudit(a));
    ASSERT_TRUE(CDBAudit::AddAudit(b));
    ASSERT_TRUE(CDBAudit::AddAudit(other));

    std::vector<Audit_s> list;
    ASSERT_TRUE(CDBAudit::GetAudit(10, list));
    // The second call appends the same two entries again, 2 + 2 = 4, so a caller that reuses a
    // list must empty it first.
    ASSERT_TRUE(CDBAudit::GetAudit(10, list));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_FALSE(CDBAudit::GetAudit(12, list));
    EXPECT_EQ(list.size(), 4u);

    // Unlike the lookup by fax, this one replaces the list: the 4 old elements go and the 3 stored
    // entries of both faxes remain.
    ASSERT_TRUE(CDBAudit::GetAudits(list));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(AuditTableTest, ChangingAnEntryLeavesTheOtherEntriesOfItsFax)
{
    Audit_s first = Entry(10, 1, 1, "first");
    Audit_s second = Entry(10, 2, 2, "second");
    ASSERT_TRUE(CDBAudit::AddAudit(first));
    ASSERT_TRUE(CDBAudit::AddAudit(second));
    std::vector<Audit_s> list;
    ASSERT_TRUE(CDBAudit::GetAudit(10, list));
    ASSERT_EQ(list.size(), 2u);
    // The order of the list is not assumed, so the entry to change is picked by its data. Both
    // references point into list, which must not be altered while they are used.
    const Audit_s& target = list[0].Data == "first" ? list[0] : list[1];
    const Audit_s& bystander = list[0].Data == "first" ? list[1] : list[0];

    // The copy keeps the RecID that tells ModiAudit which row to change; the fields not set below
    // must survive the update as they were.
    Audit_s changed = target;
    changed.Agree = false;
    changed.Factor = 2.25f;
    changed.Remark = "changed";
    changed.DateBadge = false;
    ASSERT_TRUE(CDBAudit::ModiAudit(changed));

    Audit_s read;
    ASSERT_TRUE(CDBAudit::GetAuditByRecID(target.RecID, read));
    EXPECT_TRUE(Same(read, changed));
    ASSERT_TRUE(CDBAudit::GetAuditByRecID(bystander.RecID, read));
    EXPECT_TRUE(Same(read, bystander));

    ASSERT_TRUE(CDBAudit::DelAudit(target.RecID));
    // Filled with known values to show that a failed lookup leaves the caller's record alone.
    Audit_s untouched = Entry(1, 1, 1, "untouched");
    EXPECT_FALSE(CDBAudit::GetAuditByRecID(target.RecID, untouched));
    EXPECT_TRUE(Same(untouched, Entry(1, 1, 1, "untouched")));
}

TEST_F(AuditTableTest, AnyNonZeroFlagReadsAsTrue)
{
    // Written by direct SQL to get flags other than 0 and 1 into the table: 5 and -1 must both
    // read as true. Factor is not named and is expected to read as 0.
    Exec("INSERT INTO TCAudit(FaxID, Agree, DateBadge) VALUES(5, 5, -1);");
    std::vector<Audit_s> list;
    ASSERT_TRUE(CDBAudit::GetAudit(5, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Agree);
    EXPECT_TRUE(list[0].DateBadge);
    EXPECT_EQ(list[0].Factor, 0.0f);
}

// The path follows from the id, so two seals made with the same id differ only in name.
BadgeList_s Seal(int id, const QString& name)
{
    BadgeList_s b;
    b.BadgeID = id;
    b.BadgeName = name;
    b.Path = QString("seal%1.bdg").arg(id);
    b.Type = "01";
    b.Remark = "r";
    return b;
}

bool Same(const BadgeList_s& a, const BadgeList_s& b)
{
    // LocalText1 and LocalValue are not compared: GetBadge leaves them as the caller set them,
    // which the round-trip test checks separately.
    return a.BadgeID == b.BadgeID && a.BadgeName == b.BadgeName && a.Path == b.Path && a.Type == b.Type
           && a.Remark == b.Remark;
}

TEST_F(BadgeTableTest, ASealRoundTripsAndIsFoundByItsExactName)
{
    BadgeList_s seal = Seal(12, Awkward());
    ASSERT_TRUE(CDBBadge::AddBadge(seal));
    BadgeList_s plain = Seal(13, "plain");
    ASSERT_TRUE(CDBBadge::AddBadge(plain));

    BadgeList_s read;
    read.LocalText1 = "picker";
    read.LocalValue = 4;
    ASSERT_TRUE(CDBBadge::GetBadge(12, read));
    EXPECT_TRUE(Same(read, seal));
    EXPECT_EQ(read.LocalText1, QString("picker"));
    EXPECT_EQ(read.LocalValue, 4);

    // Starts with three blank elements, so a size of 1 afterwards proves that the list was
    // replaced, not appended to.
    std::vector<BadgeList_s> found(3);
    ASSERT_TRUE(CDBBadge::GetBadge(found, Awkward()));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(Same(found[0], seal));
    // The name is a pattern in which * stands for any run of characters, so pl* finds plain.
    ASSERT_TRUE(CDBBadge::GetBadge(found, "pl*"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].BadgeID, 13);
}

TEST_F(BadgeTableTest, ATakenIdFailsAndChangesFollowTheId)
{
    std::vector<BadgeList_s> list(2);
    // An empty table is a success with an empty list, while asking for a single missing id fails.
    ASSERT_TRUE(CDBBadge::GetBadges(list));
    EXPECT_TRUE(list.empty());
    BadgeList_s untouched = Seal(1, "untouched");
    EXPECT_FALSE(CDBBadge::GetBadge(1, untouched));
    EXPECT_TRUE(Same(untouched, Seal(1, "untouched")));

    BadgeList_s seal = Seal(1, "one");
    ASSERT_TRUE(CDBBadge::AddBadge(seal));
    BadgeList_s again = Seal(1, "again");
    // The caller chooses the id and it must be free. The same record then passes through
    // ModiBadge, which overwrites the name stored under id 1.
    EXPECT_FALSE(CDBBadge::AddBadge(again));
    ASSERT_TRUE(CDBBadge::ModiBadge(again));
    BadgeList_s read;
    ASSERT_TRUE(CDBBadge::GetBadge(1, read));
    EXPECT_TRUE(Same(read, again));

    ASSERT_TRUE(CDBBadge::DelBadge(1));
    ASSERT_TRUE(CDBBadge::GetBadges(list));
    EXPECT_TRUE(list.empty());
}

} // namespace
