// The group and property tables: round trips, keys, memberships and their join with contacts
// and users, and names from key lists matched as whole keys.
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBGroup.h"
#include "CDBProp.h"
#include "CDBUser.h"

#include <gtest/gtest.h>

namespace {

// Exercises CDBGroup and CDBProp by writing filled records, reading them back and comparing them
// field by field. One table holds both groups, with Belong 0, and memberships, whose Belong is the
// group's key and whose InID and IType name the member. FullGroup and FullProp derive distinct
// texts from one argument, so a column read into the wrong field shows up. IncID is not set for a
// group because AddGroup returns the key, whereas a property brings its own.
Group_s FullGroup(int belong, int inId, int iType, const QString& text)
{
    Group_s g;
    g.LocalValue1 = 5; // local: neither stored nor read
    g.InID = inId;
    g.Belong = belong;
    g.IType = iType;
    g.ID = "id " + text;
    g.SName = text;
    g.SValue = "value " + text;
    g.Sort = 3;
    g.Remark = QString(400, QChar(0x6587)) + text; // a long text
    g.Enable = 1;
    g.Use1 = "u1 " + text;
    g.Use2 = "u2";
    g.Use3 = "u3";
    return g;
}

Property_s FullProp(int incId, int belong, int sort, const QString& text)
{
    Property_s p;
    p.IncID = incId;
    // Ten times the key, so that the two columns cannot be mixed up unnoticed: key 3 gives InID
    // 30.
    p.InID = incId * 10;
    p.Belong = belong;
    p.ID = "id " + text;
    p.SName = text;
    p.SValue = "value " + text;
    p.Sort = sort;
    p.Remark = "remark " + text;
    p.Enable = 1;
    p.Use1 = "u1";
    p.Use2 = "u2 " + text;
    p.Use3 = "u3";
    return p;
}

// Works only where the two records are called a and b; a failure prints the field's name.
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
// LocalValue1 is left out because it is not stored: 5 goes in and 0 comes back.
void ExpectSameGroup(const Group_s& a, const Group_s& b)
{
    SAME(IncID); SAME(InID); SAME(Belong); SAME(IType); SAME(ID); SAME(SName); SAME(SValue); SAME(Sort); SAME(Remark);
    SAME(Enable); SAME(Use1); SAME(Use2); SAME(Use3);
}
void ExpectSameProp(const Property_s& a, const Property_s& b)
{
    SAME(IncID); SAME(InID); SAME(Belong); SAME(ID); SAME(SName); SAME(SValue); SAME(Sort); SAME(Remark); SAME(Enable);
    SAME(Use1); SAME(Use2); SAME(Use3);
}
#undef SAME

// Keeps the order of the rows, so comparing the result checks the sorting as well.
template <class T>
std::vector<QString> Names(const std::vector<T>& rows)
{
    std::vector<QString> names;
    for (const T& r : rows)
        names.push_back(r.SName);
    return names;
}

class CDBGroupPropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static because each test gets a new fixture object; the count gives every test a
        // database name of its own within the run.
        static int n = 0;
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("grouptest%1").arg(++n)));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }
};

// Plain text, non-ASCII text with quotes and an equals sign, text that reads as SQL, and the empty
// string.
const char* const kTexts[] = {"plain", "同事 '组' =", "x' OR '1'='1", ""};

TEST_F(CDBGroupPropTest, GroupRowsRoundTripAndNeverShareAKey)
{
    int last = 0;
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        Group_s group = FullGroup(0, 0, 10, QString::fromUtf8(text));
        const int key = CDBGroup::AddGroup(group);
        EXPECT_GT(key, last); // a second new group with the same InID 0 still gets a key of its own
        last = key;
        Group_s back;
        ASSERT_TRUE(CDBGroup::GetGroupByInc(key, back));
        EXPECT_EQ(back.LocalValue1, 0);
        Group_s expected = group;
        // The key is taken from the return value; the record passed in is not relied on to carry
        // it.
        expected.IncID = key;
        ExpectSameGroup(back, expected);

        // As the client does: the new key goes into InID at once.
        back.InID = key;
        back.SName += "!";
        EXPECT_TRUE(CDBGroup::ModiGroup(back));
        Group_s again;
        ASSERT_TRUE(CDBGroup::GetGroupByInc(key, again));
        ExpectSameGroup(again, back);
    }
    // A missing key must leave the caller's record alone.
    Group_s untouched = FullGroup(0, 0, 10, "kept");
    EXPECT_FALSE(CDBGroup::GetGroupByInc(9999, untouched));
    EXPECT_EQ(untouched.SName, "kept");
}

