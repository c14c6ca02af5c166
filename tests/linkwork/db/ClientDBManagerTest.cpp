// The database manager on real encrypted files under the test's data folder.
#include "CClientDBManager.h"
#include "CServer.h"
#include "CppSQLite3Query.h"
#include "DBTestUtil.h"
#include "DaoSettings.h"
#include "FileRightsBindRoot.h"
#include "FileSizeLimit.h"
#include "SqlBuffer.h"
#include "Utf8Escapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace DBTestUtil;

namespace {

// Exercises the database manager from connect to disconnect: making a user's folder and file,
// compacting it at later connects, recovering from failures, and running statements and reads. The
// open database, its path and its lock are static members of CClientDBManager, so a test works on
// whatever was connected last and the fixture closes it at the end. Statements are run under the
// manager's lock through Count and Exec. Checks on the file itself come after Disconnect, when
// nothing holds it open.
const QStringList kAllTables = [] {
    QStringList names{"TCLocalUser", "TCContact", "TCBadgeList", "TCFooterList", "TCCoverList", "TCOrganization",
                      "TCFaxRecord", "TCFolderInf", "TCBlacklist", "TCInternalCode", "TCInternationalCode",
                      "TCAudit", "TCFaxPageCfg", "TCAdvertisement", "TCChannelConfig", "TCFaxRecordTemp",
                      "TCGlobalCfg", "TCChStatus", "TCProperty", "TCGroup", "TCUsrCfg", "TCDatabaseID"};
    // Lists compare in order, so the names are sorted to match the order expected of OpenTables. A
    // table added to the schema must be added here as well.
    names.sort();
    return names;
}();

// Tells whether a file was replaced or used in place: a copy renamed over the old file brings a
// new number, writing into the file keeps the old one. Gives 0 when the file cannot be examined.
ino_t Inode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class ClientDBManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { CClientDBManager::Disconnect(); }

    // Passes on the scalar's own conventions: 0 for a null and -1 when no row comes back. The
    // mutex is recursive, so a test that already holds it may call this.
    static int Count(const char* sql)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        return CClientDBManager::ExecScalar(sql);
    }
    // A failed assertion here returns from Exec alone; the calling test is marked failed but runs
    // on.
    static void Exec(const char* sql)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        ASSERT_TRUE(CClientDBManager::Execute(sql));
    }
    // Adds n fax records with a text that does not compress away.
    static void AddFaxRecords(int n)
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        // One transaction around the loop spares a commit for each of up to 3000 rows.
        CClientDBManager::m_DB.BeginTrans();
        for (int i = 0; i < n; ++i) {
            SqlBuffer sql;
            // Record 27, for example, gets the title "fax 27 " followed by 200 times the letter b,
            // as 27 % 26 is 1.
            FormatSql(sql, "INSERT INTO TCFaxRecord(RecType, FolderID, Title) VALUES(%d, %d, %s);", 1, 4,
                      SqlText(QString("fax %1 %2").arg(i).arg(QString(200, QChar(u'a' + i % 26)))).c_str());
            CClientDBManager::Execute(sql);
        }
        CClientDBManager::m_DB.CommitTrans();
    }
};

