// The local user table: round trips, look-ups by id and log-on id, and the pickers' searches
// (patterns, property names, permissions and seal lists matched as whole keys).
#include "CClientDBManager.h"
#include "CDBCondition.h"
#include "CDBProp.h"
#include "CDBUser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stores users through CDBUser, reads them back and compares either whole records, field by field,
// or just the list of ids found. FullUser gives the records their contents, and a test then
// overrides the few fields it is about. The fixture connects a database before a test body runs
// and closes it afterwards, because CDBUser works on the one database the manager holds open.
// Searches over Groups also need the property table, so names go in there before the users are
// searched.
UserInfo_s FullUser(int id, const QString& text)
{
    UserInfo_s u;
    u.SUserID = id;
    u.LoginID = "login " + text;
    u.SPassWord = "5f933566e6a228758725650790720349";
    u.SUserName = "name " + text;
    u.OrgID = 12;
    u.SPosition = "pos " + text;
    u.FaxTel = "010-1";
    u.FaxExt = "2";
    u.OfficeTel = "010-3";
    u.OfficeExt = "4";
    u.MobileTel = "139";
    u.Permission = "1|13|26";
    u.Email = "a@b.c";
    u.FaxToEMail = true;
    u.MSN = "msn " + text;
    u.QQ = "qq";
    u.BadgeList = "3|12";
    u.CC = "cc " + text;
    u.SendCC = "sendcc";
    u.PersonalChannel = 7;
    u.CheckExp = QString::fromUtf8("U1→U2");
    u.BadgeExp = "U1B3";
    u.Province = "prov " + text;
    u.City = "city";
    u.SSection = "sec";
    // The flags hold both values, true here and false for Enable, so a read that gave the same
    // answer for every flag would fail the comparison.
    u.DefaultNum = true;
    u.Enable = false;
    u.Remark = "remark " + text;
    u.Groups = "3|12";
    return u;
}

void ExpectSameUser(const UserInfo_s& a, const UserInfo_s& b)
{
// The stringized member names the field in the failure text, and EXPECT goes on after a mismatch,
// so one run shows every field that differs. A field added to UserInfo_s has to be added here too,
// or its loss goes unnoticed.
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
    SAME(SUserID); SAME(LoginID); SAME(SPassWord); SAME(SUserName); SAME(OrgID); SAME(SPosition); SAME(FaxTel);
    SAME(FaxExt); SAME(OfficeTel); SAME(OfficeExt); SAME(MobileTel); SAME(Permission); SAME(Email); SAME(FaxToEMail);
    SAME(MSN); SAME(QQ); SAME(BadgeList); SAME(CC); SAME(SendCC); SAME(PersonalChannel); SAME(CheckExp);
    SAME(BadgeExp); SAME(Province); SAME(City); SAME(SSection); SAME(DefaultNum); SAME(Enable); SAME(Remark);
    SAME(Groups);
#undef SAME
}

// Keeps the order of the list, so comparing the result also checks the order in which a search
// returns its rows.
std::vector<int> Ids(const std::vector<UserInfo_s>& users)
{
    std::vector<int> ids;
    for (const UserInfo_s& u : users)
        ids.push_back(u.SUserID);
    return ids;
}

class CDBUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static because the framework builds a new fixture object for each test: the counter goes
        // on to usertest1, usertest2 and so on, and tests of one run do not meet each other's
        // rows.
        static int n = 0;
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("usertest%1").arg(++n)));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    // Returns void because ASSERT_TRUE needs it. The id is what a user's Groups list refers to,
    // the name is what a search is typed with.
    static void AddProp(int incId, const QString& name)
    {
        Property_s p;
        p.IncID = incId;
        p.Belong = 1;
        p.SName = name;
        ASSERT_TRUE(CDBProp::AddProp(p));
    }
};

TEST_F(CDBUserTest, EveryColumnRoundTrips)
{
    // Besides plain text: Chinese with quotes, a quote that would end an SQL literal, the LIKE
    // wildcards with a backslash, and an empty text.
    const char* const texts[] = {"plain", "张三 '=' 测试", "x' OR '1'='1", "100%_\\", ""};
    int id = 100;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        UserInfo_s user = FullUser(++id, QString::fromUtf8(text));
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
        std::vector<UserInfo_s> users;
        // The search by column fills Groups as well, so the whole record can be compared with what
        // was stored.
        ASSERT_TRUE(CDBUser::GetLocalUsersEx1(users, "SUserID", QString::number(id)));
        ASSERT_EQ(users.size(), 1u);
        ExpectSameUser(users[0], user);

        // Every other read leaves Groups as the record had it.
        UserInfo_s back;
        // A marker no stored row has. If GetLocalUser wrote the field, "3|12" would stand here
        // instead.
        back.Groups = "given";
        ASSERT_TRUE(CDBUser::GetLocalUser(id, back));
        UserInfo_s expected = user;
        expected.Groups = "given";
        ExpectSameUser(back, expected);
    }
    std::vector<UserInfo_s> users;
    ASSERT_TRUE(CDBUser::GetLocalUsers(users));
    ASSERT_EQ(users.size(), std::size(texts));
    // The row does hold "3|12"; the full list leaves the field of its fresh records empty.
    EXPECT_TRUE(users[0].Groups.isEmpty());
}

