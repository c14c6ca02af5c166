// The database layer against real SQLCipher files, checked from outside with the command-line
// tools of the engine.
#include "AppDirs.h"
#include "CDaoDatabase.h"
#include "CDaoException.h"
#include "CDaoRecordset.h"
#include "DaoSettings.h"
#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The password of the sample databases. The wrong one used below is ten characters long too, so a
// refusal cannot come from the length.
const QByteArray kKey("S3cretKeyX");

struct CliResult
{
    int exitCode;
    QString output;
};

// Runs an engine shell on a file with the given script on standard input.
CliResult RunCli(const QString& program, const QString& file, const QByteArray& script)
{
    // Standard error is merged into the output, so the tests can look for the shell's error
    // messages in the same text as its results.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {file});
    process.write(script);
    // The end of input makes the shell finish after the script. Left open, it would wait for more
    // until the 30 seconds below run out.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// A file that cannot be opened gives an empty array, the same as an empty file, so tests for a
// missing file ask QFile::exists instead.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The framework builds a new fixture for each test, so each has its own temporary folder, which is
// removed with its files when the fixture goes.
class DaoTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A database with one table of every kind of value the system stores.
    void MakeSample(const QString& path)
    {
        CDaoDatabase db;
        db.Create(path, kKey);
        // AUTOINCREMENT makes the engine keep a counter in its own table sqlite_sequence. The
        // tests of table listing and of compaction depend on that table being there.
        db.Execute("create table TCSample(RecID INTEGER PRIMARY KEY AUTOINCREMENT, Num integer, Name text, "
                   "Cost float, Memo LONGTEXT);");
        // The doubled quote is SQL for one, so the name stored is it's. 40000 does not fit a
        // signed 16-bit number, so a field read too narrowly would show.
        db.Execute("INSERT INTO TCSample(Num, Name, Cost, Memo) VALUES(40000, 'it''s', 2.5, NULL);");
        // The name '12' looks like a number but must come back as text.
        db.Execute("INSERT INTO TCSample(Num, Name, Cost, Memo) VALUES(-7, '12', 0.125, 'memo');");
    }
};

TEST_F(DaoTest, NewFileIsKeyedBeforeItsFirstWriteAndUnreadableWithoutTheKey)
{
    const QString path = Path("new.kq");
    MakeSample(path);
    ASSERT_GT(QFile(path).size(), 0);
    // An unencrypted database starts with this text, while an encrypted one has its random salt
    // there.
    EXPECT_FALSE(ReadAll(path).startsWith("SQLite format 3"));

    const CliResult plain = RunCli("sqlite3", path, "SELECT count(*) FROM TCSample;\n");
    EXPECT_NE(plain.exitCode, 0) << plain.output.toStdString();
    EXPECT_TRUE(plain.output.contains("not a database")) << plain.output.toStdString();

    const CliResult noKey = RunCli("sqlcipher", path, "SELECT count(*) FROM TCSample;\n");
    EXPECT_FALSE(noKey.output.trimmed() == "2") << noKey.output.toStdString();

    // The counterpart to the two refusals above: with the key the same file gives both rows, so it
    // was the missing key and not a broken file that stopped them.
    const CliResult withKey = RunCli("sqlcipher", path, "PRAGMA key='" + kKey + "';\nSELECT count(*) FROM TCSample;\n");
    EXPECT_EQ(withKey.output.trimmed(), "2") << withKey.output.toStdString();
}

TEST_F(DaoTest, CreateRefusesAFileThatHoldsDataButTakesOverAnEmptyOne)
{
    const QString path = Path("exists.kq");
    MakeSample(path);
    const QByteArray before = ReadAll(path);
    CDaoDatabase db;
    EXPECT_THROW(db.Create(path, kKey), CDaoException);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ReadAll(path), before);

    const QString empty = Path("empty.kq");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, leaving zero bytes. The Create that follows reuses the object whose first Create
    // failed.
    QFile(empty).open(QIODevice::WriteOnly);
    db.Create(empty, kKey);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.GetTableNames().empty());
}