TEST_F(ClientDBManagerTest, FirstConnectMakesTheUserTreeAndAnEncryptedFileWithEveryTable)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("alice"));
    for (const char* sub : {"Fax/Receive", "Fax/Send", "Record/Receive", "Record/Send", "Badges", "Covers", "Footers"})
        EXPECT_TRUE(QFileInfo(UserDir("alice") + sub).isDir()) << sub;
    EXPECT_EQ(CClientDBManager::m_strDBPath, DBFile("alice"));
    EXPECT_TRUE(CClientDBManager::m_DB.IsOpen());
    // Equality works both ways: a missing table fails the test, and so does one that is not in the
    // list.
    EXPECT_EQ(OpenTables(), kAllTables);
    EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf;"), 23);
    EXPECT_EQ(Count("SELECT count(*) FROM TCDatabaseID;"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM TCUsrCfg;"), 1);

    CClientDBManager::Disconnect();
    EXPECT_FALSE(PlainShellCanRead(DBFile("alice")));
    // An unencrypted SQLite file keeps its CREATE statements as readable text, so a table name
    // found in the bytes would give it away.
    EXPECT_FALSE(ReadAll(DBFile("alice")).contains("TCFolderInf"));
}

TEST_F(ClientDBManagerTest, LaterConnectsCompactKeepEveryRowAndLeaveNoScratchFile)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("bob"));
    AddFaxRecords(3000);
    // Leaves 10 of 3000 records. The emptied pages stay in the file, which is what gives the next
    // connect something to compact.
    Exec("DELETE FROM TCFaxRecord WHERE RecID > 10;");
    Exec("INSERT INTO TCBlacklist(BlackNum, Remark) VALUES('5550100', 'x');");
    CClientDBManager::Disconnect();
    // Taken after closing, with the emptied pages still counted; the bound of a quarter further
    // down relies on that.
    const qint64 before = QFileInfo(DBFile("bob")).size();

    ASSERT_TRUE(CClientDBManager::ConnectDB("bob"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCFaxRecord;"), 10);
    EXPECT_EQ(Count("SELECT count(*) FROM TCBlacklist;"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf;"), 23);
    CClientDBManager::Disconnect();

    EXPECT_LT(QFileInfo(DBFile("bob")).size(), before / 4); // the free pages are gone
    // Neither the compact copy nor the file set aside during the exchange may remain.
    const QStringList files = QDir(UserDir("bob")).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{"user.kq"});
    EXPECT_FALSE(PlainShellCanRead(DBFile("bob")));
    EXPECT_EQ(QFileInfo(DBFile("bob")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0); // still the owner's only

    // Keys are not handed out again after a compaction.
    ASSERT_TRUE(CClientDBManager::ConnectDB("bob"));
    Exec("INSERT INTO TCFaxRecord(RecType) VALUES(0);");
    // Records 11 to 3000 are gone, so counting on from the highest row would give 11. 3001 shows
    // that the engine's key counter came through the copy.
    EXPECT_EQ(Count("SELECT max(RecID) FROM TCFaxRecord;"), 3001);
}

TEST_F(ClientDBManagerTest, ACompactedFileOpensWithThePasswordThroughTheEnginesShell)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("ivy"));
    AddFaxRecords(30);
    CClientDBManager::Disconnect();
    // The number of the file as first made, to prove later that the second connect put another
    // file in its place.
    const ino_t created = Inode(DBFile("ivy"));
    ASSERT_TRUE(CClientDBManager::ConnectDB("ivy"));
    CClientDBManager::Disconnect();
    ASSERT_NE(Inode(DBFile("ivy")), created); // the file is the compact copy

    QProcess shell;
    // Error messages join the normal output, so a wrong key shows up in the final comparison
    // instead of being lost.
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlcipher"), {DBFile("ivy")});
    // The key has to come before the first statement that reads the file, or SQLCipher cannot
    // decrypt it.
    shell.write("PRAGMA key='" + DaoSettings::DatabasePassword() + "';\nSELECT count(*) FROM TCFaxRecord;\n");
    // End of input makes the shell leave; without it the wait below would run into its limit.
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(shell.readAll()).trimmed(), "30");
}

