// The twin template tables: covers and headers/footers, run through the same cases.
#include "CDBCover.h"
#include "CDBFooter.h"
#include "TableTestBase.h"

#include <algorithm>

namespace {

// The two classes behind one face, so every case runs on both tables.
struct Covers
{
    using Record = CoverListInf_s;
    static constexpr const char* kTable = "TCCoverList";
    static constexpr const char* kName = "CoverName";
    // Builds the texts from the name and the path from the id: Make(3, "Gamma", "2") gives
    // "subject Gamma", "c3.tif" and "remark Gamma". The search on Remark below relies on this
    // pattern.
    static Record Make(int id, const QString& name, const char* type)
    {
        Record r;
        r.CoverID = id;
        r.CoverName = name;
        r.CoverSubject = "subject " + name;
        r.CoverPath = QString("c%1.tif").arg(id);
        r.Type = type;
        r.Remark = "remark " + name;
        return r;
    }
    static int Key(const Record& r) { return r.CoverID; }
    static QString Name(const Record& r) { return r.CoverName; }
    // Compares the stored columns only. LocalValue and LocalText are left out because they do not
    // come from the table, and the round trip test checks them separately.
    static bool Equal(const Record& a, const Record& b)
    {
        return a.CoverID == b.CoverID && a.CoverName == b.CoverName && a.CoverSubject == b.CoverSubject
               && a.CoverPath == b.CoverPath && a.Type == b.Type && a.Remark == b.Remark;
    }
    static bool Get(int id, Record& r) { return CDBCover::GetCover(id, r); }
    // The kind is passed as int because the tests combine bits with |, and C++ does not turn an
    // int back into an enum without a cast.
    static bool GetAll(std::vector<Record>& v, int type) { return CDBCover::GetCovers(v, QUERY_TYPE(type)); }
    static bool Search(std::vector<Record>& v, const QString& column, const QString& pattern, int type)
    {
        return CDBCover::GetCovers(v, column, pattern, QUERY_TYPE(type));
    }
    // This overload takes neither a column nor a kind; it searches the names across all kinds.
    static bool SearchName(std::vector<Record>& v, const QString& pattern) { return CDBCover::GetCover(v, pattern); }
    static bool Add(Record& r) { return CDBCover::AddCover(r); }
    static bool Modify(Record& r) { return CDBCover::ModiCover(r); }
    static bool Delete(int id) { return CDBCover::DelCover(id); }
    static bool DeletePublic() { return CDBCover::DelAllPubCover(); }
};

// Offers the same member names and signatures as Covers. The typed tests reach the tables only
// through these names, so a member added to one struct is needed in the other as soon as a test
// uses it.
struct Footers
{
    using Record = FooterListInf_s;
    static constexpr const char* kTable = "TCFooterList";
    static constexpr const char* kName = "FooterName";
    // Mirrors Covers::Make with an "f" path, so id 3 gives "f3.tif".
    static Record Make(int id, const QString& name, const char* type)
    {
        Record r;
        r.FooterID = id;
        r.FooterName = name;
        r.FooterSubject = "subject " + name;
        r.FooterPath = QString("f%1.tif").arg(id);
        r.Type = type;
        r.Remark = "remark " + name;
        return r;
    }
    static int Key(const Record& r) { return r.FooterID; }
    static QString Name(const Record& r) { return r.FooterName; }
    // Leaves out LocalValue and LocalText, for the same reason as in Covers.
    static bool Equal(const Record& a, const Record& b)
    {
        return a.FooterID == b.FooterID && a.FooterName == b.FooterName && a.FooterSubject == b.FooterSubject
               && a.FooterPath == b.FooterPath && a.Type == b.Type && a.Remark == b.Remark;
    }
    static bool Get(int id, Record& r) { return CDBFooter::GetFooter(id, r); }
    static bool GetAll(std::vector<Record>& v, int type) { return CDBFooter::GetFooters(v, QUERY_TYPE(type)); }
    static bool Search(std::vector<Record>& v, const QString& column, const QString& pattern, int type)
    {
        return CDBFooter::GetFooters(v, column, pattern, QUERY_TYPE(type));
    }
    static bool SearchName(std::vector<Record>& v, const QString& pattern) { return CDBFooter::GetFooter(v, pattern); }
    static bool Add(Record& r) { return CDBFooter::AddFooter(r); }
    static bool Modify(Record& r) { return CDBFooter::ModiFooter(r); }
    static bool Delete(int id) { return CDBFooter::DelFooter(id); }
    static bool DeletePublic() { return CDBFooter::DelAllPubFooter(); }
};

// T is Covers or Footers. Since the base class depends on T, the test bodies must write this-> to
// reach AddMixed, Keys and the inherited helpers.
template <class T>
class CoverFooterTest : public TableTestBase
{
protected:
    using Record = typename T::Record;