TEST_F(DaoTest, OpenThatDoesNotVerifyIsAnErrorAndLeavesTheFileAlone)
{
    const QString path = Path("user.kq");
    MakeSample(path);
    const QByteArray before = ReadAll(path);

    CDaoDatabase db;
    try {
        // The engine takes any key without complaint and fails at the first read of the file, so
        // Open can notice a wrong one only by reading something before it returns.
        db.Open(path, "WrongKey12");
        FAIL() << "a wrong key opened the file";
    } catch (const CDaoException& e) {
        EXPECT_NE(e.m_nRetCode, 0);
        // The message may end up in front of a user or in a log, so the database's right password
        // must not be in it.
        EXPECT_EQ(std::string(e.what()).find(kKey.constData()), std::string::npos);
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ReadAll(path), before);

    // Neither a missing nor an empty file turns into a new database.
    EXPECT_THROW(db.Open(Path("missing.kq"), kKey), CDaoException);
    EXPECT_FALSE(QFile::exists(Path("missing.kq")));
    QFile(Path("zero.kq")).open(QIODevice::WriteOnly);
    EXPECT_THROW(db.Open(Path("zero.kq"), kKey), CDaoException);
    EXPECT_EQ(QFile(Path("zero.kq")).size(), 0);

    // The same object opens the file after three failed attempts, so a failure must leave no
    // half-open connection behind.
    db.Open(path, kKey);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetName(), path);
}

TEST_F(DaoTest, ExecuteFailsOnErrorAndRunsOnlyOneStatement)
{
    CDaoDatabase db;
    EXPECT_THROW(db.Execute("SELECT 1;"), CDaoException); // nothing open
    MakeSample(Path("x.kq"));
    db.Open(Path("x.kq"), kKey);

    EXPECT_THROW(db.Execute("INSERT INTO NoSuchTable VALUES(1);"), CDaoException);
    // The pair is refused as a whole. If the first statement ran before the second was noticed,
    // the count below would be 0 and not 2.
    EXPECT_THROW(db.Execute("DELETE FROM TCSample; DROP TABLE TCSample;"), CDaoException);
    EXPECT_THROW(db.Execute("   "), CDaoException);
    CDaoRecordset rs(&db);
    rs.Open("SELECT count(*) FROM TCSample;");
    EXPECT_EQ(rs.GetFieldInt64(0), 2); // the refused pair changed nothing

    // The spaces and the line break after the semicolon are not taken for a second statement.
    db.Execute("UPDATE TCSample SET Num = Num + 1;  \n");
    EXPECT_EQ(db.GetRecordsAffected(), 2);
}