TEST_F(ClientDBManagerTest, AFileWrittenByAnEarlierBuildOpensWithEveryRow)
{
    // Made and compacted by an earlier build: three fax records and one user folder.
    ASSERT_TRUE(QDir().mkpath(UserDir("earlier")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVIFAX_DB_FIXTURES "/earlier-build-user.kq"), DBFile("earlier")));
    // A copied file takes over the rights of its source, which may be read-only, while the connect
    // has to write to it.
    QFile::setPermissions(DBFile("earlier"), QFile::ReadOwner | QFile::WriteOwner);
    for (int connect = 0; connect < 2; ++connect) { // as it was, then as this build compacted it
        SCOPED_TRACE(connect);
        ASSERT_TRUE(CClientDBManager::ConnectDB("earlier"));
        QStringList titles;
        {
            // The block ends the query and frees the lock before the counts and the disconnect
            // that follow.
            std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
            CppSQLite3Query query;
            query.Open("SELECT Title FROM TCFaxRecord ORDER BY RecID;");
            for (; !query.IsEOF(); query.MoveNext())
                titles << DecodeUtf8Escapes(query.GetStringField("Title"));
        }
        EXPECT_EQ(titles, (QStringList{QString::fromUtf8("采购合同 2026"), "It's a fax", "Quarterly report"}));
        EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf WHERE FolderID = 101;"), 1);
        // The 23 system folders and the user's own folder 101.
        EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf;"), 24);
        CClientDBManager::Disconnect();
    }
}

TEST_F(ClientDBManagerTest, LogOnIdsThatAreNotOneFolderNameAreRefused)
{
    // Gives the manager an open database and a path, so that the loop can tell a refused id from
    // one that changed something.
    ASSERT_TRUE(CClientDBManager::ConnectDB("carol"));
    const QString path = CClientDBManager::m_strDBPath;
    const QStringList usersBefore = QDir(UserDir("")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Empty, the two dot names, both kinds of separator, an embedded null character and an
    // absolute path. The null is put in as a QChar because a plain literal would end there.
    const QStringList refused{"", ".", "..", "../carol", "a/b", "a\\b", QString("a") + QChar(u'\0') + "b", "/abs"};
    for (const QString& id : refused) {
        EXPECT_FALSE(CClientDBManager::ConnectDB(id)) << id.toStdString();
        // A refused id still closes what was open: carol's database goes with the first round, but
        // the path stays hers.
        EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
        EXPECT_EQ(CClientDBManager::m_strDBPath, path);
    }
    EXPECT_EQ(QDir(UserDir("")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), usersBefore);
    // Where the files would have landed had ".." been taken as a folder name.
    EXPECT_FALSE(QFileInfo::exists(UserDir("") + "../user.kq"));
    EXPECT_FALSE(QFileInfo::exists(UserDir("") + "../Fax"));
}

// "Alice" and "alice" are one user in the user table, and so one folder and one database.
TEST_F(ClientDBManagerTest, ALogOnIdInAnotherLatinCaseOpensTheSameDatabase)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("Alicia"));
    Exec("INSERT INTO TCBlacklist(BlackNum, Remark) VALUES('5550100', 'x');");
    CClientDBManager::Disconnect();

    ASSERT_TRUE(CClientDBManager::ConnectDB("aLICIA"));
    // The path keeps the spelling of the first connect. On a file system that tells case apart,
    // the second spelling would otherwise make a new folder and an empty database.
    EXPECT_EQ(CClientDBManager::m_strDBPath, DBFile("Alicia"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCBlacklist;"), 1);
    const QStringList users = QDir(UserDir("")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(users.contains("Alicia"));
    EXPECT_FALSE(users.contains("aLICIA"));
}

// A table that cannot be made fails the connect as a whole: nothing of the schema step stays.
TEST_F(ClientDBManagerTest, ATableThatCannotBeMadeRollsTheSchemaBackAndCloses)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("hank"));
    Exec("DROP TABLE TCContact;");      // made again before the blocked table
    Exec("DROP TABLE TCBlacklist;");
    // Tables and views share one set of names in SQLite, so while this view stands there can be no
    // table called TCBlacklist.
    Exec("CREATE VIEW TCBlacklist AS SELECT 1 AS BlackID;");
    CClientDBManager::Disconnect();

    EXPECT_FALSE(CClientDBManager::ConnectDB("hank"));
    EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
    EXPECT_EQ(QDir(UserDir("hank")).entryList(QDir::Files), QStringList{"user.kq"}); // no copy left

    // Opened past the manager, whose own connect would try to build the schema again and hide what
    // the failed one left.
    CDaoDatabase raw;
    raw.Open(DBFile("hank"), DaoSettings::DatabasePassword());
    // This table could be made before the blocked one was reached, so its absence shows that the
    // whole step was undone.
    EXPECT_FALSE(raw.HasTable("TCContact"));
    EXPECT_FALSE(raw.HasTable("TCBlacklist"));
    raw.Close();
}

