// The search pieces the table classes share: pattern translation, conditions given as data,
// and patterns matched against the text as the user sees it in every table that searches.
#include "CClientDBManager.h"
#include "CDBBadge.h"
#include "CDBCondition.h"
#include "CDBContact.h"
#include "CDBCover.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CDBGroup.h"
#include "CDBProp.h"
#include "CDBSearch.h"
#include "CDBUser.h"
#include "CServer.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        {"a=b", "a=b"},
        {"é*", "é%"},
        {"中?", "中_"},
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
    EXPECT_EQ(like, "decode_text(SName) LIKE :p ESCAPE '\\'");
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
    EXPECT_EQ(where, "(decode_text(a.Title) LIKE :cond0 ESCAPE '\\') AND (a.PageNum >= :cond1)");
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

class PatternMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int n = 0;
        UserInfo_s user;
        user.LoginID = QStringLiteral("patterns%1").arg(++n);
        CServer::SetUserInfo(user, false);
        ASSERT_TRUE(CClientDBManager::ConnectDB(user.LoginID));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    template <class Rec>
    static std::vector<QString> Sorted(const std::vector<Rec>& rows, QString Rec::*name)
    {
        std::vector<QString> names;
        for (const Rec& r : rows)
            names.push_back(r.*name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Subjects whose stored forms are full of hexadecimal digits ("中" is stored as =E4=B8=AD,
// "é" as =C3=A9), next to subjects that really hold those letters.
const char* const kSubjects[] = {
    "中文合同",           // =E4=B8=AD...
    "合同 第二版",
    "café",               // =C3=A9
    "E4 plan",
    "A9 route",
    "a=b",
    "50% off_now \\ it's",
    "x' OR '1'='1",
    "😀 fax",             // outside the basic plane: one character, six escapes when stored
};

TEST_F(PatternMatchTest, FaxSubjectsMatchAsTheUserSeesThem)
{
    for (const char* subject : kSubjects) {
        Record_s r;
        r.FolderID = 4;
        r.Title = QString::fromUtf8(subject);
        ASSERT_GT(CDBFaxRec::AddFaxRec(r), 0);
    }
    struct Case
    {
        const char* pattern;
        std::vector<const char*> subjects; // in table order
    };
    const Case cases[] = {
        // Hexadecimal digits match only where the text holds them, never inside an escape.
        {"*E4*", {"E4 plan"}},
        {"*A9*", {"A9 route"}},
        {"*3D*", {}},
        {"*B8*", {}},
        // Non-ASCII text, with "?" standing for exactly one character of any kind.
        {"*合同*", {"中文合同", "合同 第二版"}},
        {"中?合同", {"中文合同"}},
        {"中?合", {}},
        {"中??合同", {}},
        {"??合同", {"中文合同"}},
        {"合同*二?", {"合同 第二版"}},
        {"caf?", {"café"}},
        {"CAFÉ", {}}, // only the Latin letters fold their case
        {"CAF?", {"café"}},
        {"? fax", {"😀 fax"}},
        {"a=b", {"a=b"}},
        {"*=*", {"a=b", "x' OR '1'='1"}},
        // What the user types literally matches itself, and only itself.
        {"50% off_now \\ it's", {"50% off_now \\ it's"}},
        {"*%*", {"50% off_now \\ it's"}},
        {"*_*", {"50% off_now \\ it's"}},
        {"*\\*", {"50% off_now \\ it's"}},
        {"*'*", {"50% off_now \\ it's", "x' OR '1'='1"}},
        {"x' OR '1'='1", {"x' OR '1'='1"}},
        {"*", {"中文合同", "合同 第二版", "café", "E4 plan", "A9 route", "a=b", "50% off_now \\ it's",
               "x' OR '1'='1", "😀 fax"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<Record_s> recs(1);
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByCondition(
            recs, {}, {}, CDBCondition().Add("Title", CDBCondition::Like, QString::fromUtf8(c.pattern)), false, false));
        std::vector<QString> titles, expected;
        for (const Record_s& r : recs)
            titles.push_back(r.Title);
        for (const char* subject : c.subjects)
            expected.push_back(QString::fromUtf8(subject));
        EXPECT_EQ(titles, expected);
    }
    // NotLike is the complement of Like, also for rows whose stored form holds escapes.
    std::vector<Record_s> recs;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByCondition(
        recs, {}, {}, CDBCondition().Add("Title", CDBCondition::NotLike, "*E4*"), false, false));
    EXPECT_EQ(recs.size(), std::size(kSubjects) - 1);
}

// Each table that searches by a pattern matches the decoded names: hexadecimal digits of the
// stored form are not found, a Chinese pattern with "?" and "*" is.
TEST_F(PatternMatchTest, EveryTableSearchesTheDecodedNames)
{
    const QString chinese = QString::fromUtf8("中文名称");
    const QString latin = QStringLiteral("E4 name");
    const QString hexDigits = QStringLiteral("*E4*");
    const QString wildcards = QString::fromUtf8("?文*称");
    const std::vector<QString> onlyLatin = {latin}, onlyChinese = {chinese};

    for (int i = 0; i < 2; ++i) {
        const QString name = i == 0 ? chinese : latin;
        CoverListInf_s cover;
        cover.CoverID = i + 1;
        cover.CoverName = name;
        ASSERT_TRUE(CDBCover::AddCover(cover));
        FooterListInf_s footer;
        footer.FooterID = i + 1;
        footer.FooterName = name;
        ASSERT_TRUE(CDBFooter::AddFooter(footer));
        BadgeList_s seal;
        seal.BadgeID = i + 1;
        seal.BadgeName = name;
        ASSERT_TRUE(CDBBadge::AddBadge(seal));
        ContactInfo_s contact;
        contact.SName = name;
        ASSERT_GT(CDBContact::AddContact(contact), 0);
        UserInfo_s user;
        user.SUserID = i + 1;
        user.SUserName = name;
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
        Group_s group;
        group.SName = name;
        ASSERT_GT(CDBGroup::AddGroup(group), 0);
    }

    for (const QString& pattern : {hexDigits, wildcards}) {
        SCOPED_TRACE(pattern.toStdString());
        const std::vector<QString>& expected = pattern == hexDigits ? onlyLatin : onlyChinese;
        std::vector<CoverListInf_s> covers;
        CDBCover::GetCovers(covers, "CoverName", pattern, QUERY_ALL);
        EXPECT_EQ(Sorted(covers, &CoverListInf_s::CoverName), expected);
        std::vector<FooterListInf_s> footers;
        CDBFooter::GetFooter(footers, pattern);
        EXPECT_EQ(Sorted(footers, &FooterListInf_s::FooterName), expected);
        std::vector<BadgeList_s> seals;
        CDBBadge::GetBadge(seals, pattern);
        EXPECT_EQ(Sorted(seals, &BadgeList_s::BadgeName), expected);
        std::vector<ContactInfo_s> contacts;
        CDBContact::GetContact(contacts, "SName", pattern, QUERY_ALL);
        EXPECT_EQ(Sorted(contacts, &ContactInfo_s::SName), expected);
        std::vector<UserInfo_s> users;
        CDBUser::GetLocalUsers(users, "SUserName", pattern);
        EXPECT_EQ(Sorted(users, &UserInfo_s::SUserName), expected);
        std::vector<Group_s> groups;
        CDBGroup::GetGroupByCond(groups, "SName", pattern);
        EXPECT_EQ(Sorted(groups, &Group_s::SName), expected);
    }
}

// A property name found through the key lists of the contacts follows the same rule.
TEST_F(PatternMatchTest, PropertyNamesMatchDecoded)
{
    Property_s p;
    p.IncID = 5;
    p.Belong = 1;
    p.SName = QString::fromUtf8("客户");
    ASSERT_TRUE(CDBProp::AddProp(p));
    ContactInfo_s contact;
    contact.SName = "Zhao";
    contact.Groups = "5";
    ASSERT_GT(CDBContact::AddContact(contact), 0);

    std::vector<ContactInfo_s> found;
    CDBContact::GetContactEx1(found, "Groups", QString::fromUtf8("客?"), QUERY_ALL);
    EXPECT_EQ(found.size(), 1u);
    CDBContact::GetContactEx1(found, "Groups", "*E5*", QUERY_ALL); // 客 is stored as =E5=AE=A2
    EXPECT_TRUE(found.empty());
}

} // namespace
