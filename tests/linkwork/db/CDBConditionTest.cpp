// Groups of alternatives in a search condition: what runs binds every value, and the text a
// reader compares with a written WHERE clause is made from the same criteria.
#include "CClientDBManager.h"
#include "CDBCondition.h"
#include "CDBFaxRec.h"
#include "CServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

CDBCondition Like(const char* column, const QString& pattern)
{
    // A pattern without * must match the whole value; with * on both sides it matches anywhere
    // inside.
    return CDBCondition().Add(column, CDBCondition::Like, pattern);
}

TEST(CDBConditionGroups, BuildBindsEveryValueOfEveryAlternative)
{
    // The column names Build accepts. Names go into the statement as text and cannot be bound like
    // values, so any other name is refused.
    const std::vector<const char*> columns = {"Title", "SendTime", "PageNum"};
    std::string where;
    DaoParams params;
    // Placeholders are numbered in order through the groups: PageNum takes cond0, the alternatives
    // cond1 to cond3, Title cond4. Criteria inside one alternative are joined by AND, the
    // alternatives by OR, and the group joins its neighbours by AND.
    ASSERT_TRUE(CDBCondition()
                    .Add("PageNum", CDBCondition::Equal, 3)
                    .AddAnyOf({CDBCondition()
                                   .Add("SendTime", CDBCondition::Greater, "2026-01-01 01:01:01")
                                   .Add("SendTime", CDBCondition::Less, "2026-12-31 00:00:00"),
                               CDBCondition().Add("SendTime", CDBCondition::Equal, "")})
                    .Add("Title", CDBCondition::Like, "*a*")
                    .Build(columns, nullptr, where, params));
    // Equality with a text ignores case through COLLATE NOCASE, while the number 3 is compared
    // plainly. Title is decoded before the comparison because it is stored in an escaped form.
    EXPECT_EQ(where, "(PageNum = :cond0) AND (((SendTime > :cond1) AND (SendTime < :cond2)) OR "
                     "((SendTime = :cond3 COLLATE NOCASE))) AND (decode_text(Title) LIKE :cond4 ESCAPE '\\')");
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(params[1].first, QStringLiteral(":cond1"));
    // The * of the pattern becomes the % of LIKE in the bound value, so *a* is bound as %a%.
    EXPECT_EQ(params[4].second.toString(), QStringLiteral("%a%"));

    // A column outside the table inside an alternative refuses the whole condition.
    where = "unchanged";
    // Emptied first, as the five values of the previous Build would otherwise hide whether the
    // refused one adds anything.
    params.clear();
    // The first alternative is valid, yet the one bad name refuses everything, and neither output
    // is touched.
    EXPECT_FALSE(CDBCondition()
                     .AddAnyOf({Like("Title", "a"), Like("Title) OR (1=1", "b")})
                     .Build(columns, nullptr, where, params));
    EXPECT_EQ(where, "unchanged");
    EXPECT_TRUE(params.empty());
    // An empty list of alternatives adds nothing.
    EXPECT_TRUE(CDBCondition().AddAnyOf({}).IsEmpty());
}