// A disk with no room left: a new user's file cannot be made, and a known user's cannot be brought
// to its layout (the system folders are written at every connect). Either way the connect fails
// with the reason kept for the caller to tell, and nothing of the known user's is lost. Another
// refusal is not taken for want of space.
TEST_F(ClientDBManagerTest, AFullDiskFailsTheConnectAndKeepsTheReason)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("kate"));
    AddFaxRecords(5);
    CClientDBManager::Disconnect();
    // A known user, whose existing file has to be written, and a new one, whose file has to be
    // made.
    for (const char* user : {"kate", "newcomer"}) {
        SCOPED_TRACE(user);
        bool opened = true;
        {
            // No file may grow past 1024 bytes while this object lives. The block ends it before
            // the checks, and so before kate's file is opened again.
            FileSizeLimit full(1024);
            ASSERT_TRUE(full.Active());
            opened = CClientDBManager::ConnectDB(user);
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
        // The limit is met as a file that may not grow (EFBIG): the reason names it.
        EXPECT_TRUE(CClientDBManager::LastErrorIsNoSpace());
        EXPECT_TRUE(CClientDBManager::LastErrorText().contains(QStringLiteral("（文件过大）")))
            << CClientDBManager::LastErrorText().toStdString();
    }
    ASSERT_TRUE(CClientDBManager::ConnectDB("kate"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCFaxRecord;"), 5);
    EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf;"), 23);
    // Gives the error state a different cause, so the next check shows that the answer about space
    // follows the latest error.
    EXPECT_FALSE(CClientDBManager::Guard(
        "test", false, [] { return CClientDBManager::Execute("INSERT INTO NoSuchTable VALUES(1);"); }));
    EXPECT_FALSE(CClientDBManager::LastErrorIsNoSpace());
    // A fault of the statement: the engine's English is for the log, the user reads the code.
    EXPECT_EQ(CClientDBManager::LastErrorText(), QStringLiteral("数据库出错（代码 1）"));
}

// The user's folder cannot be made, each time for a reason that stops the super-user too: the
// folder and the system's words for it are kept for the caller, the refusal is not taken for want
// of space, and once the reason is gone the same log-on id opens its database.
TEST_F(ClientDBManagerTest, AUserFolderThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    // Without the trailing slash, path() in the next line gives the parent folder; with it, it
    // would give the same folder again.
    const QString users = QDir::cleanPath(UserDir(""));
    const QString data = QFileInfo(users).path();
    const QFileDevice::Permissions usual = QFile::permissions(data);
    // Each case sets up its obstacle, calls the connect it is handed and clears the obstacle
    // again, so one loop body can judge them all.
    const struct {
        const char* what;
        const char* reason;
        std::function<void(const std::function<void()>&)> around;
    } cases[] = {
        {"data folder closed to writing", "权限被拒绝",
         [&](const std::function<void()>& connect) {
             // Readable and enterable but not writable, so no folder can be made inside. The loop
             // puts the usual rights back after the connect.
             ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
             // Lives until the end of the lambda and so covers the connect; file rights alone do
             // not stop the super-user.
             const FileRightsBindRoot bound;
             ASSERT_TRUE(bound.Active());
             connect();
         }},
        {"read-only file system", "只读文件系统",
         [&](const std::function<void()>& connect) {
             // An empty read-only file system laid over the data folder: the users' folder is
             // hidden and cannot be made anew. Mounting needs the super-user's rights.
             ASSERT_EQ(::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", MS_RDONLY, "size=64k"), 0)
                 << std::strerror(errno);
             connect();
             // Uncovers the real data folder again, which the connect at the end of the round
             // needs.
             ASSERT_EQ(::umount2(QFile::encodeName(data).constData(), 0), 0) << std::strerror(errno);
         }},
        {"a file where the users' folder goes", "不是文件夹",
         [&](const std::function<void()>& connect) {
             QFile file(users);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.close();
             connect();
             // The plain file has to go, or the second connect would meet the same obstacle.
             ASSERT_TRUE(QFile::remove(users));
         }},
    };
    ASSERT_TRUE(CClientDBManager::ConnectDB("carol"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the users' folder gone, the connect has to make it first and so runs into the
        // obstacle of the case.
        QDir(users).removeRecursively();
        bool opened = true;
        c.around([&opened] { opened = CClientDBManager::ConnectDB("demo2"); });
        ASSERT_TRUE(QFile::setPermissions(data, usual));
        EXPECT_FALSE(opened);
        EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
        QString reason;
        // Names the folder that was wanted, even where the step that failed was making its parent.
        EXPECT_EQ(CClientDBManager::UnmadeUserFolder(&reason), users + "/demo2");
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        EXPECT_FALSE(CClientDBManager::LastErrorIsNoSpace());
        EXPECT_EQ(CClientDBManager::LastErrorText(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(QFileInfo::exists(users + "/demo2"));

        ASSERT_TRUE(CClientDBManager::ConnectDB("demo2"));
        // A successful connect clears the remembered folder, so a caller is not told of an old
        // failure.
        EXPECT_TRUE(CClientDBManager::UnmadeUserFolder().isEmpty());
        CClientDBManager::Disconnect();
    }
}

TEST_F(ClientDBManagerTest, AFileThatDoesNotOpenWithThePasswordIsLeftAloneNotReplaced)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("dave"));
    CClientDBManager::Disconnect();
    const QByteArray original = ReadAll(DBFile("dave"));
    {
        QSettings settings(DaoSettings::SettingsFile(), QSettings::IniFormat);
        // The manager now gets a password from the settings that does not fit dave's file, as if
        // the file were foreign or damaged.
        settings.setValue("Database/Password", "OtherPass1");
    }
    const bool opened = CClientDBManager::ConnectDB("dave");
    // Removed before the checks, so the last connect of this test uses the original password
    // again.
    QFile::remove(DaoSettings::SettingsFile());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
    // Byte for byte the same: the failed attempt neither wrote to the file nor put a new one in
    // its place.
    EXPECT_EQ(ReadAll(DBFile("dave")), original);
    EXPECT_EQ(QDir(UserDir("dave")).entryList(QDir::Files), QStringList{"user.kq"});
    EXPECT_TRUE(CClientDBManager::ConnectDB("dave"));
}

TEST_F(ClientDBManagerTest, FailedCompactionKeepsTheData)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("erin"));
    AddFaxRecords(50);
    CClientDBManager::Disconnect();
    const ino_t original = Inode(DBFile("erin"));

    // The compact copy cannot be written: a folder stands where it would go.
    ASSERT_TRUE(QDir().mkpath(DBFile("erin") + ".compact"));
    // Compaction is a convenience: when it fails, the connect goes on with the file as it is.
    EXPECT_TRUE(CClientDBManager::ConnectDB("erin"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCFaxRecord;"), 50);
    CClientDBManager::Disconnect();
    EXPECT_EQ(Inode(DBFile("erin")), original); // used in place, not replaced
    QDir().rmdir(DBFile("erin") + ".compact");

    // With the way clear the next connect compacts again and still has everything.
    EXPECT_TRUE(CClientDBManager::ConnectDB("erin"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCFaxRecord;"), 50);
    CClientDBManager::Disconnect();
    // Another file number proves that the compaction was taken up again and not given up for good
    // after one failure.
    EXPECT_NE(Inode(DBFile("erin")), original);
    EXPECT_EQ(QDir(UserDir("erin")).entryList(QDir::Files), QStringList{"user.kq"});
}

TEST_F(ClientDBManagerTest, FilesLeftByACrashInTheMiddleOfACompactionAreRecovered)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("fred"));
    AddFaxRecords(20);
    CClientDBManager::Disconnect();
    const QString file = DBFile("fred");
    // The bytes of a good file with 20 records, from which each round lays out its own wreck.
    const QByteArray data = ReadAll(file);

    struct Crash
    {
        const char* what;
        // When true, the good data exists under the set-aside name and whatever stands at user.kq
        // must not be preferred to it.
        bool setAside;          // the data sits in "user.kq_"
        // An empty text differs from nullptr here: it leaves a file of zero bytes, not none.
        const char* mainFile;   // what is left at user.kq (nullptr: nothing)
        const char* scratch;    // what is left at user.kq.compact
    };
    const Crash crashes[] = {
        {"set aside, copy not started", true, nullptr, nullptr},
        {"set aside, copy half written", true, "SQLite format 3\0 half a copy", nullptr},
        {"set aside, copy empty", true, "", nullptr},
        {"copy half written beside the file", false, "", "partial copy bytes"},
    };
    for (const Crash& crash : crashes) {
        SCOPED_TRACE(crash.what);
        // Clears what the round before left, including its unfinished copy, so that a round cannot
        // pass on old files.
        QFile::remove(file);
        QFile::remove(file + "_");
        QFile::remove(file + ".unfinished");
        if (crash.setAside) {
            WriteAll(file + "_", data);
            if (crash.mainFile)
                WriteAll(file, QByteArray(crash.mainFile));
        } else {
            WriteAll(file, data);
        }
        if (crash.scratch)
            WriteAll(file + ".compact", crash.scratch);

        ASSERT_TRUE(CClientDBManager::ConnectDB("fred"));
        EXPECT_EQ(Count("SELECT count(*) FROM TCFaxRecord;"), 20);
        CClientDBManager::Disconnect();
        EXPECT_FALSE(QFileInfo::exists(file + "_"));
        EXPECT_FALSE(QFileInfo::exists(file + ".compact"));
        if (crash.setAside && crash.mainFile) { // the unfinished copy is kept aside, not deleted
            // Both the written file and this comparison build the bytes from a C string, which
            // ends at its first null character. The second case therefore writes and expects the
            // 15 characters "SQLite format 3".
            EXPECT_EQ(ReadAll(file + ".unfinished"), QByteArray(crash.mainFile));
        }
    }
}

TEST_F(ClientDBManagerTest, EmptyLogOnIdOnlyCloses)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("gina"));
    const QString path = CClientDBManager::m_strDBPath;
    // Returns false because nothing is open afterwards, though closing is all that was asked.
    EXPECT_FALSE(CClientDBManager::ConnectDB(""));
    EXPECT_FALSE(CClientDBManager::m_DB.IsOpen());
    // The path still names the last database that was open.
    EXPECT_EQ(CClientDBManager::m_strDBPath, path);
}

TEST_F(ClientDBManagerTest, ScalarAndFieldReadsFollowTheStoredValue)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("hank"));
    EXPECT_EQ(Count("SELECT max(BlackID) FROM TCBlacklist;"), 0);            // a null
    EXPECT_EQ(Count("SELECT BlackID FROM TCBlacklist WHERE BlackID = 1;"), -1); // no row
    // Texts and a null go where numbers will be asked for, to pin down the conversions that the
    // reads below rely on.
    Exec("INSERT INTO TCAdvertisement(ID, Type, Content, Remark, Data) VALUES(1, 40000, '12', NULL, ' -7x');");
    // Held to the end of the test, because the query reads from the shared connection row by row.
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    CppSQLite3Query query;
    query.Open("SELECT * FROM TCAdvertisement;");
    ASSERT_FALSE(query.IsEOF());
    EXPECT_EQ(query.GetIntField("Type"), 40000);
    // Finds the column Content in spite of the lower case, and reads its text '12' as a number.
    EXPECT_EQ(query.GetIntField("content"), 12);
    EXPECT_EQ(query.GetIntField("Remark"), 0);
    // Leading blanks are skipped and reading stops at the first character that is no digit: " -7x"
    // gives -7.
    EXPECT_EQ(query.GetIntField("Data"), -7);
    EXPECT_EQ(query.GetStringField("Remark"), QString());
    EXPECT_EQ(query.GetStringField("Type"), QString("40000"));
    EXPECT_DOUBLE_EQ(query.GetFloatField("Remark"), 0.0);
    // An unknown column throws instead of giving 0, which would look the same as a null.
    EXPECT_THROW(query.GetIntField("NoSuchField"), CDaoException);
}

