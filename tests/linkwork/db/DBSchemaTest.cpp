// Table creation and the migration lists, on files of this build and of older ones.
#include "CClientDBManager.h"
#include "CDBFolder.h"
#include "CppSQLite3Query.h"
#include "DBSchema.h"
#include "DBTestUtil.h"
#include "DaoSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DBTestUtil;

namespace {

// The whole schema as the engine keeps it, to compare before and after.
QStringList Schema(CDaoDatabase& db)
{
    QStringList sql;
    CDaoRecordset rs(&db);
    // The order by name makes two snapshots comparable even if a rebuild moved a table's row
    // inside sqlite_master.
    rs.Open("SELECT name, sql FROM sqlite_master ORDER BY name;");
    for (; !rs.IsEOF(); rs.MoveNext())
        sql << rs.GetFieldText(0) + ": " + rs.GetFieldText(1);
    return sql;
}

// Gives the first column of the first row, or -1 when the query has no row. An aggregate such as
// max() over an empty table still has one row, so it does not take the -1 path.
int64_t Scalar(CDaoDatabase& db, const char* sql)
{
    CDaoRecordset rs(&db);
    rs.Open(sql);
    return rs.IsEOF() ? -1 : rs.GetFieldInt64(0);
}

class DBSchemaTest : public ::testing::Test
{
protected:
    // The connection in CClientDBManager is static and would outlive the test, so it is closed
    // here before the next test connects.
    void TearDown() override { CClientDBManager::Disconnect(); }
    QTemporaryDir dir;
};

TEST_F(DBSchemaTest, ListsHoldTheRowsOfThisBuild)
{
    // Counts and end rows are pinned by hand: adding or removing a row in one of these lists fails
    // here until the number is changed as well.
    EXPECT_EQ(DBSchema::TableCreationOrder().size(), 22u);
    EXPECT_STREQ(DBSchema::TableCreationOrder().front().table, "TCLocalUser");
    EXPECT_STREQ(DBSchema::TableCreationOrder().back().table, "TCDatabaseID");
    EXPECT_EQ(DBSchema::ColumnsToAdd().size(), 20u); // 19 rows and the end row
    EXPECT_EQ(DBSchema::ColumnTypesToChange().size(), 11u);
    EXPECT_STREQ(DBSchema::StatementList().front().statement, "");
    EXPECT_STREQ(DBSchema::ColumnsToDrop().front().table, "");
}

TEST_F(DBSchemaTest, AFileOfThisBuildIsLeftAsItIs)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("schema"));
    CDaoDatabase& db = CClientDBManager::m_DB;
    const QStringList before = Schema(db);
    // Run twice so that the second pass works on the result of the first; a pass that is not
    // repeatable would show up in the comparison of the schema.
    DBSchema::RunMigrations(db);
    DBSchema::RunMigrations(db);
    EXPECT_EQ(Schema(db), before);
    // The long-text columns are text: a text far over 255 characters is kept whole.
    const QString longText(100000, QChar(u'5'));
    db.Execute("INSERT INTO TCFaxRecord(TargetNum) VALUES(:t);", {{"t", longText}});
    CDaoRecordset rs(&db);
    rs.Open("SELECT TargetNum FROM TCFaxRecord;");
    EXPECT_EQ(rs.GetFieldText(0), longText);
}

TEST_F(DBSchemaTest, AFileOfAnOlderBuildGainsTheNewColumnsAndKeepsItsRows)
{
    // An older file: fax table without the six later columns, users without Enable and Groups,
    // folders without ParentID.
    QDir().mkpath(UserDir("oldie"));
    {
        // The inner scope closes this handle before ConnectDB opens the same file. The password
        // has to be the one of DaoSettings, or the connect could not read what is written here.
        CDaoDatabase old;
        old.Create(DBFile("oldie"), DaoSettings::DatabasePassword());
        old.Execute("create table TCFaxRecord(RecID INTEGER PRIMARY KEY AUTOINCREMENT, RecType integer, FolderID integer,"
                    " Title text, TargetNum text, CCNum text, CopyNum text, SuccessNum text, FailedNum text);");
        old.Execute("INSERT INTO TCFaxRecord(RecType, FolderID, Title) VALUES(1, 19, 'old fax');");
        old.Execute("create table TCLocalUser(SUserID INTEGER PRIMARY KEY AUTOINCREMENT, LoginID text);");
        old.Execute("INSERT INTO TCLocalUser(SUserID, LoginID) VALUES(7, 'oldie');");
        old.Execute("create table TCFolderInf(FolderID INTEGER PRIMARY KEY AUTOINCREMENT, CanModi integer,"
                    " FolderName text, Remark text);");
        old.Execute("INSERT INTO TCFolderInf(FolderID, CanModi, FolderName, Remark) VALUES(1, 0, 'x', 'x');");
        // Folders 1 and 4 get the filler 'x' so that a rewrite by the connect can be seen; folder
        // 101 stands for one the user made and has to keep its name.
        old.Execute("INSERT INTO TCFolderInf(FolderID, CanModi, FolderName, Remark) VALUES(4, 0, 'x', 'x');");
        old.Execute("INSERT INTO TCFolderInf(FolderID, CanModi, FolderName, Remark) VALUES(101, 1, 'mine', '');");
    }
    ASSERT_TRUE(CClientDBManager::ConnectDB("oldie"));
    for (const char* column : {"SendCh", "OrderNum", "DefaultCC", "MailFax", "CardID", "TradeID"})
        EXPECT_TRUE(CClientDBManager::IsTabItemExist("TCFaxRecord", column)) << column;
    EXPECT_TRUE(CClientDBManager::IsTabItemExist("TCLocalUser", "Enable"));
    EXPECT_TRUE(CClientDBManager::IsTabItemExist("TCLocalUser", "Groups"));
    EXPECT_TRUE(CClientDBManager::IsTabItemExist("TCAudit", "BadeFile")); // made whole when missing

    // The lock is held to the end of the test because the query stays open on the shared
    // connection. The mutex is recursive, so calls below on this thread may take it again.
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    CppSQLite3Query query;
    query.Open("SELECT * FROM TCFaxRecord;");
    ASSERT_FALSE(query.IsEOF());
    EXPECT_EQ(query.GetStringField("Title"), QString("old fax"));
    // The old row has no values for the added columns: text reads back as an empty string and a
    // number as 0.
    EXPECT_EQ(query.GetStringField("OrderNum"), QString());
    EXPECT_EQ(query.GetIntField("SendCh"), 0);

    // The system folders were written with their parents on this very connect.
    FolderInf_s received;
    ASSERT_TRUE(CDBFolder::GetFolder(4, received));
    EXPECT_EQ(received.ParentID, 2);
    EXPECT_EQ(received.FolderName, QString::fromUtf8("接收成功"));
    FolderInf_s mine;
    ASSERT_TRUE(CDBFolder::GetFolder(101, mine));
    EXPECT_EQ(mine.FolderName, QString("mine"));
}

