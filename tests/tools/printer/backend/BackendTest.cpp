// The backend run directly, as CUPS runs it. Run by root (as the tests may be) it serves local
// users other than root and becomes the job's user: the jobs are then the unprivileged account
// "nobody"'s; run by anyone else, the jobs are that user's own.
#include "CSpoolprefs.h"
#include "FaxPages.h"
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Outcome RunBackend(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(BACKEND_PROGRAM), arguments);
    Outcome outcome;
    if (!process.waitForStarted())
        return outcome;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.output = process.readAllStandardOutput();
    outcome.errors = process.readAllStandardError();
    return outcome;
}

// The account whose jobs the backend serves in this test run.
const passwd* JobAccount()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const passwd* account = JobAccount();
        ASSERT_NE(account, nullptr);
        m_user = QString::fromLocal8Bit(account->pw_name);
        m_uid = account->pw_uid;
        // The job's user must reach its folder under the image folder, and read what the job runs.
        ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                            | QFile::ExeOther));
        m_images = m_dir.filePath(QStringLiteral("images"));
        WriteSettings(1);
        m_pdf = m_dir.filePath(QStringLiteral("job.pdf"));
        ASSERT_TRUE(WriteTextPdf(m_pdf, 2));
    }

    void WriteSettings(int resolution) const
    {
        CSpoolprefs prefs(QStringLiteral("ToviPrinter"));
        prefs.SetResolution(resolution);
        prefs.SetImageFilePath(m_images);
        ASSERT_TRUE(prefs.Save());
    }
    QString UserFolder() const { return m_images + QLatin1Char('/') + m_user; }
    // The one fax file that arrived in the user's folder; nothing else is there.
    QString ArrivedFax() const
    {
        const QStringList names = Entries(UserFolder());
        if (names.size() != 1)
            return QString();
        return UserFolder() + QLatin1Char('/') + names.first();
    }
    QStringList Job(const QString& title = QStringLiteral("report"), const QString& options = QString()) const
    {
        return {QStringLiteral("17"), m_user, title, QStringLiteral("1"), options};
    }

    QTemporaryDir m_dir;
    QString m_user;
    uid_t m_uid = 0;
    QString m_images;
    QString m_pdf;
};

TEST(BackendDiscoveryTest, WithoutArgumentsItNamesItself)
{
    const Outcome outcome = RunBackend({});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, QByteArray("direct tovifax:/ \"ToviFax Fax Printer\" \"ToviPrinter\"\n"));
    // Any other count of arguments is no job.
    for (const QStringList& arguments : {QStringList{"1"}, QStringList{"1", "u", "t", "1"},
                                         QStringList{"1", "u", "t", "1", "", "f", "extra"}}) {
        const Outcome wrong = RunBackend(arguments);
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_TRUE(wrong.errors.startsWith("Usage: tovifax job-id user title copies options [file]"));
    }
}

