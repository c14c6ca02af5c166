// The virtual printer end to end through a real CUPS: a private cupsd (configuration, spool,
// logs and socket in a temporary folder, stopped at the end), the queue added by Spoolsetup, the
// settings written by Presetter, a 2-page PDF printed with lp; the fax file arrives in the job
// user's printer folder. Run by root the job's user is the unprivileged account "nobody" (CUPS
// runs the backend as root and it becomes that user); run by anyone else, that user.
#include "FaxPages.h"
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString Program(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// Runs a program to its end: empty when it ended with 0 and said nothing on its standard error,
// else what went wrong.
QByteArray RunToEnd(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return "did not end: " + program.toLocal8Bit();
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !errors.isEmpty())
        return program.toLocal8Bit() + ": " + QByteArray::number(process.exitCode()) + ": " + errors;
    return QByteArray();
}

TEST(CupsRoundTripTest, PrintedPdfArrivesAsAFaxFile)
{
    const QString cupsd = Program(QStringLiteral("cupsd"));
    const QString lp = Program(QStringLiteral("lp"));
    const QString lpadmin = Program(QStringLiteral("lpadmin"));
    ASSERT_FALSE(cupsd.isEmpty()) << "CUPS must be installed (scripts/install-deps.sh)";
    ASSERT_FALSE(lp.isEmpty());
    ASSERT_FALSE(lpadmin.isEmpty());
    // CUPS starts its programs through its own helper, which the private daemon finds in its
    // program folder beside the backend that Spoolsetup installs.
    const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon");
    ASSERT_TRUE(QFile::exists(cupsExec + QStringLiteral("/cups-exec")));

    const passwd* account = ::geteuid() == 0 ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString user = QFile::decodeName(account->pw_name);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The job's user passes through to its printer folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::ExeOther));
    const QString t = dir.path();
    for (const char* folder : {"etc", "spool/tmp", "cache", "state", "log", "sysconf", "root/usr/lib/cups"})
        ASSERT_TRUE(QDir().mkpath(t + QLatin1Char('/') + QLatin1String(folder)));
    ASSERT_TRUE(QFile::link(cupsExec, t + QStringLiteral("/root/usr/lib/cups/daemon")));
    const QString socket = t + QStringLiteral("/cups.sock");
    ASSERT_TRUE(WriteFile(t + QStringLiteral("/cups-files.conf"),
                          QStringLiteral("ServerRoot %1/etc\nServerBin %1/root/usr/lib/cups\nDataDir /usr/share/cups\n"
                                         "RequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                         "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n"
                                         "SetEnv TOVIFAX_SYSCONFDIR %1/sysconf\n")
                              .arg(t)
                              .toLocal8Bit()));
    // Only this test reaches the daemon, through its socket in the test's folder.
    ASSERT_TRUE(WriteFile(t + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("Listen %1\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                              .arg(socket)
                              .toLocal8Bit()));

    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), t + QStringLiteral("/cupsd.conf"),
                         QStringLiteral("-s"), t + QStringLiteral("/cups-files.conf")});
    ASSERT_TRUE(daemon.waitForStarted());
    struct Stop {
        QProcess& daemon;
        ~Stop()
        {
            daemon.terminate();
            if (!daemon.waitForFinished(10000)) {
                daemon.kill();
                daemon.waitForFinished();
            }
        }
    } stop{daemon};
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000)) << daemon.readAll().constData();

    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    const QByteArray oldSysconf = qgetenv("TOVIFAX_SYSCONFDIR");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    qputenv("TOVIFAX_SYSCONFDIR", QFile::encodeName(t + QStringLiteral("/sysconf")));
    // Spoolsetup finds lpadmin on the search path, as the set-up running it as root has it.
    qputenv("PATH", QFile::encodeName(QFileInfo(lpadmin).path()) + ':' + oldPath);
    const QString images = t + QStringLiteral("/images");
    const QByteArray presetter = RunToEnd(QStringLiteral(PRESETTER_PROGRAM),
                                     {QStringLiteral("-M"), QStringLiteral("0"), QStringLiteral("-S"), images,
                                      QStringLiteral("-P"), QStringLiteral("ToviFaxC")});
    const QByteArray spoolsetup = RunToEnd(QStringLiteral(SPOOLSETUP_PROGRAM),
                                      {QString::number(qint64(std::time(nullptr)) / 86400), t + QStringLiteral("/root")});
    const QString pdf = t + QStringLiteral("/report.pdf");
    const bool written = WriteTextPdf(pdf, 2);
    QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray printed = RunToEnd(lp, {QStringLiteral("-d"), QStringLiteral("ToviPrinter"), QStringLiteral("-U"), user,
                                        QStringLiteral("-t"), QStringLiteral("../../quarterly $(touch pwned)"), pdf});
    qputenv("CUPS_SERVER", oldServer);
    qputenv("TOVIFAX_SYSCONFDIR", oldSysconf);
    qputenv("PATH", oldPath);
    EXPECT_TRUE(presetter.isEmpty()) << presetter.constData();
    EXPECT_TRUE(spoolsetup.isEmpty()) << spoolsetup.constData();
    ASSERT_TRUE(written);
    ASSERT_TRUE(printed.isEmpty()) << printed.constData();

    const QString folder = images + QLatin1Char('/') + user;
    QStringList arrived;
    const auto faxes = [&] {
        arrived = QDir(folder).entryList({QStringLiteral("*.tif")}, QDir::Files);
        return !arrived.isEmpty();
    };
    // The backend's word reaches the daemon's log through the daemon, so it can come a little
    // after the file: wait for both.
    const QByteArray word = "tovifax: the fax pages are in " + QFile::encodeName(folder);
    QByteArray logText;
    const auto logged = [&] {
        QFile log(t + QStringLiteral("/log/error_log"));
        logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return logText.contains(word);
    };
    const bool came = QTest::qWaitFor(faxes, 60000);
    const bool told = QTest::qWaitFor(logged, 20000);
    ASSERT_TRUE(came) << logText.right(4000).constData();
    ASSERT_EQ(arrived.size(), 1);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(folder + QLatin1Char('/') + arrived.first());
    ASSERT_EQ(pages.size(), 2u);
    for (const FaxPages::PageInfo& page : pages) {
        EXPECT_EQ(page.nWidth, 1728u);
        EXPECT_EQ(page.nCompression, 4);
        EXPECT_FLOAT_EQ(page.fYRes, 196);
    }
    // CUPS ran the backend itself: its word is in the daemon's log.
    EXPECT_TRUE(told) << logText.right(4000).constData();
    EXPECT_FALSE(QFile::exists(t + QStringLiteral("/pwned")));
}

} // namespace