TEST(CDBConditionGroups, TextIsTheWrittenWhereClause)
{
    struct Case {
        CDBCondition condition;
        const char* text;
    };
    // The exact spacing counts: top-level criteria are joined by )AND( without blanks, those
    // inside an alternative by AND with blanks. An alternative of one criterion gets no
    // parentheses of its own. Texts are quoted and numbers are not, and the * stays as typed.
    const Case cases[] = {
        {CDBCondition().Add("Status", CDBCondition::Equal, "13"), "(Status='13')"},
        {CDBCondition().Add("PageNum", CDBCondition::Equal, 4).Add("Title", CDBCondition::Like, "*x*"),
         "(PageNum=4)AND(Title LIKE '*x*')"},
        {CDBCondition().AddAnyOf({CDBCondition()
                                      .Add("SendTime", CDBCondition::Greater, "2026-01-01 01:01:01")
                                      .Add("SendTime", CDBCondition::Less, "2026-12-14 10:00:00"),
                                  CDBCondition().Add("SendTime", CDBCondition::Equal, "")}),
         "((SendTime > '2026-01-01 01:01:01' AND SendTime < '2026-12-14 10:00:00') OR SendTime='')"},
        {CDBCondition().AddAnyOf({Like("SendNum", "8001"), Like("SendNum", "8002:12")}),
         "(SendNum LIKE '8001' OR SendNum LIKE '8002:12')"},
        // Stored form (escaped '=' and Chinese), quotes doubled.
        {Like("Title", QString::fromUtf8("*it's=中*")), "(Title LIKE '*it''s=3D=E4=B8=AD*')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.condition.Text().toStdString(), c.text);
}

class ConditionSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        UserInfo_s user;
        // The login contains the test's name, so tests of this fixture do not share a user.
        user.LoginID = QStringLiteral("condition-") + QString::fromLatin1(info->name());
        CServer::SetUserInfo(user, false);
        // If this fails, GoogleTest skips the test body but still calls TearDown.
        ASSERT_TRUE(CClientDBManager::ConnectDB(user.LoginID));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    static void Add(const QString& title)
    {
        Record_s rec;
        rec.Type = QStringLiteral("01");
        rec.FolderID = 4;
        rec.Title = title;
        // A failed assertion ends only this helper; the test goes on and then misses the title in
        // its results.
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }

    static std::vector<QString> Titles(const CDBCondition& condition)
    {
        std::vector<Record_s> recs;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByCondition(recs, {}, {}, condition, false, false));
        std::vector<QString> titles;
        for (const Record_s& rec : recs)
            titles.push_back(rec.Title);
        // Sorted so that the order of the search does not matter; expected lists must be written
        // in the same order, it's before x'.
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

// Typed texts that would change a statement written as text only ever match as data.
TEST_F(ConditionSearchTest, TypedTextNeverChangesTheStatement)
{
    // The titles contain what is special in SQL or LIKE: quotes, %, _ and a backslash. Without
    // escaping, a typed % or _ would match every title here instead of one.
    for (const char* title : {"plain", "it's", "50% off", "a_b", "x' OR '1'='1", "back\\slash", "ab"})
        Add(QString::fromUtf8(title));
    struct Case {
        const char* typed;
        std::vector<QString> found;
    };
    const Case cases[] = {
        {"it's", {"it's"}},
        {"x' OR '1'='1", {"x' OR '1'='1"}},
        {"'", {"it's", "x' OR '1'='1"}},
        {"%", {"50% off"}},
        {"_", {"a_b"}},
        {"a_b", {"a_b"}},
        {"\\", {"back\\slash"}},
        {"') OR 1=1 --", {}},
    };
    const std::vector<const char*> columns = {"Title", "SendNum"};
    std::string reference;
    DaoParams unused;
    // Has the same shape as the conditions in the loop, with a question mark as the typed text, so
    // its statement is the yardstick for them all.
    ASSERT_TRUE(CDBCondition()
                    .AddAnyOf({Like("Title", "*?*"), Like("SendNum", "?")})
                    .Build(columns, nullptr, reference, unused));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const CDBCondition condition
            = CDBCondition().AddAnyOf({Like("Title", QLatin1Char('*') + typed + QLatin1Char('*')), Like("SendNum", typed)});
        // The statement is the same whatever was typed: only the bound values differ.
        std::string where;
        DaoParams params;
        ASSERT_TRUE(condition.Build(columns, nullptr, where, params));
        EXPECT_EQ(where, reference);
        // The very condition whose text was just checked is now run. Add sets no SendNum, so the
        // expected hits come from the Title alternative.
        EXPECT_EQ(Titles(condition), c.found);
    }
}

} // namespace