// A 2-page PDF job on the standard input: one 2-page G4 fax TIFF at fine resolution, 1728 dots
// across, in the user's own folder (0700) under a time-stamped name; the title, made to escape
// the folder and to run a command, names nothing.
TEST_F(BackendTest, PdfJobBecomesAFaxFileInTheUsersFolder)
{
    const QString title = QStringLiteral("../../escaped $(touch pwned) `touch pwned2`");
    // CUPS starts its backends with a narrow mask; the image folder made must still let every
    // user pass to their own folder.
    const mode_t mask = ::umask(077);
    const Outcome outcome = RunBackend(Job(title), ReadAll(m_pdf));
    ::umask(mask);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.constData();
    const QString fax = ArrivedFax();
    ASSERT_FALSE(fax.isEmpty()) << Entries(UserFolder()).join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}--\\d{1,5}\\.tif$")).match(QFileInfo(fax).fileName()).hasMatch())
        << fax.toStdString();
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(fax);
    ASSERT_EQ(pages.size(), 2u);
    for (const FaxPages::PageInfo& page : pages) {
        EXPECT_EQ(page.nWidth, 1728u);
        EXPECT_EQ(page.nHeight, 2292u);
        EXPECT_EQ(page.nBits, 1);
        EXPECT_EQ(page.nCompression, 4) << "CCITT group 4";
        EXPECT_FLOAT_EQ(page.fXRes, 204);
        EXPECT_FLOAT_EQ(page.fYRes, 196);
    }
    // The user's folder and file are the user's alone.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(m_images).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0755));
    ASSERT_EQ(::stat(QFile::encodeName(UserFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(info.st_uid, m_uid);
    ASSERT_EQ(::stat(QFile::encodeName(fax).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(info.st_uid, m_uid);
    // Only the user's folder under the image folder; no work files left; no command ran.
    EXPECT_EQ(Entries(m_images), QStringList{m_user});
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned2")));

    // A second job gets a name of its own beside the first; started with a wide mask, its file is
    // still the user's alone.
    const mode_t wide = ::umask(022);
    const int second = RunBackend(Job(), ReadAll(m_pdf)).exitCode;
    ::umask(wide);
    ASSERT_EQ(second, 0);
    const QStringList both = Entries(UserFolder());
    ASSERT_EQ(both.size(), 2u);
    for (const QString& name : both) {
        ASSERT_EQ(::stat(QFile::encodeName(UserFolder() + QLatin1Char('/') + name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << name.toStdString();
    }
}

// Standard lines (98 per inch, half the rows) when the settings or the job's option ask; the job's
// option wins. The document named as a file argument reads like the standard input.
TEST_F(BackendTest, ResolutionFromSettingsOrJobOption)
{
    struct Case {
        const char* name;
        int setting;
        const char* options;
        bool fine;
    };
    const Case cases[] = {
        {"setting standard", 0, "", false},
        {"setting fine, job standard", 1, "job-uuid=urn:x Resolution=204x98dpi PageSize=A4", false},
        {"setting standard, job fine", 0, "Resolution=204x196dpi", true},
        {"unknown option value", 0, "Resolution=600dpi", false},
    };
    for (const Case& c : cases) {
        QDir(UserFolder()).removeRecursively();
        WriteSettings(c.setting);
        QStringList job = Job(QStringLiteral("t"), QString::fromLatin1(c.options));
        job.append(m_pdf);
        const Outcome outcome = RunBackend(job);
        ASSERT_EQ(outcome.exitCode, 0) << c.name << outcome.errors.constData();
        const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(ArrivedFax());
        ASSERT_EQ(pages.size(), 2u) << c.name;
        for (const FaxPages::PageInfo& page : pages) {
            EXPECT_EQ(page.nWidth, 1728u) << c.name;
            EXPECT_EQ(page.nHeight, c.fine ? 2292u : 1146u) << c.name;
            EXPECT_FLOAT_EQ(page.fYRes, c.fine ? 196 : 98) << c.name;
            EXPECT_EQ(page.nCompression, 4) << c.name;
        }
    }
}

// Jobs of root, of a name without a local account, and of another user when the backend is not
// root are refused (CUPS cancels them); nothing is written anywhere.
TEST_F(BackendTest, JobsOfRootAndUnknownUsersAreRefused)
{
    QStringList users{QStringLiteral("root"), QStringLiteral("no-such-user-here"), QStringLiteral("../") + m_user};
    if (::geteuid() != 0 && m_user != QLatin1String("nobody") && ::getpwnam("nobody"))
        users.append(QStringLiteral("nobody"));
    for (const QString& user : users) {
        QStringList job = Job();
        job[1] = user;
        const Outcome outcome = RunBackend(job, ReadAll(m_pdf));
        EXPECT_EQ(outcome.exitCode, 5) << user.toStdString();
        EXPECT_TRUE(outcome.errors.startsWith("ERROR: ")) << user.toStdString();
        EXPECT_FALSE(QFile::exists(m_images)) << user.toStdString();
    }
}

// Started by a user other than root (here "nobody", by root through setpriv, when the tests run
// as root), the backend serves that user's own jobs and refuses another's.
TEST_F(BackendTest, WithoutRootOnlyTheOwnUsersJobsAreServed)
{
    const passwd* other = ::getpwnam("daemon");
    ASSERT_NE(other, nullptr);
    QStringList own = Job();
    own.append(m_pdf);
    QStringList foreign = own;
    foreign[1] = QString::fromLocal8Bit(other->pw_name);
    const auto run = [](const QStringList& job) {
        if (::geteuid() != 0)
            return RunBackend(job).exitCode;
        // The job's user starts it: its rights, its groups, nothing of root's.
        const passwd* account = JobAccount();
        QProcess process;
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(account->pw_uid),
                                  QStringLiteral("--regid=%1").arg(account->pw_gid), QStringLiteral("--clear-groups"),
                                  QStringLiteral(BACKEND_PROGRAM)}
                          + job);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    // The user reads the settings itself here, and makes its folder itself: both must let it.
    const QString sysconf = m_dir.filePath(QStringLiteral("sysconf"));
    ASSERT_TRUE(QDir().mkpath(sysconf));
    qputenv("TOVIFAX_SYSCONFDIR", QFile::encodeName(sysconf));
    WriteSettings(1);
    ASSERT_TRUE(QDir().mkpath(m_images));
    ASSERT_EQ(::chown(QFile::encodeName(m_images).constData(), m_uid, gid_t(-1)), 0);
    EXPECT_EQ(run(foreign), 5);
    EXPECT_TRUE(Entries(m_images).isEmpty());
    EXPECT_EQ(run(own), 0);
    EXPECT_EQ(FaxPages::ReadTiff(ArrivedFax()).size(), 2u);
}

// Bad input: what is neither PDF nor PostScript is refused; a broken PDF fails; settings without
// an image folder fail; a folder of the user's name that is a link is not followed. Nothing
// arrives.
TEST_F(BackendTest, BadInputLeavesNoFile)
{
    Outcome outcome = RunBackend(Job(), QByteArray("just some text\n"));
    EXPECT_EQ(outcome.exitCode, 5);
    outcome = RunBackend(Job(), QByteArray());
    EXPECT_EQ(outcome.exitCode, 5) << "an empty job";
    outcome = RunBackend(Job(), QByteArray("%PDF-1.4\nthis is no PDF at all\n"));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("ERROR: "));
    EXPECT_TRUE(Entries(UserFolder()).isEmpty()) << Entries(UserFolder()).join(' ').toStdString();
    QStringList missing = Job();
    missing.append(m_dir.filePath(QStringLiteral("missing.pdf")));
    EXPECT_EQ(RunBackend(missing).exitCode, 1);

    // A link in the user's name pointing elsewhere.
    ASSERT_TRUE(QDir(UserFolder()).removeRecursively());
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Even a folder of the user's own is not reached through a link.
    ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), m_uid, gid_t(-1)), 0);
    ASSERT_TRUE(QFile::link(elsewhere, UserFolder()));
    EXPECT_EQ(RunBackend(Job(), ReadAll(m_pdf)).exitCode, 1);
    EXPECT_TRUE(Entries(elsewhere).isEmpty());
    ASSERT_TRUE(QFile::remove(UserFolder()));

    // No image folder, or a relative one.
    for (const QString& folder : {QString(), QStringLiteral("images")}) {
        {
            CSpoolprefs prefs(QStringLiteral("ToviPrinter"));
            prefs.SetImageFilePath(folder);
            ASSERT_TRUE(prefs.Save());
        }
        outcome = RunBackend(Job(), ReadAll(m_pdf));
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errors.contains("image folder"));
    }
}

// A conversion that does not end in time is killed, and the job fails without a file.
TEST_F(BackendTest, ConversionOverTimeIsKilled)
{
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // The job's user writes the converter's process number where the test can read it.
    const QString pidFile = bin + QStringLiteral("/pid");
    const QString gs = bin + QStringLiteral("/gs");
    {
        QFile script(gs);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Left to its own end it says so: the time limit, not the clock of the test, must end it.
        script.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nsleep 60\necho > '"
                     + QFile::encodeName(bin + QStringLiteral("/ended")) + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(gs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
                                               | QFile::WriteOther | QFile::WriteGroup));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    qputenv("TOVIFAX_PRINTER_TIME_LIMIT", "2");
    const Outcome outcome = RunBackend(Job(), ReadAll(m_pdf));
    qputenv("PATH", path);
    qunsetenv("TOVIFAX_PRINTER_TIME_LIMIT");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_FALSE(QFile::exists(bin + QStringLiteral("/ended"))) << "the converter ran to its end: the time limit did not end it";
    EXPECT_TRUE(Entries(UserFolder()).isEmpty());
    const pid_t converter = pid_t(ReadAll(pidFile).trimmed().toInt());
    ASSERT_GT(converter, 0);
    EXPECT_NE(::kill(converter, 0), 0) << "the converter is still running";
}

} // namespace