TEST_F(DBSchemaTest, ATypeChangeOfAffinityAndADropRebuildTheTableAndKeepRowsAndCounter)
{
    CDaoDatabase db;
    db.Create(dir.filePath("t.kq"), "k");
    db.Execute("create table TCSample(RecID INTEGER PRIMARY KEY AUTOINCREMENT, Num integer, Name text, Gone text);");
    for (int i = 0; i < 5; ++i)
        db.Execute("INSERT INTO TCSample(Num, Name, Gone) VALUES(:n, :s, 'g');", {{"n", i}, {"s", QString("n%1").arg(i)}});
    // Keys 1 to 5 were given out and 4 rows remain, so the AUTOINCREMENT counter (5) is now ahead
    // of the highest key (4). Only in this state does a lost counter become visible after a
    // rebuild.
    db.Execute("DELETE FROM TCSample WHERE RecID = 5;");

    DBSchema::ChangeColumnTypes(db, {{"TCSample", "Num", "text"}, {"", "", ""}});
    // The names are in lower case on purpose: table and column have to be found without regard to
    // case.
    DBSchema::DropColumns(db, {{"tcsample", "gone"}, {"", ""}});

    EXPECT_FALSE(db.HasColumn("TCSample", "Gone"));
    const auto columns = db.GetColumns("TCSample");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1].type, "text");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM TCSample;"), 4);
    {
        CDaoRecordset rs(&db);
        // RecID 3 is the row of i = 2, hence "n2". The field type is that of the stored value, so
        // this shows that the number itself became text and not just the declared type.
        rs.Open("SELECT Num, Name FROM TCSample WHERE RecID = 3;");
        EXPECT_EQ(rs.GetFieldType(0), DaoFieldType::Text);
        EXPECT_EQ(rs.GetFieldText(1), QString("n2"));
    }
    // No helper table of the two rebuilds may stay behind.
    EXPECT_EQ(db.GetTableNames(), std::vector<std::string>{"TCSample"});
    db.Execute("INSERT INTO TCSample(Num) VALUES('x');");
    // A rebuild that lost the counter would go on from the highest key, 4, and give out 5.
    EXPECT_EQ(Scalar(db, "SELECT max(RecID) FROM TCSample;"), 6); // key 5 is not handed out again
}

TEST_F(DBSchemaTest, AFailedRebuildLeavesTheTableAsItWas)
{
    CDaoDatabase db;
    db.Create(dir.filePath("f.kq"), "k");
    db.Execute("create table TCSample(RecID INTEGER PRIMARY KEY AUTOINCREMENT, Gone text);");
    db.Execute("INSERT INTO TCSample(Gone) VALUES('keep');");
    db.Execute("create table TCSample__rebuild(x);"); // the rename inside the rebuild fails
    // Taken after the blocking table was made, so the comparison covers both tables and would also
    // show a half-finished rebuild.
    const QStringList before = Schema(db);
    EXPECT_THROW(DBSchema::DropColumns(db, {{"TCSample", "Gone"}, {"", ""}}), CDaoException);
    EXPECT_EQ(Schema(db), before);
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM TCSample WHERE Gone = 'keep';"), 1);
}

TEST_F(DBSchemaTest, PassesStopAtTheEndRowAndSkipWhatIsDone)
{
    CDaoDatabase db;
    db.Create(dir.filePath("p.kq"), "k");
    db.Execute("create table A(x integer);");
    // The sum stays 1 because the pass ends before the third row; 3 would mean that it ran on.
    DBSchema::RunStatements(db, {{"INSERT INTO A VALUES(1);"}, {""}, {"INSERT INTO A VALUES(2);"}});
    EXPECT_EQ(Scalar(db, "SELECT sum(x) FROM A;"), 1);
    // "Y" names the column just added as "y", and SQLite refuses a duplicate column name, so the
    // pass must skip it: x and y make 2 columns. A missing table is skipped too, not created.
    DBSchema::AddColumns(db, {{"A", "y", "text"}, {"A", "Y", "text"}, {"Missing", "z", "text"}, {"", "", ""}});
    EXPECT_EQ(db.GetColumns("A").size(), 2u);
    EXPECT_FALSE(db.HasTable("Missing"));
    // Unlike AddColumns, this pass does not skip a missing table: the error of the statement
    // reaches the caller.
    EXPECT_THROW(DBSchema::RunStatements(db, {{"INSERT INTO Missing VALUES(1);"}, {""}}), CDaoException);
}

} // namespace