    // Public 1 and 2, private 3 and 4, and 5 of a kind that is neither.
    void AddMixed()
    {
        const struct
        {
            int id;
            const char* name;
            const char* type;
        } rows[] = {{1, "Alpha", "1"}, {2, "Beta", "1"}, {3, "Gamma", "2"}, {4, "Delta", "2"}, {5, "Odd", "3"}};
        for (const auto& row : rows) {
            Record r = T::Make(row.id, row.name, row.type);
            // A failed ASSERT leaves only this helper, not the calling test, which would go on
            // with fewer rows.
            ASSERT_TRUE(T::Add(r));
        }
    }

    // Sorts the keys, so the tests compare which rows came back and not their order. A duplicate
    // row would still show as a repeated key.
    static std::vector<int> Keys(const std::vector<Record>& rows)
    {
        std::vector<int> keys;
        for (const Record& r : rows)
            keys.push_back(T::Key(r));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

using Tables = ::testing::Types<Covers, Footers>;
// Runs each TYPED_TEST below once per struct, so a failure names the table it belongs to by its
// type index.
TYPED_TEST_SUITE(CoverFooterTest, Tables);

TYPED_TEST(CoverFooterTest, ARecordRoundTripsWithItsOwnKeyAndKeepsTheLocalMembersOfTheTarget)
{
    using T = TypeParam;
    typename T::Record stored = T::Make(4711, Awkward(), "2");
    ASSERT_TRUE(T::Add(stored));

    typename T::Record read;
    // Set before the read to show that Get fills in the stored columns and leaves these two
    // members of the target alone.
    read.LocalValue = 9;
    read.LocalText = "mine";
    ASSERT_TRUE(T::Get(4711, read));
    EXPECT_TRUE(T::Equal(read, stored));
    EXPECT_EQ(read.LocalValue, 9);
    EXPECT_EQ(read.LocalText, QString("mine"));

    std::vector<typename T::Record> all;
    ASSERT_TRUE(T::GetAll(all, QUERY_ALL));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(T::Equal(all[0], stored));
    // GetAll creates its records anew, so the local members have their defaults here, unlike in
    // the single read above.
    EXPECT_EQ(all[0].LocalValue, 0);
    EXPECT_TRUE(all[0].LocalText.isEmpty());
}

TYPED_TEST(CoverFooterTest, TheKindBitsChooseTheRowsPublicFirst)
{
    using T = TypeParam;
    this->AddMixed();
    // The bits are not added together: public is looked at first, then private, then all. Public
    // with private gives only 1 and 2, and private with all gives only 3 and 4. Row 5, of kind
    // "3", appears only under QUERY_ALL alone.
    const struct
    {
        int type;
        std::vector<int> keys;
    } cases[] = {
        {QUERY_PUBLIC, {1, 2}},
        {QUERY_PRIVATE, {3, 4}},
        {QUERY_PUBLIC | QUERY_PRIVATE, {1, 2}},
        {QUERY_PRIVATE | QUERY_ALL, {3, 4}},
        {QUERY_ALL, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts with two leftover records, which would add extra keys if GetAll appended instead
        // of replacing the contents.
        std::vector<typename T::Record> rows(2);
        ASSERT_TRUE(T::GetAll(rows, c.type));
        EXPECT_EQ(this->Keys(rows), c.keys);
    }
    std::vector<typename T::Record> rows(2);
    // Without any kind bit the call fails, yet it still empties the vector, so the caller never
    // keeps old rows.
    EXPECT_FALSE(T::GetAll(rows, 0));
    EXPECT_TRUE(rows.empty());
}

TYPED_TEST(CoverFooterTest, DeletingThePublicRowsLeavesExactlyTheOthers)
{
    using T = TypeParam;
    this->AddMixed();
    ASSERT_TRUE(T::DeletePublic());
    std::vector<typename T::Record> rows;
    ASSERT_TRUE(T::GetAll(rows, QUERY_ALL));
    // Row 5 survives as well: the delete picks the public kind, not everything that is not
    // private.
    EXPECT_EQ(this->Keys(rows), (std::vector<int>{3, 4, 5}));
    ASSERT_TRUE(T::GetAll(rows, QUERY_PRIVATE));
    EXPECT_EQ(this->Keys(rows), (std::vector<int>{3, 4}));
}

TYPED_TEST(CoverFooterTest, SearchesTakeStarAndQuestionMarkAndMatchEveryOtherCharacterAsItIs)
{
    using T = TypeParam;
    this->AddMixed();
    // These come in pairs that differ only where an SQL wildcard would match. With '%' left
    // active, "100%*" would find 10 and 11; with '_' left active, "a_b" would find 12 and 13.
    const struct
    {
        const char* name;
        const char* type;
        int id;
    } more[] = {{"100% sure", "1", 10}, {"1000 sure", "1", 11}, {"a_b", "2", 12}, {"axb", "2", 13}};
    for (const auto& m : more) {
        typename T::Record r = T::Make(m.id, m.name, m.type);
        ASSERT_TRUE(T::Add(r));
    }
    // Stored as private, so key 20 is also expected in the private search for "*".
    typename T::Record awkward = T::Make(20, Awkward(), "2");
    ASSERT_TRUE(T::Add(awkward));

    const QString name = QString::fromLatin1(T::kName);
    // Each case combines a pattern with a kind. "?elta" finds Delta but not Beta, because '?'
    // stands for exactly one character. "remark G*" finds only row 3, whose remark was built from
    // "Gamma".
    const struct
    {
        QString column;
        QString pattern;
        int type;
        std::vector<int> keys;
    } cases[] = {
        {name, "*", QUERY_ALL, {1, 2, 3, 4, 5, 10, 11, 12, 13, 20}},
        {name, "*", QUERY_PRIVATE, {3, 4, 12, 13, 20}},
        {name, "*a*", QUERY_PUBLIC, {1, 2}},            // LIKE ignores the case of Latin letters
        {name.toLower(), "?elta", QUERY_ALL, {4}},      // a column named in another case
        {name, "100%*", QUERY_ALL, {10}},               // '%' is no wildcard
        {name, "a_b", QUERY_ALL, {12}},                 // nor is '_'
        {name, "*O'Brien*", QUERY_ALL, {20}},
        {name, QString::fromUtf8("*中文*"), QUERY_ALL, {20}},
        {"Remark", "remark G*", QUERY_ALL, {3}},
        {name, "nothing*", QUERY_ALL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        std::vector<typename T::Record> rows(1);
        // Must be true even for "nothing*": no match is a successful search with an empty result,
        // and the leftover record has to be gone.
        ASSERT_TRUE(T::Search(rows, c.column, c.pattern, c.type));
        EXPECT_EQ(this->Keys(rows), c.keys);
    }

    std::vector<typename T::Record> rows;
    // Finds the private row 20 without being given a kind, so the short search is not limited to
    // public rows.
    ASSERT_TRUE(T::SearchName(rows, QString::fromUtf8("*中文*")));
    EXPECT_EQ(this->Keys(rows), (std::vector<int>{20}));
}

TYPED_TEST(CoverFooterTest, AColumnArgumentThatIsNoColumnOfTheTableIsRefused)
{
    using T = TypeParam;
    this->AddMixed();
    // A column name cannot be bound as an SQL value, so it has to be a real column before it goes
    // into a statement. The first entry is simply unknown, the second would alter the condition,
    // and the third would add a statement of its own.
    for (const char* column : {"Nope", "Type = '1' OR 1", "1; DROP TABLE TCAudit"}) {
        SCOPED_TRACE(column);
        std::vector<typename T::Record> rows(1);
        EXPECT_FALSE(T::Search(rows, column, "*", QUERY_ALL));
        // A refusal also clears the vector, so old rows cannot be taken for a result.
        EXPECT_TRUE(rows.empty());
    }
    // The count can only be read while TCAudit still exists.
    EXPECT_EQ(this->Scalar("SELECT count(*) FROM TCAudit;"), 0);
}

TYPED_TEST(CoverFooterTest, ChangesFollowTheKeyAndATakenKeyFailsWithoutHarm)
{
    using T = TypeParam;
    this->AddMixed();

    typename T::Record duplicate = T::Make(3, "Intruder", "1");
    // Key 3 belongs to Gamma; the insert must fail and not replace that row, which the name read
    // back confirms.
    EXPECT_FALSE(T::Add(duplicate));
    typename T::Record read;
    ASSERT_TRUE(T::Get(3, read));
    EXPECT_EQ(T::Name(read), QString("Gamma"));

    // Changes the kind from "2" to "1" along with all the texts, so the update has to write every
    // column except the key.
    typename T::Record changed = T::Make(3, Awkward(), "1");
    ASSERT_TRUE(T::Modify(changed));
    ASSERT_TRUE(T::Get(3, read));
    EXPECT_TRUE(T::Equal(read, changed));

    ASSERT_TRUE(T::Delete(3));
    typename T::Record untouched = T::Make(77, "untouched", "2");
    const typename T::Record before = untouched;
    // A missing key returns false and leaves the target as it was, just like an unknown user in
    // the page allowance table.
    EXPECT_FALSE(T::Get(3, untouched));
    EXPECT_TRUE(T::Equal(untouched, before));
    std::vector<typename T::Record> rows;
    ASSERT_TRUE(T::GetAll(rows, QUERY_ALL));
    EXPECT_EQ(this->Keys(rows), (std::vector<int>{1, 2, 4, 5}));
}

TYPED_TEST(CoverFooterTest, WithoutADatabaseTheChangesFail)
{
    using T = TypeParam;
    // Closes the connection that the fixture opened, so every call below runs without a database.
    CClientDBManager::Disconnect();
    typename T::Record r = T::Make(1, "x", "1");
    EXPECT_FALSE(T::Add(r));
    EXPECT_FALSE(T::Modify(r));
    EXPECT_FALSE(T::Delete(1));
    EXPECT_FALSE(T::DeletePublic());
    std::vector<typename T::Record> rows(1);
    // Unlike the changes, the list read returns true here and empties the vector. An empty list
    // therefore does not tell a caller whether a database was connected.
    EXPECT_TRUE(T::GetAll(rows, QUERY_ALL));
    EXPECT_TRUE(rows.empty());
}

} // namespace