TEST_F(CDBGroupPropTest, MembershipsAreAddedOnceAndJoinedWithContactsAndUsers)
{
    ContactInfo_s contact;
    contact.Private = 1;
    contact.SName = QString::fromUtf8("王五");
    contact.Company = "Co";
    contact.FaxTel = "1";
    const int contactId = CDBContact::AddContact(contact);
    UserInfo_s user;
    user.SUserID = 300;
    user.SUserName = "User's name";
    user.FaxTel = "2";
    user.Remark = "r";
    ASSERT_TRUE(CDBUser::AddLocalUser(user));

    Group_s group = FullGroup(0, 0, 10, "team");
    const int g = CDBGroup::AddGroup(group);
    Group_s m1 = FullGroup(g, contactId, 1, "m1");
    m1.Sort = 1;
    const int k1 = CDBGroup::AddGroup(m1);
    // The row exists already, so its key is returned and no second row is made. New groups differ:
    // they get a key each, even with equal InID and Belong.
    EXPECT_EQ(CDBGroup::AddGroup(m1), k1); // the same membership again
    Group_s m2 = FullGroup(g, 300, 2, "m2");
    m2.Sort = 0;
    const int k2 = CDBGroup::AddGroup(m2);
    EXPECT_NE(k1, k2);
    Group_s gone = FullGroup(g, 4242, 0, "gone"); // a contact that no longer exists
    gone.Sort = 2;
    CDBGroup::AddGroup(gone);

    std::vector<Group_s> rows(1);
    ASSERT_TRUE(CDBGroup::GetUserList(g, rows));
    // Ordered by Sort, 0 then 1 then 2, although m1 was added before m2.
    EXPECT_EQ(Names(rows), (std::vector<QString>{"m2", "m1", "gone"}));

    std::vector<ContactInfo_s> members(1);
    ASSERT_TRUE(CDBGroup::GetUserList(g, members));
    // Three memberships give two members: nothing has the id 4242, so the join drops that row.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].ContactID, contactId);
    EXPECT_EQ(members[0].Private, 1);
    EXPECT_EQ(members[0].SName, QString::fromUtf8("王五"));
    EXPECT_EQ(members[0].Company, "Co");
    // The user comes after the contact although its membership has the lower Sort, so this
    // overload does not order by Sort alone. ContactID carries the user's id here, and Private 2
    // tells the row from a contact's.
    EXPECT_EQ(members[1].ContactID, 300);
    EXPECT_EQ(members[1].Private, 2);
    EXPECT_EQ(members[1].SName, "User's name");
    EXPECT_EQ(members[1].FaxTel, "2");
    EXPECT_TRUE(members[1].Company.isEmpty());

    ASSERT_TRUE(CDBGroup::GetGroupList(rows));
    // Only rows with Belong 0 count as groups; the four rows below are this one and its three
    // memberships.
    EXPECT_EQ(Names(rows), std::vector<QString>{"team"});
    ASSERT_TRUE(CDBGroup::GetGroupAll(rows));
    EXPECT_EQ(rows.size(), 4u);

    // Deleting the group leaves its members until they are removed themselves.
    EXPECT_TRUE(CDBGroup::DelGroup(g));
    EXPECT_TRUE(CDBGroup::GetUserList(g, rows));
    EXPECT_EQ(rows.size(), 3u);
    // Group, InID and IType together pick one membership; the form with the group alone, further
    // down, removes all that are left, including the one without a contact.
    EXPECT_TRUE(CDBGroup::DelGroupMember(g, 300, 2));
    EXPECT_TRUE(CDBGroup::GetUserList(g, members));
    EXPECT_EQ(members.size(), 1u);
    EXPECT_TRUE(CDBGroup::DelGroupMember(g));
    EXPECT_TRUE(CDBGroup::GetUserList(g, rows));
    EXPECT_TRUE(rows.empty());
    // The table is already empty at this point, and deleting nothing still counts as success.
    EXPECT_TRUE(CDBGroup::DelAllGroup());
}

TEST_F(CDBGroupPropTest, GroupSearchAndNamesFromKeyLists)
{
    std::vector<int> keys;
    for (const char* name : {"Sales", "Sales'North", "Support", "50%"}) {
        Group_s g = FullGroup(0, 0, 10, QString::fromUtf8(name));
        keys.push_back(CDBGroup::AddGroup(g));
    }
    // Its name fits "Sales*" and its Use1 fits "u1 S*", yet no case expects it: the search covers
    // groups, not memberships.
    Group_s member = FullGroup(keys[0], 1, 0, "Sales member");
    CDBGroup::AddGroup(member);

    struct Case
    {
        const char* column;
        const char* pattern;
        std::vector<QString> names;
    };
    // Column names ignore case. In "5?%" the question mark stands for the 0 and the percent sign
    // for itself, so "50%" is found; in "5?_" the underscore is literal too, so nothing is.
    const Case cases[] = {
        {"SName", "Sales*", {"Sales", "Sales'North"}},
        {"sname", "*'*", {"Sales'North"}},
        {"SName", "5?%", {"50%"}},
        {"SName", "5?_", {}},
        {"Use1", "u1 S*", {"Sales", "Sales'North", "Support"}},
    };
    for (const Case& c : cases) {
        std::vector<Group_s> rows(1);
        EXPECT_TRUE(CDBGroup::GetGroupByCond(rows, c.column, c.pattern));
        EXPECT_EQ(Names(rows), c.names) << c.pattern;
    }
    std::vector<Group_s> rows(1);
    // The column has to be a known name. Anything else is refused, and the list is emptied all the
    // same.
    EXPECT_FALSE(CDBGroup::GetGroupByCond(rows, "SName LIKE '%' OR 1", "*"));
    EXPECT_TRUE(rows.empty());

    const QString k0 = QString::number(keys[0]), k1 = QString::number(keys[1]);
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList(""), QString());
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList("   "), QString());
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList(" " + k0 + " "), "Sales");
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList(k0 + "|" + k1), "Sales|Sales'North");
    // Keys match whole: if the first key is 1, this list asks for 19, which is not there. The
    // second entry is no key at all and matches nothing.
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList(k0 + "9|x' OR '1'='1"), QString());
}