TEST_F(ClientDBManagerTest, TablesAndColumnsAreFoundWithoutRegardToCase)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("ivan"));
    EXPECT_TRUE(CClientDBManager::IsTabExist("TCLocalUser"));
    EXPECT_TRUE(CClientDBManager::IsTabExist("tclocaluser"));
    EXPECT_FALSE(CClientDBManager::IsTabExist("sqlite_sequence")); // the engine's own
    EXPECT_FALSE(CClientDBManager::IsTabExist("sqlite_master"));
    EXPECT_TRUE(CClientDBManager::IsTabItemExist("TCLocalUser", "groups"));
    EXPECT_FALSE(CClientDBManager::IsTabItemExist("TCLocalUser", "NoSuchColumn"));
    // A missing table is answered like a missing column and raises no error.
    EXPECT_FALSE(CClientDBManager::IsTabItemExist("NoSuchTable", "Groups"));
}

TEST_F(ClientDBManagerTest, WithNoDatabaseOpenNothingRunsAndNothingCrashes)
{
    CClientDBManager::Disconnect();
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    EXPECT_FALSE(CClientDBManager::Execute("DELETE FROM TCFaxRecord;"));
    EXPECT_FALSE(CClientDBManager::Execute("DELETE FROM TCFaxRecord WHERE RecID = :id;", {{"id", 1}}));
    // The same -1 as for a query without a row, so a caller cannot tell the two apart by the
    // number.
    EXPECT_EQ(CClientDBManager::ExecScalar("SELECT 1;"), -1);
    EXPECT_FALSE(CClientDBManager::IsTabExist("TCFaxRecord"));
    EXPECT_FALSE(CClientDBManager::IsTabItemExist("TCFaxRecord", "RecID"));
    CppSQLite3Query query;
    query.Open("SELECT * FROM TCFaxRecord;");
    // The query counts as finished at once, so the usual loop over its rows does not run.
    EXPECT_TRUE(query.IsEOF());
}