// A write whose journal cannot be made (no new file fits: the full disk of a filesystem whose new
// file wants room of its own) is told with the reason the journal met, the full disk, not the
// engine's second try's "no such file"; nothing is written.
TEST_F(DaoTest, AWriteWhoseJournalCannotBeMadeIsToldWithTheReason)
{
    const QString folder = Path("disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    FullDisk disk(folder, 4 * 1024 * 1024, 16);
    // Has to hold before the sample is made, otherwise the files would land on the ordinary disk
    // and the write below would succeed.
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    const QString file = folder + QStringLiteral("/x.kq");
    MakeSample(file);
    CDaoDatabase db;
    db.Open(file, kKey);
    // Comes after the sample is made and opened, because making it needs new files on this same
    // disk.
    ASSERT_TRUE(disk.TakeFiles());
    try {
        db.Execute("INSERT INTO TCSample(Num) VALUES(1);");
        FAIL() << "written without a journal";
    } catch (const CDaoException& e) {
        // The low byte is the engine's basic result code and the bits above it carry detail: 526,
        // for example, is 14 + 2 * 256, and 526 & 0xFF is 14 again.
        EXPECT_EQ(e.m_nRetCode & 0xFF, 14);   // the engine's "unable to open"
        EXPECT_EQ(e.m_nSystemError, ENOSPC);
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
    }
    // The failed write leaves the connection usable, and reading needs no journal, so the two
    // sample rows can still be counted.
    CDaoRecordset rs(&db);
    rs.Open("SELECT count(*) FROM TCSample;");
    EXPECT_EQ(rs.GetFieldInt64(0), 2);
}

TEST_F(DaoTest, RecordsetReadsTypedFieldsByNameAndNumberAndSteps)
{
    MakeSample(Path("r.kq"));
    CDaoDatabase db;
    db.Open(Path("r.kq"), kKey);
    CDaoRecordset rs(&db);
    // The star gives the columns in the order of the table: RecID 0, Num 1, Name 2, Cost 3, Memo
    // 4. The numbers used below rest on that, and the sorting fixes which row comes first.
    rs.Open("SELECT * FROM TCSample ORDER BY RecID;");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldCount(), 5);
    // Names are matched without regard to case. For an unknown name FindField answers -1 while
    // GetFieldIndex throws, so a caller picks by whether the column may be absent.
    EXPECT_EQ(rs.GetFieldIndex("num"), 1);
    EXPECT_EQ(rs.FindField("Missing"), -1);
    EXPECT_THROW(rs.GetFieldIndex("Missing"), CDaoException);
    EXPECT_THROW(rs.GetFieldText(9), CDaoException);

    EXPECT_EQ(rs.GetFieldType(rs.GetFieldIndex("Num")), DaoFieldType::Integer);
    EXPECT_EQ(rs.GetFieldInt64(1), 40000);
    EXPECT_EQ(rs.GetFieldText(2), QString("it's"));
    EXPECT_EQ(rs.GetFieldType(3), DaoFieldType::Float);
    EXPECT_DOUBLE_EQ(rs.GetFieldDouble(3), 2.5);
    EXPECT_TRUE(rs.IsFieldNull(4));

    rs.MoveNext();
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldType(2), DaoFieldType::Text);
    EXPECT_EQ(rs.GetFieldText(4), QString("memo"));
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // Past the last row both reading and stepping throw, so a loop that misses the end cannot go
    // on with old values.
    EXPECT_THROW(rs.GetFieldInt64(0), CDaoException);
    EXPECT_THROW(rs.MoveNext(), CDaoException);
    rs.Close();
    EXPECT_FALSE(rs.IsOpen());
}

TEST_F(DaoTest, RecordsetOverAClosedDatabaseHasNoRows)
{
    CDaoDatabase closed;
    CDaoRecordset rs(&closed);
    // Opening a recordset on a closed database gives an empty result without an exception, whereas
    // Execute on a closed database throws.
    rs.Open("SELECT * FROM Whatever;");
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldCount(), 0);
}

TEST_F(DaoTest, ParametersAreBoundNeverSpliced)
{
    MakeSample(Path("p.kq"));
    CDaoDatabase db;
    db.Open(Path("p.kq"), kKey);
    // Spliced into the statement, the quote would end the literal and the rest would run as SQL.
    // Bound, the whole text must come back unchanged, the Chinese letters included.
    const QString hostile = QStringLiteral("x'); DROP TABLE TCSample; --中文");
    // A parameter may be named with or without its mark: num stands for :num, and @cost is given
    // in full. The invalid QVariant is stored as NULL.
    db.Execute("INSERT INTO TCSample(Num, Name, Cost, Memo) VALUES(:num, :name, @cost, :memo);",
               {{"num", 5}, {"name", hostile}, {"@cost", 1234.5}, {"memo", QVariant()}});
    CDaoRecordset rs(&db);
    rs.Open("SELECT Name, Cost, Memo FROM TCSample WHERE Num = :n;", {{":n", 5}});
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldText(0), hostile);
    EXPECT_DOUBLE_EQ(rs.GetFieldDouble(1), 1234.5);
    EXPECT_TRUE(rs.IsFieldNull(2));
    // A name that the statement does not have is an error, so the delete does not run with :n left
    // without a value.
    EXPECT_THROW(db.Execute("DELETE FROM TCSample WHERE Num = :n;", {{"nope", 1}}), CDaoException);
}

