// The search pieces the table classes share: pattern translation, and conditions given as data.
#include "CDBCondition.h"
#include "CDBSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(CDBSearch, PatternsTranslateWildcardsAndKeepTypedSpecialsLiteral)
{
    struct Case
    {
        const char* wildcards;
        const char* like;
    };
    const Case cases[] = {
        {"*", "%"},
        {"?", "_"},
        {"*abc?", "%abc_"},
        {"50%", "50\\%"},
        {"a_b", "a\\_b"},
        {"back\\slash", "back\\\\slash"},
        {"it's", "it's"},
        {"a=b", "a=3Db"},
        {"é*", "=C3=A9%"},
        {"中?", "=E4=B8=AD_"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDBSearch::LikePattern(QString::fromUtf8(c.wildcards)), QString::fromUtf8(c.like)) << c.wildcards;
}

TEST(CDBSearch, ValuesAreBoundNeverWrittenIntoTheStatement)
{
    DaoParams params;
    const QString hostile = "x' OR '1'='1";
    const std::string like = CDBSearch::Like("SName", "p", hostile, params);
    const std::string equals = CDBSearch::TextEquals("LoginID", "q", hostile, params);
    const std::string key = CDBSearch::HasKey("Groups", "k", hostile, params);
    for (const std::string& sql : {like, equals, key})
        EXPECT_EQ(sql.find("OR"), std::string::npos) << sql;
    EXPECT_EQ(like, "SName LIKE :p ESCAPE '\\'");
    EXPECT_EQ(equals, "LoginID = :q COLLATE NOCASE");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].first, ":p");
    EXPECT_EQ(params[1].second.toString(), QString("x' OR '1'=3D'1")); // the stored form
}

TEST(CDBCondition, BuildsOnlyOverTheGivenColumns)
{
    const std::vector<const char*> columns = {"Title", "PageNum"};
    std::string where;
    DaoParams params;
    EXPECT_TRUE(CDBCondition().Build(columns, nullptr, where, params));
    EXPECT_EQ(where, "1 = 1");
    EXPECT_TRUE(params.empty());

    EXPECT_TRUE(CDBCondition()
                    .Add("title", CDBCondition::Like, "a*")
                    .Add("PageNum", CDBCondition::GreaterOrEqual, 2)
                    .Build(columns, "a.", where, params));
    EXPECT_EQ(where, "(a.Title LIKE :cond0 ESCAPE '\\') AND (a.PageNum >= :cond1)");
    EXPECT_EQ(params.size(), 2u);

    // Refused: nothing is built and nothing is bound.
    where = "unchanged";
    params.clear();
    EXPECT_FALSE(CDBCondition().Add("Title", CDBCondition::Equal, "a").Add("Title; DROP", CDBCondition::Equal, 1)
                     .Build(columns, nullptr, where, params));
    EXPECT_FALSE(CDBCondition().Add("PageNum", CDBCondition::NotLike, 3).Build(columns, nullptr, where, params));
    EXPECT_EQ(where, "unchanged");
    EXPECT_TRUE(params.empty());
}

} // namespace
