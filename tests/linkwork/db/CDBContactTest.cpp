// The contact table: round trips, the private code and the query types, the key read-back and
// the address book's searches.
#include "CClientDBManager.h"
#include "CDBContact.h"
#include "CDBProp.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// ContactID is the one listed field left at its default, because the table hands out the key.
// SName holds the text unchanged, so Names() can identify rows by it; the other text columns
// prefix it, so awkward characters pass through several columns at once.
ContactInfo_s FullContact(int isPrivate, int publicId, const QString& text)
{
    ContactInfo_s c;
    c.PublicContactID = publicId;
    c.Private = isPrivate;
    c.SName = text;
    c.Department = "dep " + text;
    c.SPosition = "pos " + text;
    c.Company = "co " + text;
    c.Address = "addr " + text;
    c.FaxTel = "010-1";
    c.FaxExt = "2";
    c.OfficeTel = "010-3";
    c.OfficeExt = "4";
    c.MobileTel = "139";
    c.Email = "a@b.c";
    c.MSN = "msn";
    c.QQ = "qq";
    c.Website = "http://x/?a=b";
    c.Province = "prov";
    c.City = "city " + text;
    c.SSection = "sec";
    c.Remark = "remark " + text;
    c.Groups = "3|12";
    return c;
}

// EXPECT rather than ASSERT, so one run reports all differing columns, each with its field name
// through #m. A field missing from this list goes unchecked, so a new column belongs here and in
// FullContact.
void ExpectSameContact(const ContactInfo_s& a, const ContactInfo_s& b)
{
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
    SAME(ContactID); SAME(PublicContactID); SAME(Private); SAME(SName); SAME(Department); SAME(SPosition);
    SAME(Company); SAME(Address); SAME(FaxTel); SAME(FaxExt); SAME(OfficeTel); SAME(OfficeExt); SAME(MobileTel);
    SAME(Email); SAME(MSN); SAME(QQ); SAME(Website); SAME(Province); SAME(City); SAME(SSection); SAME(Remark);
    SAME(Groups);
#undef SAME
}

// Keeps the order of the rows, so comparing the result also checks the order in which a query
// returns them.
std::vector<QString> Names(const std::vector<ContactInfo_s>& contacts)
{
    std::vector<QString> names;
    for (const ContactInfo_s& c : contacts)
        names.push_back(c.SName);
    return names;
}

class CDBContactTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter lives as long as the process, so two tests of this fixture do not share a
        // database name. If the connection fails, the ASSERT keeps the test body from running.
        static int n = 0;
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("contacttest%1").arg(++n)));
    }
    void TearDown() override { CClientDBManager::Disconnect(); }

    // Returns the new ContactID. Groups is replaced by the argument, empty by default, so
    // FullContact's "3|12" does not slip into a group search.
    static int Add(int isPrivate, int publicId, const QString& name, const QString& groups = QString())
    {
        ContactInfo_s c = FullContact(isPrivate, publicId, name);
        c.Groups = groups;
        return CDBContact::AddContact(c);
    }
};

TEST_F(CDBContactTest, EveryColumnRoundTripsAndTheNewKeyComesBack)
{
    const char* const texts[] = {"plain", "李四 ‘引号’ =3D", "O'Neil", "x' OR '1'='1", ""};
    int last = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ContactInfo_s contact = FullContact(0, 57, QString::fromUtf8(text));
        // A key set beforehand must be ignored: the row gets its own key, and 999 is still in the
        // record afterwards.
        contact.ContactID = 999;
        const int id = CDBContact::AddContact(contact);
        EXPECT_GT(id, last);
        last = id;
        EXPECT_EQ(contact.ContactID, 999); // the key is the result, not written into the record

        std::vector<ContactInfo_s> found;
        ASSERT_TRUE(CDBContact::GetContactEx1(found, "ContactID", QString::number(id), QUERY_ALL));
        ASSERT_EQ(found.size(), 1u);
        ContactInfo_s expected = contact;
        expected.ContactID = id;
        ExpectSameContact(found[0], expected);

        // The single-record read fills the other columns but leaves Groups as the caller had it.
        // Hence "given" survives here, while the list read above returned the stored "3|12".
        ContactInfo_s one;
        one.Groups = "given";
        ASSERT_TRUE(CDBContact::GetContact(one, id, true));
        expected.Groups = "given";
        ExpectSameContact(one, expected);
    }
}