TEST_F(DaoTest, RegisteredFunctionsServeTheStatementsOfTheConnectionUntilItCloses)
{
    MakeSample(Path("f.kq"));
    CDaoDatabase db;
    EXPECT_THROW(db.CreateFunction("rev", 1, [](DaoFunctionCall&) {}), CDaoException); // nothing open
    db.Open(Path("f.kq"), kKey);
    int calls = 0;
    // Reverses text; other values (null, numbers) pass through unchanged.
    db.CreateFunction("rev", 1, [&calls](DaoFunctionCall& call) {
        ++calls;
        // Hands the argument back with its type kept, which is why Num is still an integer and
        // Memo still NULL in the results below.
        if (call.ArgType(0) != DaoFieldType::Text)
            return call.ResultArg(0);
        const std::string_view text = call.ArgText(0);
        call.ResultText(std::string(text.rbegin(), text.rend()));
    });
    // The count -1 registers the function for any number of arguments. Its exception has to come
    // out as a failed statement with the same text, which is checked below.
    db.CreateFunction("fail", -1, [](DaoFunctionCall& call) {
        if (call.ArgCount() > 0)
            throw std::runtime_error("told to fail");
        call.ResultNull();
    });

    CDaoRecordset rs(&db);
    rs.Open("SELECT rev(Name), rev(Num), rev(Memo) FROM TCSample ORDER BY RecID;");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldText(0), QString("s'ti"));
    EXPECT_EQ(rs.GetFieldType(1), DaoFieldType::Integer);
    EXPECT_EQ(rs.GetFieldInt64(1), 40000);
    EXPECT_TRUE(rs.IsFieldNull(2));
    // The filter runs rev on the stored names: '12' becomes "21" and matches, "it's" becomes
    // "s'ti" and does not.
    rs.Open("SELECT count(*) FROM TCSample WHERE rev(Name) = :r;", {{":r", "21"}});
    EXPECT_EQ(rs.GetFieldInt64(0), 1);
    // Three calls for the first row of the first query and one for each of the two rows filtered
    // make five. The engine may call more often, so this is a lower bound.
    EXPECT_GE(calls, 5);

    rs.Open("SELECT fail();");
    EXPECT_TRUE(rs.IsFieldNull(0));
    try {
        rs.Open("SELECT fail(1);");
        FAIL() << "the function's failure did not fail the statement";
    } catch (const CDaoException& e) {
        EXPECT_NE(std::string(e.what()).find("told to fail"), std::string::npos) << e.what();
    }
    EXPECT_THROW(rs.Open("SELECT rev(1, 2);"), CDaoException); // registered for one argument only
    rs.Close();

    // A connection opened afresh knows nothing of them.
    db.Close();
    // Functions belong to the connection and not to the file, so after closing they have to be
    // registered again.
    db.Open(Path("f.kq"), kKey);
    EXPECT_THROW(db.Execute("SELECT rev('x');"), CDaoException);
}