TEST_F(CDBUserTest, LookUpsByIdAndLogOnId)
{
    UserInfo_s user = FullUser(7, "x");
    user.LoginID = QString::fromUtf8("Zhang'San=中");
    ASSERT_TRUE(CDBUser::AddLocalUser(user));

    UserInfo_s found;
    // Latin letters match without regard to case, while the apostrophe, the equals sign and the
    // Chinese character have to be found as they are.
    EXPECT_TRUE(CDBUser::GetLocalUser(QString::fromUtf8("zhang'san=中"), found));
    EXPECT_EQ(found.SUserID, 7);
    UserInfo_s untouched = FullUser(99, "kept");
    // A beginning of the id, a piece of SQL and a trailing wildcard: the log-on id is compared as
    // a whole value, not as a pattern.
    for (const QString& login : {QString("Zhang"), QString("' OR '1'='1"), QString("Zhang'San=%")})
        EXPECT_FALSE(CDBUser::GetLocalUser(login, untouched)) << login.toStdString();
    EXPECT_FALSE(CDBUser::GetLocalUser(8, untouched));
    // A failed look-up must not write to the caller's record, so it still equals a freshly built
    // one.
    ExpectSameUser(untouched, FullUser(99, "kept"));

    // The key is the server's: a second row with it is refused, an update never changes it.
    EXPECT_FALSE(CDBUser::AddLocalUser(user));
    user.SUserName = "renamed";
    EXPECT_TRUE(CDBUser::ModiLocalUser(user));
    EXPECT_TRUE(CDBUser::GetLocalUser(7, found));
    EXPECT_EQ(found.SUserName, "renamed");
    EXPECT_EQ(found.OrgID, 12);
    UserInfo_s missing = FullUser(1234, "m");
    // An update that meets no row still counts as success and does not insert one, as the next
    // look-up shows.
    EXPECT_TRUE(CDBUser::ModiLocalUser(missing));
    EXPECT_FALSE(CDBUser::GetLocalUser(1234, found));
}

TEST_F(CDBUserTest, DeletingKeepsExactlyTheGivenUser)
{
    for (int id : {1, 2, 3}) {
        UserInfo_s u = FullUser(id, "d");
        ASSERT_TRUE(CDBUser::AddLocalUser(u));
    }
    EXPECT_TRUE(CDBUser::DelLocalUser(3));
    // The argument is the id to spare, not the one to delete.
    EXPECT_TRUE(CDBUser::DelAllUser(2));
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    EXPECT_EQ(Ids(users), std::vector<int>{2});
    // No row has id 77, so there is nothing to spare and the table ends up empty.
    EXPECT_TRUE(CDBUser::DelAllUser(77));
    CDBUser::GetLocalUsers(users);
    EXPECT_TRUE(users.empty());
}