TEST_F(CDBContactTest, PrivateCodesAndQueryTypes)
{
    Add(0, 57, "public");
    Add(1, 57, "private");
    Add(2, 0, "user");
    ContactInfo_s stored;
    // With false the number is a PublicContactID, with true a ContactID. Two rows were added with
    // 57, but the private one is stored with -1, so just the public one can answer.
    ASSERT_TRUE(CDBContact::GetContact(stored, 57, false));
    EXPECT_EQ(stored.SName, "public");
    std::vector<ContactInfo_s> list;
    ASSERT_TRUE(CDBContact::GetContact(list, QUERY_PRIVATE));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].PublicContactID, -1); // a contact of the user's own has no server id

    struct Case
    {
        int type;
        std::vector<QString> names;
    };
    // The types do not add up to a union. PUBLIC wins over PRIVATE, and PRIVATE wins over ALL.
    // Code 2 ("user") counts as public in these queries.
    const Case cases[] = {
        {QUERY_PUBLIC, {"public", "user"}},
        {QUERY_PRIVATE, {"private"}},
        {QUERY_ALL, {"public", "private", "user"}},
        {QUERY_PUBLIC | QUERY_PRIVATE, {"public", "user"}},
        {QUERY_PRIVATE | QUERY_ALL, {"private"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CDBContact::GetContact(list, QUERY_TYPE(c.type)));
        EXPECT_EQ(Names(list), c.names) << c.type;
        EXPECT_TRUE(CDBContact::GetContact(list, "SName", "*", QUERY_TYPE(c.type)));
        EXPECT_EQ(Names(list), c.names) << c.type;
    }
    // The stale entries show that a refused type also empties the list instead of leaving old
    // contacts in it.
    list.resize(2);
    EXPECT_FALSE(CDBContact::GetContact(list, QUERY_TYPE(0)));
    EXPECT_TRUE(list.empty());

    // Deletion is narrower than QUERY_PUBLIC: it removes code 0 and keeps the code 2 row, although
    // that query lists both.
    EXPECT_TRUE(CDBContact::DelAllPubContact());
    EXPECT_TRUE(CDBContact::GetContact(list, QUERY_ALL));
    EXPECT_EQ(Names(list), (std::vector<QString>{"private", "user"}));
}

TEST_F(CDBContactTest, ModifyAndDeleteByEitherKey)
{
    Add(0, 57, "pub a");
    Add(0, 57, "pub b");
    const int own = Add(1, 0, "own");

    ContactInfo_s update = FullContact(0, 57, "renamed");
    // A public contact is matched by PublicContactID, so both rows with 57 change. Were ContactID
    // used, the private row "own" would be overwritten instead.
    update.ContactID = own; // not the key of a public contact
    EXPECT_TRUE(CDBContact::ModiContact(update));
    std::vector<ContactInfo_s> list;
    CDBContact::GetContact(list, QUERY_ALL);
    EXPECT_EQ(Names(list), (std::vector<QString>{"renamed", "renamed", "own"}));
    EXPECT_EQ(list[0].PublicContactID, 57);
    EXPECT_EQ(list[0].Private, 0);

    // With Private set to 1 the match goes by ContactID, and the given PublicContactID of 0 is
    // stored as -1, as it is when adding.
    ContactInfo_s mine = FullContact(1, 0, "mine");
    mine.ContactID = own;
    EXPECT_TRUE(CDBContact::ModiContact(mine));
    ContactInfo_s back;
    ASSERT_TRUE(CDBContact::GetContact(back, own, true));
    EXPECT_EQ(back.SName, "mine");
    EXPECT_EQ(back.PublicContactID, -1);

    // A lookup that finds nothing must not touch the caller's record.
    ContactInfo_s untouched = FullContact(0, 1, "kept");
    EXPECT_FALSE(CDBContact::GetContact(untouched, 4242, true));
    EXPECT_EQ(untouched.SName, "kept");

    // Deleting by public id removes both rows with 57. Deleting a key that does not exist still
    // returns true, since the statement ran and had nothing to remove.
    EXPECT_TRUE(CDBContact::DelContact(57, false));
    EXPECT_TRUE(CDBContact::DelContact(9999, true));
    CDBContact::GetContact(list, QUERY_ALL);
    EXPECT_EQ(Names(list), std::vector<QString>{"mine"});
    EXPECT_TRUE(CDBContact::DelContact(own, true));
    CDBContact::GetContact(list, QUERY_ALL);
    EXPECT_TRUE(list.empty());
}