TEST_F(DaoTest, TablesAndColumnsAreListedWithoutTheEnginesOwn)
{
    MakeSample(Path("t.kq"));
    CDaoDatabase db;
    db.Open(Path("t.kq"), kKey);
    const auto names = db.GetTableNames(); // sqlite_sequence exists because of AUTOINCREMENT
    // Checked with ASSERT because the next line reads the first element, which an empty list does
    // not have.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "TCSample");

    const auto columns = db.GetColumns("TCSample");
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_TRUE(columns[0].primaryKey);
    EXPECT_EQ(columns[4].type, "LONGTEXT");
    // Table and column names are matched without regard to case, and a missing table gives false
    // rather than an exception.
    EXPECT_TRUE(db.HasColumn("tcsample", "memo"));
    EXPECT_FALSE(db.HasColumn("TCSample", "Missing"));
    EXPECT_FALSE(db.HasColumn("Missing", "RecID"));
    // A double quote inside a name would end a quoted SQL identifier early if it were not doubled;
    // here it just names a table that does not exist.
    EXPECT_TRUE(db.GetColumns("a\"b").empty());
}

TEST_F(DaoTest, CompactionCopiesEveryRowUnderTheSameKeyAndKeepsTheCounter)
{
    const QString src = Path("src.kq");
    MakeSample(src);
    {
        // The block ends this connection before the file is compacted.
        CDaoDatabase db;
        db.Open(src, kKey);
        db.Execute("DELETE FROM TCSample WHERE RecID = 2;"); // the highest key is gone
    }
    const QString dst = Path("dst.kq");
    CDaoDatabase::CompactDatabase(src, dst, kKey);

    EXPECT_NE(RunCli("sqlite3", dst, "SELECT count(*) FROM TCSample;\n").exitCode, 0);
    CDaoDatabase db;
    EXPECT_THROW(db.Open(dst, "WrongKey12"), CDaoException);
    db.Open(dst, kKey);
    // No RecID is given, so the engine takes the counter plus one. The counter is still 2 after
    // row 2 was deleted, which gives 3; had the copy lost it, the highest key left, 1, would lead
    // to 2 again.
    db.Execute("INSERT INTO TCSample(Num) VALUES(1);");
    CDaoRecordset rs(&db);
    rs.Open("SELECT RecID, Name FROM TCSample ORDER BY RecID;");
    EXPECT_EQ(rs.GetFieldInt64(0), 1);
    EXPECT_EQ(rs.GetFieldText(1), QString("it's"));
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldInt64(0), 3); // a key is never handed out twice
}

TEST_F(DaoTest, CompactionNeverOverwritesAndCleansUpAfterAFailure)
{
    const QString src = Path("src.kq");
    MakeSample(src);
    const QByteArray source = ReadAll(src);

    const QString existing = Path("existing.kq");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    // Closing writes the buffered bytes to disk, so the file already has its content when the
    // compaction meets it.
    f.close();
    EXPECT_THROW(CDaoDatabase::CompactDatabase(src, existing, kKey), CDaoException);
    EXPECT_EQ(ReadAll(existing), QByteArray("keep me"));

    // A target the engine cannot create: the attempt fails and leaves nothing behind.
    const QString unreachable = Path("no/such/folder/dst.kq");
    EXPECT_THROW(CDaoDatabase::CompactDatabase(src, unreachable, kKey), CDaoException);
    EXPECT_FALSE(QFile::exists(unreachable));
    EXPECT_THROW(CDaoDatabase::CompactDatabase(src, Path("d2.kq"), "WrongKey12"), CDaoException);
    EXPECT_FALSE(QFile::exists(Path("d2.kq")));
    // None of the three failed attempts may have changed a byte of the source.
    EXPECT_EQ(ReadAll(src), source);
}

