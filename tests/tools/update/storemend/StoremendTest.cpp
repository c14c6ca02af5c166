// The maintenance program over real database files of an older layout, as Freshen starts it.
#include "CDaoDatabase.h"
#include "CDaoRecordset.h"
#include "DaoSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the maintenance program as a separate process over database files made in an older layout,
// then opens the files again to see what changed. The program gets no arguments: it finds its work
// through the TOVIFAX_HOME folder, inherited from the test's environment, and through the
// preferences stored there. WriteOlderDatabase makes the starting state, RunStoremend gives exit
// code and output, Columns shows whether a table was migrated, and FileDigest whether a file
// changed by even one byte.
QString Home()
{
    return qEnvironmentVariable("TOVIFAX_HOME");
}

// A user file of an older build: the audit table without DateBadge and BadeFile, users without
// Enable and Groups, with one row that must survive.
void WriteOlderDatabase(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    CDaoDatabase db;
    // The password comes from the same settings code that Columns uses, so both open the file
    // alike.
    db.Create(path, DaoSettings::DatabasePassword());
    db.Execute("create table TCAudit(RecID INTEGER PRIMARY KEY AUTOINCREMENT, FaxID integer, Remark text);");
    db.Execute("create table TCLocalUser(SUserID integer, LoginID text);");
    db.Execute("INSERT INTO TCLocalUser(SUserID, LoginID) VALUES(7, 'alice');");
    // The file is closed before another process opens it.
    db.Close();
}

// Opens the file anew on each call, so it sees what the other process stored. A table that does
// not exist gives an empty list, which the first test relies on.
QStringList Columns(const QString& path, const char* table)
{
    CDaoDatabase db;
    db.Open(path, DaoSettings::DatabasePassword());
    QStringList names;
    for (const DaoColumn& column : db.GetColumns(table))
        names << QString::fromStdString(column.name);
    return names;
}

// A file that cannot be opened gives an empty digest, which never equals the 32 bytes of a real
// one.
QByteArray FileDigest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

struct ProgramRun {
    // Stays -1 when the program did not end in time or crashed, so a comparison with 0 fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun RunStoremend()
{
    QProcess process;
    process.start(QStringLiteral(STOREMEND_PROGRAM), {});
    ProgramRun run;
    if (!process.waitForFinished(60000))
        return run;
    // After a crash the exit code means nothing, so it is not passed on.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(StoremendTest, OnlyTheUsersWithADatabaseAreMigratedSilentlyAndOnce)
{
    // Three kinds of entry below Users: alice has a database, bob is a folder without one, and
    // carol is a plain file where a folder would be.
    const QString users = Home() + QStringLiteral("/Users");
    const QString alice = users + QStringLiteral("/alice/user.kq");
    WriteOlderDatabase(alice);
    QDir().mkpath(users + QStringLiteral("/bob"));
    QFile plain(users + QStringLiteral("/carol"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a user");
    plain.close();

    ProgramRun run = RunStoremend();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_TRUE(Columns(alice, "TCAudit").contains(QStringLiteral("DateBadge")));
    EXPECT_TRUE(Columns(alice, "TCAudit").contains(QStringLiteral("BadeFile")));
    EXPECT_TRUE(Columns(alice, "TCLocalUser").contains(QStringLiteral("Groups")));
    {
        // The inner block ends the recordset and then the connection before the file's digest is
        // taken and the program runs again.
        CDaoDatabase db;
        db.Open(alice, DaoSettings::DatabasePassword());
        CDaoRecordset rs(&db);
        rs.Open("SELECT LoginID FROM TCLocalUser WHERE SUserID = 7;");
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.GetFieldText(0), QStringLiteral("alice"));
    }
    // Migration makes no table of its own and no file for a user without one.
    EXPECT_FALSE(Columns(alice, "TCFaxRecord").size());
    EXPECT_FALSE(QFile::exists(users + QStringLiteral("/bob/user.kq")));
    // "not a user" is 10 bytes, so the plain file has kept its length.
    EXPECT_EQ(QFile(users + QStringLiteral("/carol")).size(), 10);

    // Taken after the first migration: a second run finds nothing to add and must leave the file
    // identical byte for byte.
    const QByteArray once = FileDigest(alice);
    run = RunStoremend();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_EQ(FileDigest(alice), once);
}

TEST(StoremendTest, TheUsersFolderFollowsTheClientsDataFolderSetting)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile prefs(Home() + QStringLiteral("/Preferences.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // The setting names the folder above Users, with a slash at its end.
    prefs.write("[Fax]\nDBFolder=" + elsewhere.path().toUtf8() + "/\n");
    prefs.close();
    // Taken once the file is closed, so that all the written text is in it.
    const QByteArray prefsBefore = FileDigest(prefs.fileName());
    const QString moved = elsewhere.path() + QStringLiteral("/Users/alice/user.kq");
    const QString stayed = Home() + QStringLiteral("/Users/alice/user.kq");
    WriteOlderDatabase(moved);
    // The same user has an old database in both places. Only the one below the configured folder
    // may gain the column; the one in the default place shows that it was not visited as well.
    WriteOlderDatabase(stayed);

    EXPECT_EQ(RunStoremend().exitCode, 0);
    EXPECT_TRUE(Columns(moved, "TCAudit").contains(QStringLiteral("DateBadge")));
    EXPECT_FALSE(Columns(stayed, "TCAudit").contains(QStringLiteral("DateBadge")));
    // The client's settings are read, never written back.
    EXPECT_EQ(FileDigest(prefs.fileName()), prefsBefore);
}

TEST(StoremendTest, AFailingDatabaseIsNamedAndTheOthersAreStillMigrated)
{
    const QString users = Home() + QStringLiteral("/Users");
    const QString broken = users + QStringLiteral("/bad/user.kq");
    QDir().mkpath(users + QStringLiteral("/bad"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 times the same letter: a file of some size under the right name, but no database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QByteArray brokenBefore = FileDigest(broken);
    const QString good = users + QStringLiteral("/good/user.kq");
    WriteOlderDatabase(good);

    const ProgramRun run = RunStoremend();
    // One user's failure does not fail the run; it shows only on the error output.
    EXPECT_EQ(run.exitCode, 0);
    // The system's own sentence names the file; the engine's English text only follows it.
    const QString line = QString::fromUtf8(run.err).trimmed();
    // The comparison stops at the opening bracket, and the closing one is checked separately, so
    // the engine's wording between them may vary.
    EXPECT_TRUE(line.startsWith(QStringLiteral("Storemend：用户数据库 ") + QDir::toNativeSeparators(broken)
                                + QStringLiteral(" 无法升级到当前版本，该用户登录时客户端会再次升级。（")))
        << run.err.constData();
    EXPECT_TRUE(line.endsWith(QStringLiteral("）"))) << run.err.constData();
    // The failed attempt must leave the file as it was, for the client tries again at that user's
    // login.
    EXPECT_EQ(FileDigest(broken), brokenBefore);
    EXPECT_TRUE(Columns(good, "TCAudit").contains(QStringLiteral("DateBadge")));
}

} // namespace