TEST_F(CDBUserTest, SearchesByPatternPropertyPermissionAndSeals)
{
    AddProp(2, "Finance");
    AddProp(12, QString::fromUtf8("销售 Sales"));
    struct Row
    {
        int id;
        const char* name;
        const char* groups;
        const char* permission;
        const char* badges;
    };
    // The lists are chosen to tell keys from substrings: "113|14" contains the text 13 but not the
    // key 13, and "3|12" contains 1 and 2 but neither as a key.
    const Row rows[] = {
        {1, "Alice", "3|12", "1|13", "3|12"},
        {2, "Bob", "2", "113|14", "13"},
        {3, "Carol's", "", "13|14", " "},
        {4, "D%_", "12", "14", ""},
    };
    for (const Row& r : rows) {
        UserInfo_s u = FullUser(r.id, "s");
        u.SUserName = r.name;
        u.Groups = r.groups;
        u.Permission = r.permission;
        u.BadgeList = r.badges;
        ASSERT_TRUE(CDBUser::AddLocalUser(u));
    }
    // A user stored before the Groups column existed has no value in it.
    ASSERT_TRUE(CClientDBManager::Execute("UPDATE TCLocalUser SET Groups = NULL WHERE SUserID = 4;"));

    // Matches rows 1 ("1|13") and 3 ("13|14"), not row 2 ("113|14").
    const CDBCondition approvers = CDBCondition().Add("Permission", CDBCondition::HasKey, "13");
    // Matches rows 2, 3 and 4. Of these just row 2 has a seal, since a blank or empty list counts
    // as none.
    const CDBCondition sealers = CDBCondition().Add("Permission", CDBCondition::HasKey, "14");
    struct Case
    {
        const char* what;
        std::function<bool(std::vector<UserInfo_s>&)> search;
        std::vector<int> ids;
    };
    // "Fin*" finds property 2 and so Bob, not Alice, whose key is 12. "*" on Groups takes Carol's
    // empty text but not row 4's null. With "groups" in lower case "*2" gives rows 1 and 2, whose
    // stored lists end in 2, though no property name does. An empty seal list finds nobody on its
    // own, but together with a permission it sets no limit.
    const std::vector<Case> cases = {
        {"name pattern", [](auto& u) { return CDBUser::GetLocalUsers(u, "SUserName", "*o*"); }, {2, 3}},
        {"name case", [](auto& u) { return CDBUser::GetLocalUsers(u, "susername", "ALICE"); }, {1}},
        {"apostrophe", [](auto& u) { return CDBUser::GetLocalUsers(u, "SUserName", "*'*"); }, {3}},
        {"literal % _", [](auto& u) { return CDBUser::GetLocalUsers(u, "SUserName", "D%_"); }, {4}},
        {"question", [](auto& u) { return CDBUser::GetLocalUsers(u, "SUserName", "B?b"); }, {2}},
        {"property name", [](auto& u) { return CDBUser::GetLocalUsersEx1(u, "Groups", "*Sales*"); }, {1}},
        {"property chinese", [](auto& u) { return CDBUser::GetLocalUsersEx1(u, "Groups", QString::fromUtf8("销售*")); }, {1}},
        {"property 2", [](auto& u) { return CDBUser::GetLocalUsersEx1(u, "Groups", "Fin*"); }, {2}},
        {"groups star", [](auto& u) { return CDBUser::GetLocalUsersEx1(u, "Groups", "*"); }, {1, 2, 3}},
        {"groups lower", [](auto& u) { return CDBUser::GetLocalUsersEx1(u, "groups", "*2"); }, {1, 2}},
        {"approvers", [&](auto& u) { return CDBUser::GetLocalUsersByPermission(u, "SUserName", "*", approvers); }, {1, 3}},
        {"sealers", [&](auto& u) { return CDBUser::GetLocalUserWithBadges(u, "SUserName", "*", sealers); }, {2}},
        {"seal 3", [&](auto& u) { return CDBUser::GetLocalUsers(u, "BadgeList", QStringList{"3"}); }, {1}},
        {"seal 1 or 13", [&](auto& u) { return CDBUser::GetLocalUsers(u, "BadgeList", QStringList{"1", "13"}); }, {2}},
        {"no seal", [&](auto& u) { return CDBUser::GetLocalUsers(u, "BadgeList", QStringList{}); }, {}},
        {"seal and perm", [&](auto& u) { return CDBUser::GetLocalUsersByPermission(u, "BadgeList", QStringList{"12", "13"}, sealers); }, {2}},
        {"perm only", [&](auto& u) { return CDBUser::GetLocalUsersByPermission(u, "BadgeList", QStringList{}, sealers); }, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Starts with a blank entry, so a search that appended instead of replacing would show an
        // extra id.
        std::vector<UserInfo_s> users(1);
        EXPECT_TRUE(c.search(users)) << c.what;
        EXPECT_EQ(Ids(users), c.ids) << c.what;
    }

    // Columns come from a fixed list; anything else is refused.
    std::vector<UserInfo_s> users(1);
    EXPECT_FALSE(CDBUser::GetLocalUsers(users, "SUserName = SUserName OR 1", "*"));
    // A refused search empties the list too, so a caller cannot take old rows for results.
    EXPECT_TRUE(users.empty());
    EXPECT_FALSE(CDBUser::GetLocalUsersEx1(users, "Nope", "*"));
    // The column inside a condition is checked as well, not just the one passed by name.
    EXPECT_FALSE(CDBUser::GetLocalUsersByPermission(users, "SUserName", "*",
                                                    CDBCondition().Add("Permission) OR (1", CDBCondition::HasKey, "1")));
}

} // namespace