TEST_F(ClientDBManagerTest, AnEngineErrorGivesTheFailedResultAndFreesTheLock)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("jane"));
    // The failing statement leaves the function before its return of 1, and Guard hands back the
    // second argument instead. -5 is used because the body could not give it.
    const int result = CClientDBManager::Guard("test", -5, [] {
        CClientDBManager::Execute("INSERT INTO NoSuchTable VALUES(1);");
        return 1;
    });
    EXPECT_EQ(result, -5);
    // Another thread can take the lock now.
    auto other = std::async(std::launch::async, [] {
        // Has to be tried on another thread: the mutex is recursive, so the thread that still held
        // it would get it again.
        const bool got = CClientDBManager::m_Mutex.try_lock();
        if (got)
            CClientDBManager::m_Mutex.unlock();
        return got;
    });
    EXPECT_TRUE(other.get());
}

TEST_F(ClientDBManagerTest, ValuesCannotChangeAStatement)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("kate"));
    // Pasted in as it is, the quote and bracket would end the insert, the DELETE would empty the
    // folder table and the dashes would hide the rest. The wildcards, equals signs and Chinese
    // test the encoding.
    const QString hostile = QString::fromUtf8("x'); DELETE FROM TCFolderInf; -- 50% _a_ =b= 中文");
    SqlBuffer sql;
    FormatSql(sql, "INSERT INTO TCBlacklist(BlackNum, Remark) VALUES(%s, %s);", SqlText(hostile).c_str(),
              SqlText("'").c_str());
    Exec(sql);
    EXPECT_EQ(Count("SELECT count(*) FROM TCFolderInf;"), 23);

    // The outer percent signs remain wildcards in a pattern. The equals signs still have to match
    // the stored text, so the pattern must be encoded in the same way as the value.
    FormatSql(sql, "SELECT count(*) FROM TCBlacklist WHERE BlackNum LIKE %s;", SqlText("%50% _a_ =b= 中%").c_str());
    EXPECT_EQ(Count(sql), 1);
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    CppSQLite3Query query;
    query.Open("SELECT * FROM TCBlacklist;");
    ASSERT_FALSE(query.IsEOF());
    EXPECT_EQ(DecodeUtf8Escapes(query.GetStringField("BlackNum")), hostile);
    EXPECT_EQ(DecodeUtf8Escapes(query.GetStringField("Remark")), QString("'"));

    // Bound values take the same way in.
    CClientDBManager::Execute("UPDATE TCBlacklist SET Remark = :r;", {{"r", EncodeUtf8Escapes(hostile)}});
    // The same query object is opened again and must show the new result, not the rest of the old
    // one.
    query.Open("SELECT Remark FROM TCBlacklist;");
    EXPECT_EQ(DecodeUtf8Escapes(query.GetStringField("Remark")), hostile);
}