TEST_F(DaoTest, AFileKeyIsTheKeyThePasswordGivesThatFile)
{
    // The engine's derivation over the salt at the start of the file, in its raw-key form.
    const QString salted = Path("salted.kq");
    {
        // 16 bytes of salt and 100 of filler are no database, so the key must come from the start
        // of the file alone. The block closes the file, and so writes it out, before the key is
        // asked for.
        QFile f(salted);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") + QByteArray(100, 'x'));
    }
    const struct
    {
        QByteArray password;
        const char* key; // PBKDF2-HMAC-SHA1, 64,000 rounds, 32 bytes, over that salt
    } keys[] = {
        {kKey, "bf4f1ebf75de5d55c48450f882c4d057cf0a00e1699e5f2280af1c8925606cb1"},
        {QByteArray(70, 'L'), "dcb2dd0b0ee5f6f4aa493c70c0fd2834703c2b1b81fdb96c43adccdcc9e25311"}, // longer than a block
        {QString::fromUtf8("口令Kennwort").toUtf8(), "c1411eaef4f02774c57400eeae9df06a0a67386b73e0ca3714c5ec1d038dfd8f"},
    };
    for (const auto& k : keys) {
        // The raw form holds 64 hex digits of key and then 32 of salt between the quotes, 96 in
        // all. The 70-byte password exceeds HMAC-SHA1's block of 64 bytes and is hashed first.
        EXPECT_EQ(CDaoDatabase::FileKey(salted, k.password),
                  "x'" + QByteArray(k.key) + "000102030405060708090a0b0c0d0e0f'")
            << k.password.toStdString();
    }

    const QString src = Path("src.kq");
    MakeSample(src);
    // The raw key goes where the password otherwise goes, in Open and in CompactDatabase alike. It
    // fits this one file, since another salt gives another key.
    const QByteArray key = CDaoDatabase::FileKey(src, kKey);
    {
        CDaoDatabase db;
        db.Open(src, key);
        CDaoRecordset rs(&db);
        rs.Open("SELECT count(*) FROM TCSample;");
        EXPECT_EQ(rs.GetFieldInt64(0), 2);
        CDaoDatabase wrong;
        // A key of the right form made from a wrong password is still refused, so the form alone
        // opens nothing.
        EXPECT_THROW(wrong.Open(src, CDaoDatabase::FileKey(src, "WrongKey12")), CDaoException);
    }

    // A copy made under the file key keeps the salt and still opens with the password, also
    // through the engine's own shell.
    const QString dst = Path("dst.kq");
    CDaoDatabase::CompactDatabase(src, dst, key);
    // The first 16 bytes are the salt. With a new one the password would give a different key than
    // the one the copy was written under.
    EXPECT_EQ(ReadAll(dst).left(16), ReadAll(src).left(16));
    const CliResult shell = RunCli("sqlcipher", dst, "PRAGMA key='" + kKey + "';\nSELECT count(*) FROM TCSample;\n");
    EXPECT_EQ(shell.output.trimmed(), "2") << shell.output.toStdString();
    CDaoDatabase db;
    db.Open(dst, kKey);

    const QString tooShort = Path("short.kq");
    {
        QFile f(tooShort);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Six bytes are fewer than the 16 of a salt, so there is nothing to derive a key from.
        f.write("SQLite");
    }
    EXPECT_THROW(CDaoDatabase::FileKey(tooShort, kKey), CDaoException);
    EXPECT_THROW(CDaoDatabase::FileKey(Path("missing.kq"), kKey), CDaoException);
}

TEST(DaoSettingsTest, PasswordHasADefaultAndCanBeChangedByTheInstallation)
{
    // The settings file outlives a single test, so it is removed here for the default to apply and
    // again at the end, so that later tests do not get the changed password.
    QFile::remove(DaoSettings::SettingsFile());
    EXPECT_EQ(DaoSettings::DatabasePassword(), QByteArray("KestrelOak"));
    EXPECT_TRUE(DaoSettings::SettingsFile().startsWith(AppDirs::dataDir()));
    {
        // QSettings writes its changes out at the latest when it is destroyed, so the block makes
        // sure the file is there before the password is read again.
        QSettings settings(DaoSettings::SettingsFile(), QSettings::IniFormat);
        settings.setValue("Database/Password", QStringLiteral("Andere1Wahl"));
    }
    EXPECT_EQ(DaoSettings::DatabasePassword(), QByteArray("Andere1Wahl"));
    QFile::remove(DaoSettings::SettingsFile());
}

} // namespace
