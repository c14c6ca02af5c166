// The Freshen program itself, copied into a program folder of its own, as the client starts it.
#include "FreshenApply.h"
#include "FreshenFixture.h"
#include "FreshenStringTable.h"
#include "TestProgramRun.h"
#include "TestUpdateService.h"
#include "TestZip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs a real copy of Freshen against an update service on loopback and checks what it asks for,
// unpacks, shows and starts. A test that watches the network creates the service first, writes its
// port into the preferences, and only then starts the program. Run serves the tests that look at
// no message box, TestProgramRun those that compare the boxes. Results are read from outside the
// process: the service's counts, the log of the started programs and the files left on disk.
class FreshenProgramTest : public FreshenFixture {
protected:
    void SetUp() override
    {
        FreshenFixture::SetUp();
        m_program = QDir(ProgramDir()).filePath(QStringLiteral("Freshen"));
        // QFile::copy never overwrites, so the program folder must not hold a Freshen yet. A
        // failure here ends SetUp and keeps the test body from running without a program.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FRESHEN_PROGRAM), m_program));
    }
    // Runs Freshen; false when it did not end by itself.
    bool Run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(m_program, arguments);
        // Also false when the program could not be started at all.
        const bool ended = process.waitForFinished(30000);
        if (!ended)
            process.kill();
        // After a kill this waits for the process to be gone; after a normal end it returns at
        // once.
        process.waitForFinished();
        // A crash or an exit code other than 0 fails the run just as a timeout does.
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString m_program;
};

TEST_F(FreshenProgramTest, ACodeThatAsksForNothingEndsAtOnceWithoutConnecting)
{
    // The one service lives through all three runs, so its count adds up and must still be 0 after
    // the last.
    TestUpdateService service({0, 2, QByteArray()});
    WritePreferences("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n");
    for (const QStringList& arguments : {QStringList(), QStringList({"200"}), QStringList({"-1"})}) {
        EXPECT_TRUE(Run(arguments)) << qPrintable(arguments.join(' '));
        EXPECT_EQ(service.Connections(), 0) << qPrintable(arguments.join(' '));
    }
}

TEST_F(FreshenProgramTest, TheClientsRequestUpdatesFromTheServiceAndStartsTheClientAfterStoremend)
{
    // 257 is 0x101, so its low byte is 1; both arguments must send the service the same single
    // request byte.
    for (const char* argument : {"1", "257"}) {
        SCOPED_TRACE(argument);
        // Lines left by the first pass would satisfy the wait below before the second pass had
        // started anything.
        QFile::remove(QDir(ProgramDir()).filePath(QStringLiteral("run.log")));
        // The file's content is the argument, so the second pass must replace "1" with "257"; a
        // file left from the first pass fails the comparison.
        const QByteArray package = SignedZip({{"lib/new.txt", argument}});
        TestUpdateService service({int32_t(package.size()), 2, package});
        WritePreferences("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n");
        EXPECT_TRUE(Run({QLatin1String(argument)}));
        EXPECT_EQ(service.Requests(), QByteArray("\x01", 1));
        QFile unpacked(QDir(ProgramDir()).filePath(QStringLiteral("lib/new.txt")));
        ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
        EXPECT_EQ(unpacked.readAll(), QByteArray(argument));
        // Freshen may end before the programs it started have written their lines, so the log is
        // polled for up to 100 times 50 ms, 5 seconds.
        for (int i = 0; i < 100 && Log().size() < 2; i++)
            QThread::msleep(50);
        EXPECT_EQ(Log(), QStringList({"storemend", "client "}));
    }
}

TEST_F(FreshenProgramTest, ARefusedPackageEndsTheProgramAfterItsMessage)
{
    // 2 << 20 is 2097152 bytes of content, twice the 1 MB that the preferences below allow.
    const QByteArray package = SignedZip({{"lib/new.txt", Noise(2 << 20)}});
    TestUpdateService service({int32_t(package.size()), 2, package});
    WritePreferences("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n[Update]\nMaxSizeMB=1\n");
    TestProgramRun run;
    EXPECT_TRUE(run.Run(m_program, {QStringLiteral("1")}, 10000)) << "the program ends by itself";
    EXPECT_EQ(run.Boxes(), QStringList({QStringLiteral("Freshen|") + FreshenStringTable().text(109)}));
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("lib/new.txt"))));
    EXPECT_TRUE(Log().isEmpty());
}

// Packages that a killed run left in the data folder go at the next start, whatever it asks for;
// a package that a running Freshen holds, and every other file, stay.
TEST_F(FreshenProgramTest, PackagesAnEarlierRunLeftGoAtTheNextStart)
{
    const QString data = qEnvironmentVariable("TOVIFAX_HOME") + QStringLiteral("/Data/");
    ASSERT_TRUE(QDir().mkpath(data));
    // Fourteen digits, two hyphens, a number, then .zip or .exe. Each of the others misses this
    // form somewhere: a further suffix, no digits in front, ten digits instead of fourteen, a
    // single hyphen, or another name altogether.
    const QStringList left = {"20260101120000--1.zip", "20260101120000--999999.exe"};
    const QStringList others = {"20260101120000--1.zip.txt", "notes.zip", "2026010112--1.zip", "20260101120000-1.zip", "TempUpdate.xml"};
    for (const QString& name : left + others) {
        QFile file(data + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString heldPath;
    // The descriptor stays open across the run; that is what marks this package as in use. Closed
    // earlier, it would be one more leftover.
    const int held = FreshenApply::NewPackage(2, heldPath);
    ASSERT_GE(held, 0);
    EXPECT_TRUE(Run({}));
    QStringList after = QDir(data).entryList(QDir::Files);
    QStringList expected = others;
    expected << QFileInfo(heldPath).fileName();
    // The held package is appended last to the expected names, so both lists are sorted before
    // they are compared.
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
    ::close(held);
}

TEST_F(FreshenProgramTest, AnEarlierUpdateThatCannotBePutBackIsNamedAndNothingIsAsked)
{
    // A journal that cannot be read: nobody can tell what moved.
    QFile journal(QDir(ProgramDir()).filePath(QStringLiteral(".update.journal")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    // The text stops after its staging line, with neither a replaced file nor a closing "end"
    // line.
    journal.write("ToviFax update journal 1\nstaging .update-A\n");
    journal.close();
    TestUpdateService service({0, 2, QByteArray()});
    WritePreferences("[Server]\nAddress=127.0.0.1\nUDPPort=" + QByteArray::number(service.Port()) + "\n");
    TestProgramRun run;
    EXPECT_TRUE(run.Run(m_program, {QStringLiteral("1")}, 10000));
    EXPECT_EQ(run.Boxes(), QStringList({QStringLiteral("Freshen|上次中断的更新未能撤消，以下文件未能恢复原状：.update.journal。被替换的原有文件保存在“%1”中，"
                                                       "请将其放回程序文件夹后再更新。")
                                            .arg(QDir::cleanPath(ProgramDir()))}));
    // The argument 1 would normally connect, so 0 shows that the failed restore came first and
    // ended the run.
    EXPECT_EQ(service.Connections(), 0);
    EXPECT_TRUE(journal.exists());
}

} // namespace
