// The signing tool, run as the publisher runs it. Keygen: the private key file is never readable
// by another account, not even for a moment (the tool is stopped at each change it makes, and the
// key file found then is looked at), and a name that exists already is never written over. A
// detached signature is written whole or not at all.
#include "TestProgramFolder.h"
#include "UpdateSigner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

namespace {

struct KeygenRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString error;
};

KeygenRun Keygen(const QString& privateKey, const QString& publicKey)
{
    QProcess process;
    process.start(QStringLiteral(UPDATESIGN_PROGRAM), {QStringLiteral("keygen"), privateKey, publicKey});
    KeygenRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.error = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The file's permission bits; -1 when there is no file.
int Mode(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(UpdateSignTest, KeygenWritesAKeyPairReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString privateKey = dir.filePath(QStringLiteral("publisher.key"));
    const QString publicKey = dir.filePath(QStringLiteral("UpdateKey.pub"));
    const KeygenRun run = Keygen(privateKey, publicKey);
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_EQ(Mode(privateKey), 0600);
    EXPECT_EQ(Mode(publicKey), 0400);
    const QByteArray privateText = Content(privateKey);
    ASSERT_EQ(privateText.size(), 65);
    EXPECT_TRUE(privateText.endsWith('\n'));
    EXPECT_EQ(Content(publicKey), UpdateSigner::PublicKeyOf(QByteArray::fromHex(privateText.trimmed())).toHex() + '\n');
}

TEST(UpdateSignTest, TheKeyFileIsNeverReadableByOthersWhileItIsWritten)
{
    QTemporaryDir home;
    const QString count = home.filePath(QStringLiteral("count.txt"));
    const auto folder = [&home](long at) {
        const QString path = home.filePath(QStringLiteral("keys-%1").arg(at));
        QDir().mkpath(path);
        return path;
    };
    TestProgramFolder::SetFault("kill", 0, folder(0), count);
    const KeygenRun whole = Keygen(folder(0) + QStringLiteral("/publisher.key"), folder(0) + QStringLiteral("/UpdateKey.pub"));
    TestProgramFolder::ClearFault();
    ASSERT_EQ(whole.exitCode, 0) << whole.error.toStdString();
    const long changes = TestProgramFolder::ReadCount(count);
    ASSERT_GE(changes, 2) << "the two keys are written";
    for (long at = 1; at <= changes; at++) {
        SCOPED_TRACE(at);
        const QString keys = folder(at);
        TestProgramFolder::SetFault("kill", at, keys);
        const KeygenRun stopped = Keygen(keys + QStringLiteral("/publisher.key"), keys + QStringLiteral("/UpdateKey.pub"));
        TestProgramFolder::ClearFault();
        EXPECT_EQ(stopped.status, QProcess::CrashExit);
        const int mode = Mode(keys + QStringLiteral("/publisher.key"));
        EXPECT_TRUE(mode == -1 || (mode & 077) == 0) << "mode " << std::oct << mode;
    }
}

TEST(UpdateSignTest, KeygenRefusesANameThatExistsAndLeavesItAsItWas)
{
    struct Case {
        const char* what;
        bool privateExists;
        bool publicExists;
        const char* named;
    };
    const Case cases[] = {{"the private key", true, false, "publisher.key"},
                          {"the public key", false, true, "UpdateKey.pub"},
                          {"both", true, true, "publisher.key"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString privateKey = dir.filePath(QStringLiteral("publisher.key"));
        const QString publicKey = dir.filePath(QStringLiteral("UpdateKey.pub"));
        for (const auto& [exists, path] : {std::pair{c.privateExists, privateKey}, std::pair{c.publicExists, publicKey}}) {
            if (!exists)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the only copy\n");
        }
        const KeygenRun run = Keygen(privateKey, publicKey);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.error.contains(dir.filePath(QString::fromLatin1(c.named)))) << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(QStringLiteral("File exists"))) << run.error.toStdString();
        EXPECT_EQ(Content(privateKey), c.privateExists ? QByteArray("the only copy\n") : QByteArray("<missing>"));
        EXPECT_EQ(Content(publicKey), c.publicExists ? QByteArray("the only copy\n") : QByteArray("<missing>"));
    }
}

struct LimitedRun {
    int exitCode = -1;
    QString error;
};

// Runs the tool with a file-size limit of 20 bytes, as on a full disk: what it writes stays in the
// writer's buffer and is refused at its last flush.
LimitedRun RunOnAFullDisk(const QStringList& arguments)
{
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 20;
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(QStringLiteral(UPDATESIGN_PROGRAM), arguments);
    LimitedRun run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.error = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The old signature stays and the run fails, naming the file and the reason.
TEST(UpdateSignTest, ADetachedSignatureTheDiskRefusesLeavesTheOldOneAndFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString privateKey = dir.filePath(QStringLiteral("publisher.key"));
    ASSERT_EQ(Keygen(privateKey, dir.filePath(QStringLiteral("UpdateKey.pub"))).exitCode, 0);
    const QString list = dir.filePath(QStringLiteral("update.xml"));
    const QString sig = dir.filePath(QStringLiteral("update.xml.sig"));
    for (const QString& path : {list, sig}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("<update/>\n"), 10);
    }
    const LimitedRun run = RunOnAFullDisk({QStringLiteral("detach"), privateKey, list, sig});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.error.contains(sig)) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << run.error.toStdString();
    EXPECT_EQ(Content(sig), QByteArray("<update/>\n"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"UpdateKey.pub", "publisher.key", "update.xml", "update.xml.sig"}));
}

// A trailer the disk takes only part of is not left on the package.
TEST(UpdateSignTest, APackageTheDiskWillNotLetGrowIsLeftAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString privateKey = dir.filePath(QStringLiteral("publisher.key"));
    ASSERT_EQ(Keygen(privateKey, dir.filePath(QStringLiteral("UpdateKey.pub"))).exitCode, 0);
    const QString package = dir.filePath(QStringLiteral("package.zip"));
    const QByteArray content = QByteArrayLiteral("PK\x05\x06 a package");
    {
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    const LimitedRun run = RunOnAFullDisk({QStringLiteral("sign"), privateKey, package});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Content(package), content);
}

} // namespace
