// Spoolsetup run as the set-up runs it, installing into a temporary root, with lpadmin stood in
// for by a program that records its arguments.
#include "FakeProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Run with the process mask the caller's, or narrower when given (a set-up as root often runs with
// 077).
Outcome RunSpoolsetup(const QStringList& arguments, bool narrowMask = false)
{
    QProcess process;
    if (narrowMask)
        process.setChildProcessModifier([] { ::umask(077); });
    process.start(QStringLiteral(SPOOLSETUP_PROGRAM), arguments);
    Outcome outcome;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.output = process.readAllStandardOutput();
    outcome.errors = process.readAllStandardError();
    return outcome;
}

qint64 Today()
{
    return qint64(std::time(nullptr)) / 86400;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

struct FileState {
    mode_t mode = 0;
    ino_t inode = 0;
    timespec changed{};
};

FileState StateOf(const QString& path)
{
    struct stat info {};
    FileState state;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.mode = info.st_mode & 07777;
        state.inode = info.st_ino;
        state.changed = info.st_ctim;
    }
    return state;
}

class SpoolsetupTest : public ::testing::Test {
protected:
    QString Backend() const { return m_root.filePath(QStringLiteral("usr/lib/cups/backend/tovifax")); }
    QString Ppd() const { return m_root.filePath(QStringLiteral("usr/share/ppd/tovifax/ToviPrinter.ppd")); }
    QString Made() const { return m_root.filePath(QStringLiteral("usr/share/ppd/tovifax/.folders-made")); }
    static QString Beside(const char* name)
    {
        return QFileInfo(QStringLiteral(SPOOLSETUP_PROGRAM)).dir().filePath(QString::fromLatin1(name));
    }
    QStringList ExpectedLpadmin() const
    {
        return {"-p", "ToviPrinter", "-E", "-v", "tovifax:/", "-P", Ppd(), "-o", "printer-is-shared=false",
                "-o", "printer-error-policy=abort-job"};
    }
    // Nothing at all under the root.
    void ExpectNothingInstalled() const
    {
        EXPECT_TRUE(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }

    QTemporaryDir m_root;
    FakeProgram m_lpadmin{QStringLiteral("lpadmin")};
};

TEST_F(SpoolsetupTest, TodaysTokenInstallsBackendAndPpdAndAddsTheQueue)
{
    ASSERT_TRUE(m_lpadmin.IsValid());
    const Outcome first = RunSpoolsetup({QString::number(Today()), m_root.path()});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.output.isEmpty());
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.constData();
    EXPECT_EQ(ReadAll(Backend()), ReadAll(Beside("tovifax")));
    EXPECT_EQ(ReadAll(Ppd()), ReadAll(Beside("ToviPrinter.ppd")));
    // CUPS runs a backend as root only when no one else may touch it.
    EXPECT_EQ(StateOf(Backend()).mode, mode_t(0700));
    EXPECT_EQ(StateOf(Ppd()).mode, mode_t(0644));
    ASSERT_EQ(m_lpadmin.Runs().size(), 1u);
    EXPECT_EQ(m_lpadmin.Runs()[0], ExpectedLpadmin());
    // Only the two files went in.
    EXPECT_EQ(QDir(m_root.filePath(QStringLiteral("usr/lib/cups/backend"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"tovifax"});
    // Beside the PPD, the folders it made for the undo.
    EXPECT_EQ(QDir(m_root.filePath(QStringLiteral("usr/share/ppd/tovifax"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".folders-made", "ToviPrinter.ppd"}));

    // A second run leaves the files as they are (same file, not even touched) and sets the same
    // queue again.
    const FileState backend = StateOf(Backend());
    const FileState ppd = StateOf(Ppd());
    const FileState made = StateOf(Made());
    const Outcome second = RunSpoolsetup({QString::number(Today()), m_root.path()});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.errors.isEmpty());
    for (const auto& [path, before] : {std::pair{Backend(), backend}, std::pair{Ppd(), ppd}, std::pair{Made(), made}}) {
        const FileState after = StateOf(path);
        EXPECT_EQ(after.inode, before.inode) << path.toStdString();
        EXPECT_EQ(after.changed.tv_sec, before.changed.tv_sec) << path.toStdString();
        EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec) << path.toStdString();
    }
    ASSERT_EQ(m_lpadmin.Runs().size(), 2u);
    EXPECT_EQ(m_lpadmin.Runs()[1], ExpectedLpadmin());
}

// On a machine where CUPS's folders are missing under the root, the folders made can be read by
// every account whatever the mask; the files keep their own modes.
TEST_F(SpoolsetupTest, FoldersItMakesEveryAccountMayRead)
{
    ASSERT_TRUE(m_lpadmin.IsValid());
    const Outcome outcome = RunSpoolsetup({QString::number(Today()), m_root.path()}, true);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.constData();
    for (const char* folder : {"usr", "usr/lib", "usr/lib/cups", "usr/lib/cups/backend", "usr/share", "usr/share/ppd",
                               "usr/share/ppd/tovifax"})
        EXPECT_EQ(StateOf(m_root.filePath(QLatin1String(folder))).mode, mode_t(0755)) << folder;
    EXPECT_EQ(StateOf(Backend()).mode, mode_t(0700));
    EXPECT_EQ(StateOf(Ppd()).mode, mode_t(0644));
}

// The undo, as the README gives it, takes away the two files, the record and the folders the
// record names, in its order: what the set-up made and nothing that was there before.
TEST_F(SpoolsetupTest, TheUndoTakesAwayTheFoldersItMadeAndOnlyThose)
{
    ASSERT_TRUE(m_lpadmin.IsValid());
    struct Case {
        const char* what;
        QStringList before;   // folders there before the set-up
        QByteArray record;
    };
    const Case cases[] = {
        {"nothing of CUPS's folders", {},
         "/usr/share/ppd/tovifax\n/usr/share/ppd\n/usr/share\n/usr/lib/cups/backend\n/usr/lib/cups\n/usr/lib\n/usr\n"},
        {"no PPD folder", {"usr/lib/cups/backend", "usr/share"}, "/usr/share/ppd/tovifax\n/usr/share/ppd\n"},
        {"both folders of CUPS", {"usr/lib/cups/backend", "usr/share/ppd"}, "/usr/share/ppd/tovifax\n"},
        {"its own PPD folder, from a set-up that named nothing", {"usr/lib/cups/backend", "usr/share/ppd/tovifax"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        for (const QString& folder : c.before)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        const auto listing = [&root] {
            QStringList all;
            QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                all << QDir(root.path()).relativeFilePath(it.next());
            all.sort();
            return all;
        };
        const QStringList was = listing();
        const Outcome outcome = RunSpoolsetup({QString::number(Today()), root.path()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.constData();
        const QString record = root.filePath(QStringLiteral("usr/share/ppd/tovifax/.folders-made"));
        EXPECT_EQ(ReadAll(record), c.record);
        EXPECT_EQ(StateOf(record).mode, mode_t(0644));
        // Another run names the same folders.
        EXPECT_EQ(RunSpoolsetup({QString::number(Today()), root.path()}).exitCode, 0);
        EXPECT_EQ(ReadAll(record), c.record);

        const QByteArray named = ReadAll(record);
        for (const char* file : {"usr/lib/cups/backend/tovifax", "usr/share/ppd/tovifax/ToviPrinter.ppd",
                                 "usr/share/ppd/tovifax/.folders-made"})
            ASSERT_TRUE(QFile::remove(root.filePath(QLatin1String(file)))) << file;
        for (const QByteArray& folder : named.split('\n'))
            if (!folder.isEmpty())
                EXPECT_TRUE(QDir().rmdir(root.path() + QString::fromUtf8(folder))) << folder.constData();
        EXPECT_EQ(listing(), was) << "as it was before the set-up";
    }
}

TEST_F(SpoolsetupTest, ChangedFilesAreReplacedWhole)
{
    // An older backend with wider rights and another PPD are put right.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Backend()).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Ppd()).path()));
    for (const QString& path : {Backend(), Ppd()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Backend()).constData(), 0755), 0);
    EXPECT_EQ(RunSpoolsetup({QString::number(Today()), m_root.path()}).exitCode, 0);
    EXPECT_EQ(ReadAll(Backend()), ReadAll(Beside("tovifax")));
    EXPECT_EQ(StateOf(Backend()).mode, mode_t(0700));
    EXPECT_EQ(ReadAll(Ppd()), ReadAll(Beside("ToviPrinter.ppd")));
}

// The token: the day number in UTC by the C library's reading of a number; today's and
// yesterday's pass. Any other installs nothing, says so in one line and ends with 1.
TEST_F(SpoolsetupTest, TokenDecidesAndAFailureIsOneLine)
{
    struct Case {
        QString token;
        bool passes;
    };
    const Case cases[] = {
        {QString::number(Today() - 1), true},
        {QStringLiteral("  ") + QString::number(Today()) + QStringLiteral("xyz"), true},
        {QString::number(Today() + 1), false},
        {QString::number(Today() - 2), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("today"), false},
        {QString::number(Today() + (qint64(1) << 32)), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const size_t runsBefore = m_lpadmin.Runs().size();
        const Outcome outcome = RunSpoolsetup({c.token, root.path()});
        EXPECT_EQ(outcome.exitCode, c.passes ? 0 : 1) << c.token.toStdString();
        const bool installed = QFile::exists(root.filePath(QStringLiteral("usr/lib/cups/backend/tovifax")));
        EXPECT_EQ(installed, c.passes) << c.token.toStdString();
        EXPECT_EQ(m_lpadmin.Runs().size(), runsBefore + (c.passes ? 1 : 0)) << c.token.toStdString();
        if (c.passes) {
            EXPECT_TRUE(outcome.errors.isEmpty()) << c.token.toStdString();
        } else {
            EXPECT_EQ(outcome.errors.count('\n'), 1) << c.token.toStdString();
            EXPECT_TRUE(outcome.errors.endsWith('\n'));
            EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        }
    }
    // Without any argument there is no token either.
    const Outcome none = RunSpoolsetup({});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.errors.count('\n'), 1);
}

// A queue that could not be added fails the program: the set-up must not take the printer for
// installed.
TEST_F(SpoolsetupTest, LpadminFailingFailsTheProgramWithOneLine)
{
    m_lpadmin.SetExitStatus(1);
    Outcome outcome = RunSpoolsetup({QString::number(Today()), m_root.path()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, QByteArray("Spoolsetup: lpadmin failed with 1\n"));
    m_lpadmin.Remove();
    outcome = RunSpoolsetup({QString::number(Today()), m_root.path()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, QByteArray("Spoolsetup: cannot start lpadmin\n"));
}

// The system's own lpadmin with no CUPS daemon to reach (a socket nobody serves, never the
// machine's daemon): the files go in, the queue does not, and the program fails with lpadmin's
// own reason.
TEST(SpoolsetupWithoutCups, FailsWithLpadminsReason)
{
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    ASSERT_FALSE(lpadmin.isEmpty()) << "lpadmin (cups-client) is installed by scripts/install-deps.sh";
    QTemporaryDir root;
    QTemporaryDir bin;
    ASSERT_TRUE(QFile::link(lpadmin, bin.filePath(QStringLiteral("lpadmin"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin.path());
    environment.insert(QStringLiteral("CUPS_SERVER"), root.filePath(QStringLiteral("no-cupsd.sock")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SPOOLSETUP_PROGRAM), {QString::number(Today()), root.path()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    const QByteArray errors = process.readAllStandardError();
    EXPECT_TRUE(errors.startsWith("Spoolsetup: lpadmin failed with 1: lpadmin: ")) << errors.constData();
    EXPECT_EQ(errors.count('\n'), 1) << errors.constData();
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("usr/lib/cups/backend/tovifax"))));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("usr/share/ppd/tovifax/ToviPrinter.ppd"))));
}

} // namespace