TEST_F(ClientDBManagerTest, FormatSqlOwnsOneExactText)
{
    SqlBuffer sql;
    EXPECT_EQ(sql.c_str(), nullptr);
    FormatSql(sql, "SELECT %d, %s;", 7, std::string(5000, 'a').c_str());
    // "SELECT 7, " has 10 characters and the semicolon makes 11, so nothing of the long value is
    // cut off.
    EXPECT_EQ(std::string(sql.c_str()).size(), 5000u + 11u);
    // A shorter text in the same buffer must leave no tail of the longer one.
    FormatSql(sql, "%s", "short");
    EXPECT_STREQ(sql, "short");
}

TEST_F(ClientDBManagerTest, EveryNewUserStartsWithTheDefaultPreferences)
{
    ASSERT_TRUE(CClientDBManager::ConnectDB("lena"));
    // Equals signs are stored as "=3D", so 'P=3D1' is the stored form of "P=1". Writing it
    // directly checks that the connect decodes it.
    Exec("UPDATE TCUsrCfg SET nIntervalMin = 33, strPrinter = 'P=3D1';");
    // Preferences are loaded by the connect, so the changed row reaches CServer::m_UsrPref here
    // and not at the update.
    ASSERT_TRUE(CClientDBManager::ConnectDB("lena"));
    EXPECT_EQ(CServer::m_UsrPref.nIntervalMin, 33);
    EXPECT_EQ(CServer::m_UsrPref.strPrinter, QString("P=1"));

    // Connected straight after lena, whose values still stand in the shared m_UsrPref; her 33
    // minutes and her printer must not pass to mike.
    ASSERT_TRUE(CClientDBManager::ConnectDB("mike"));
    EXPECT_EQ(Count("SELECT count(*) FROM TCUsrCfg;"), 1);
    const UsrCfg_s defaults;
    EXPECT_EQ(CServer::m_UsrPref.bInterval, defaults.bInterval);
    // Written out as a number, so a changed default in UsrCfg_s would be noticed here.
    EXPECT_EQ(CServer::m_UsrPref.nIntervalMin, 10);
    EXPECT_EQ(CServer::m_UsrPref.strPrinter, QString());
}

} // namespace