// A contact's Groups holds property ids joined by '|', and a "Groups" search matches the names of
// those properties. Id 12 is "Client's" and id 2 is "Partner"; id 3 has no property here.
TEST_F(CDBContactTest, AddressBookSearches)
{
    Property_s p;
    p.IncID = 12;
    p.Belong = 1;
    p.SName = QString::fromUtf8("客户 Client's");
    ASSERT_TRUE(CDBProp::AddProp(p));
    p.IncID = 2;
    p.SName = "Partner";
    ASSERT_TRUE(CDBProp::AddProp(p));

    Add(0, 1, "Zhao", "3|12");
    Add(1, 0, "Qian", "2");
    Add(0, 2, QString::fromUtf8("孙'小"), "");
    Add(1, 0, "Li", "12");

    struct Case
    {
        const char* column;
        QString pattern;
        int type;
        std::vector<QString> names;
    };
    // "Part*" must find Qian ("2") and not the holders of "12", so ids are compared whole. "*"
    // also returns the contact without groups. No property name ends in 2, so "*2" on "groups" is
    // answered by the stored ids "3|12", "2" and "12".
    const Case cases[] = {
        {"Groups", "*Client's*", QUERY_ALL, {"Zhao", "Li"}},
        {"Groups", "*Client's*", QUERY_PUBLIC, {"Zhao"}},
        {"Groups", QString::fromUtf8("客户*"), QUERY_PRIVATE, {"Li"}},
        {"Groups", "Part*", QUERY_ALL, {"Qian"}},
        {"Groups", "*", QUERY_ALL, {"Zhao", "Qian", QString::fromUtf8("孙'小"), "Li"}},
        {"groups", "*2", QUERY_ALL, {"Zhao", "Qian", "Li"}},
        {"SName", QString::fromUtf8("*'*"), QUERY_ALL, {QString::fromUtf8("孙'小")}},
        {"sname", "?i*", QUERY_ALL, {"Qian", "Li"}},
        {"SName", "x' OR '1'='1", QUERY_ALL, {}},
    };
    for (const Case& c : cases) {
        std::vector<ContactInfo_s> list(1);
        EXPECT_TRUE(CDBContact::GetContactEx1(list, c.column, c.pattern, QUERY_TYPE(c.type)));
        EXPECT_EQ(Names(list), c.names) << c.column << " " << c.pattern.toStdString();
    }
    std::vector<ContactInfo_s> list(1);
    // A column name the table lacks is refused and the list emptied. The count of four at the end
    // shows that the table and its rows are still there.
    EXPECT_FALSE(CDBContact::GetContactEx1(list, "SName; DROP TABLE TCContact", "*", QUERY_ALL));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(CDBContact::GetContact(list, "Nope", "*", QUERY_ALL));
    EXPECT_TRUE(CDBContact::GetContact(list, QUERY_ALL));
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(CDBContactTest, PublicKeyIsIndexedAlsoInAFileOfAnOlderBuild)
{
    // Looks the index up by its column rather than by its name. The lock is held around the direct
    // call on the shared connection; the lambda takes it itself, so callers need not.
    const auto indexed = [] {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        return CClientDBManager::ExecScalar(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TCContact' "
            "AND sql LIKE '%(PublicContactID)%';");
    };
    EXPECT_EQ(indexed(), 1);
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute("DROP INDEX TCContact_PublicContactID;"));
    }
    EXPECT_EQ(indexed(), 0);
    // The folder holding the database file bears the user name: for ".../contacttest6/file" this
    // yields "contacttest6". It has to be read before Disconnect, and reconnecting with it opens
    // the same file, where the dropped index must reappear.
    const QString user = QFileInfo(QFileInfo(CClientDBManager::m_strDBPath).path()).fileName();
    CClientDBManager::Disconnect();
    ASSERT_TRUE(CClientDBManager::ConnectDB(user));
    EXPECT_EQ(indexed(), 1);
}

// Runs without the fixture, and Disconnect ends any connection still open. AddContact reports
// failure as -1, which cannot be mistaken for a key because keys are positive.
TEST(ContactWithoutDatabase, WritesFail)
{
    CClientDBManager::Disconnect();
    ContactInfo_s c = FullContact(1, 0, "x");
    EXPECT_EQ(CDBContact::AddContact(c), -1);
    EXPECT_FALSE(CDBContact::ModiContact(c));
    EXPECT_FALSE(CDBContact::DelContact(1, true));
    EXPECT_FALSE(CDBContact::DelAllPubContact());
}

} // namespace
