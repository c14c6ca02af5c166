// The helpers every table class runs its statements through: reading rows through a column
// list, the insert with the read-back of its key, and what an engine error or a closed
// database gives. A table of the test's own keeps them apart from any one table class.
#include "CDBColumns.h"
#include "TableRows.h"
#include "TableTestBase.h"

#include <thread>
#include <vector>

namespace {

struct Row
{
    int Key = -7;
    QString Name = QStringLiteral("untouched");
    QString Tail = QStringLiteral("untouched");
};

const CDBColumns<Row>& Columns()
{
    static const CDBColumns<Row> columns({{"Key", &Row::Key}, {"Name", &Row::Name}, {"Tail", &Row::Tail}});
    return columns;
}

const char kCreate[] = "CREATE TABLE TTest(Key INTEGER PRIMARY KEY AUTOINCREMENT, Name text, Tail text);";
const char kInsert[] = "INSERT INTO TTest(Name, Tail) VALUES(:name, :tail);";
const char kMaxKey[] = "SELECT max(Key) from TTest;";

DaoParams Texts(const QString& name, const QString& tail)
{
    return {{QStringLiteral("name"), TableRows::Stored(name)}, {QStringLiteral("tail"), TableRows::Stored(tail)}};
}

// True when another thread can take the database lock now: no helper kept it.
bool LockIsFree()
{
    bool free = false;
    std::thread other([&] {
        free = CClientDBManager::m_Mutex.try_lock();
        if (free)
            CClientDBManager::m_Mutex.unlock();
    });
    other.join();
    return free;
}

class TableRowsTest : public TableTestBase
{
protected:
    void SetUp() override
    {
        TableTestBase::SetUp();
        Exec(kCreate);
    }
};

TEST_F(TableRowsTest, RowsReadThroughTheColumnListAndInsertsGiveTheirKeys)
{
    EXPECT_EQ(TableRows::Insert("test", kInsert, Texts("O'Brien = 50%", "first"), kMaxKey), 1);
    EXPECT_EQ(TableRows::Insert("test", kInsert, Texts(QString::fromUtf8("中文"), "second"), kMaxKey), 2);

    Row row;
    ASSERT_TRUE(TableRows::ReadFirst("test", "SELECT * FROM TTest WHERE Key = 1;", {}, row, Columns().RowReader()));
    EXPECT_EQ(row.Key, 1);
    EXPECT_EQ(row.Name, "O'Brien = 50%");
    EXPECT_EQ(row.Tail, "first");

    // A reader that stops before a column leaves that member as it was.
    Row head;
    ASSERT_TRUE(TableRows::ReadFirst("test", "SELECT * FROM TTest WHERE Key = 2;", {}, head,
                                     Columns().RowReaderBefore("Tail")));
    EXPECT_EQ(head.Name, QString::fromUtf8("中文"));
    EXPECT_EQ(head.Tail, "untouched");

    // No row: false, and the record keeps what it held.
    Row none;
    EXPECT_FALSE(TableRows::ReadFirst("test", "SELECT * FROM TTest WHERE Key = 9;", {}, none, Columns().RowReader()));
    EXPECT_EQ(none.Key, -7);
    EXPECT_EQ(none.Name, "untouched");

    // The rows are appended to what the list holds, in the statement's order.
    std::vector<Row> rows(1);
    ASSERT_TRUE(TableRows::AppendAll("test", "SELECT * FROM TTest ORDER BY Key DESC;", {}, rows,
                                     Columns().RowReader()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Key, -7);
    EXPECT_EQ(rows[1].Tail, "second");
    EXPECT_EQ(rows[2].Tail, "first");

    EXPECT_EQ(TableRows::JoinedTexts("test", "TTest", "Name", "Key", " 2|1 "), QString::fromUtf8("O'Brien = 50%|中文"));
    EXPECT_EQ(TableRows::JoinedTexts("test", "TTest", "Name", "Key", "12"), QString());
    EXPECT_TRUE(LockIsFree());
}

TEST_F(TableRowsTest, EngineErrorsGiveTheFailedResultAndReleaseTheLock)
{
    ASSERT_EQ(TableRows::Insert("test", kInsert, Texts("a", "b"), kMaxKey), 1);

    EXPECT_EQ(TableRows::Insert("test", "INSERT INTO TTest(Key, Name) VALUES(1, 'again');", {}, kMaxKey), -1);
    EXPECT_FALSE(TableRows::Change("test", "INSERT INTO TTest(Key, Name) VALUES(1, 'again');"));
    EXPECT_FALSE(TableRows::Change("test", "UPDATE TMissing SET Name = 'x';"));
    Row row;
    EXPECT_FALSE(TableRows::ReadFirst("test", "SELECT * FROM TMissing;", {}, row, Columns().RowReader()));
    std::vector<Row> rows;
    EXPECT_FALSE(TableRows::AppendAll("test", "SELECT * FROM TMissing;", {}, rows, Columns().RowReader()));
    EXPECT_EQ(TableRows::JoinedTexts("test", "TMissing", "Name", "Key", "1"), QString());
    EXPECT_TRUE(LockIsFree());

    EXPECT_EQ(Scalar("SELECT count(*) FROM TTest;"), 1);
}

TEST_F(TableRowsTest, WithoutDatabaseReadsFindNothingAndWritesFail)
{
    CClientDBManager::Disconnect();
    EXPECT_EQ(TableRows::Insert("test", kInsert, Texts("a", "b"), kMaxKey), -1);
    EXPECT_FALSE(TableRows::Change("test", kInsert, Texts("a", "b")));
    Row row;
    EXPECT_FALSE(TableRows::ReadFirst("test", "SELECT * FROM TTest;", {}, row, Columns().RowReader()));
    std::vector<Row> rows;
    EXPECT_TRUE(TableRows::AppendAll("test", "SELECT * FROM TTest;", {}, rows, Columns().RowReader()));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(TableRows::JoinedTexts("test", "TTest", "Name", "Key", "1"), QString());
}

} // namespace