// An engine error or a missing database is told apart from no match.
TEST_F(CDBGroupPropTest, NameListsTellAnErrorFromNoMatch)
{
    // Starts as false, so the true below must have been set by the call.
    bool ok = false;
    EXPECT_EQ(CDBProp::GetPropNameByIncList("404", &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList(" ", &ok), QString());
    EXPECT_TRUE(ok);

    {
        // Held over both statements, so that no other thread using this mutex finds the table
        // missing between them.
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute("DROP TABLE TCGroup;"));
        // The table exists but lacks the column the lookup reads, so the statement itself fails,
        // unlike a key that is merely absent.
        ASSERT_TRUE(CClientDBManager::Execute("CREATE TABLE TCGroup(IncID integer);")); // no SName
    }
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList("1", &ok), QString());
    EXPECT_FALSE(ok);

    CClientDBManager::Disconnect();
    // Set back to true so that the false below comes from the call and is not left over.
    ok = true;
    EXPECT_EQ(CDBProp::GetPropNameByIncList("1", &ok), QString());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(CDBGroup::GetGroupNameByIncList("1", &ok), QString());
    EXPECT_FALSE(ok);
}

TEST_F(CDBGroupPropTest, PropertiesRoundTripUpsertAndList)
{
    int key = 0;
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        ++key;
        // Sort falls as the key rises, 9 for key 1 down to 6 for key 4, so that order by Sort and
        // order by key differ.
        Property_s prop = FullProp(key, 1, 10 - key, QString::fromUtf8(text));
        ASSERT_TRUE(CDBProp::AddProp(prop));
        Property_s back;
        ASSERT_TRUE(CDBProp::GetPropByInc(key, back));
        ExpectSameProp(back, prop);
        prop.SName += "!";
        prop.ID = "a=b";
        ASSERT_TRUE(CDBProp::ModiProp(prop));
        ASSERT_TRUE(CDBProp::GetPropByInc(key, back));
        ExpectSameProp(back, prop);
    }
    // A key the server already gave is not stored twice.
    Property_s dup = FullProp(1, 1, 0, "dup");
    EXPECT_FALSE(CDBProp::AddProp(dup));

    std::vector<Property_s> props(1);
    // All properties so far have Belong 1, and this call lists those with Belong 0; the row put in
    // beforehand must go too.
    EXPECT_TRUE(CDBProp::GetPropSyllabi(props));
    EXPECT_TRUE(props.empty());
    Property_s category = FullProp(12, 0, 0, "category");
    ASSERT_TRUE(CDBProp::AddProp(category));
    EXPECT_TRUE(CDBProp::GetPropSyllabi(props));
    EXPECT_EQ(Names(props), std::vector<QString>{"category"});
    EXPECT_TRUE(CDBProp::GetPropList(1, props));
    EXPECT_EQ(props.size(), std::size(kTexts));
    EXPECT_EQ(props.front().IncID, int(std::size(kTexts))); // by Sort
    EXPECT_TRUE(CDBProp::GetPropList(7, props));
    EXPECT_TRUE(props.empty());
    EXPECT_TRUE(CDBProp::GetPropAll(props));
    // Ordered by key: by Sort the category, with 0, would come first.
    EXPECT_EQ(props.front().IncID, 1);
    EXPECT_EQ(props.back().IncID, 12);

    // The name as ModiProp left it, with the mark added in the loop above.
    EXPECT_EQ(CDBProp::GetPropNameByIncList("1"), "plain!");
    EXPECT_EQ(CDBProp::GetPropNameByIncList("12"), "category"); // 1 and 2 are no part of 12
    EXPECT_EQ(CDBProp::GetPropNameByIncList("1|12"), "plain!|category");
    EXPECT_EQ(CDBProp::GetPropNameByIncList(" "), QString());

    EXPECT_TRUE(CDBProp::DelProp(12));
    EXPECT_FALSE(CDBProp::GetPropByInc(12, category));
    EXPECT_TRUE(CDBProp::DelAllProp());
    EXPECT_TRUE(CDBProp::GetPropAll(props));
    EXPECT_TRUE(props.empty());
}

} // namespace
