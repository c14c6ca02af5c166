// The signing tool, run as the publisher runs it. Keygen: the private key file is never readable
// by another account, not even for a moment (the tool is stopped at each change it makes, and the
// key file found then is looked at), and a name that exists already is never written over. A
// detached signature is written whole or not at all.
#include "FileSizeLimit.h"
#include "FullDisk.h"
#include "TestProgramFolder.h"
#include "UpdateSigner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(UpdateSignTest, KeygenWritesAPrivateKeyForItsOwnerAndAPublicKeyForEveryAccount)
{
    QTemporaryDir dir;
    const QString privateKey = dir.filePath(QStringLiteral("publisher.key"));
    const QString publicKey = dir.filePath(QStringLiteral("UpdateKey.pub"));
    // Whatever the creation mask of the account that makes them.
    const mode_t mask = ::umask(077);
    const KeygenRun run = Keygen(privateKey, publicKey);
    ::umask(mask);
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_EQ(Mode(privateKey), 0600);
    // The public key is for every account that updates a program folder it is pinned in.
    EXPECT_EQ(Mode(publicKey), 0444);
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

// A key pair in a folder of the test's own; the tool is run there as on a full disk.
class UpdateSignFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(Keygen(m_privateKey, m_dir.filePath(QStringLiteral("UpdateKey.pub"))).exitCode, 0);
    }
    QString Write(const char* name, const QByteArray& content) const
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }
    // With a file-size limit of 20 bytes: what the tool writes stays in the writer's buffer and is
    // refused at its last flush.
    static LimitedRun RunOnAFullDisk(const QStringList& arguments)
    {
        QProcess process;
        process.setChildProcessModifier([] { FileSizeLimit::SetInChild(20); });
        process.start(QStringLiteral(UPDATESIGN_PROGRAM), arguments);
        LimitedRun run;
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.error = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    QTemporaryDir m_dir;
    const QString m_privateKey = m_dir.filePath(QStringLiteral("publisher.key"));
};

// The old signature stays and the run fails, naming the file and the reason.
TEST_F(UpdateSignFullDiskTest, ADetachedSignatureTheDiskRefusesLeavesTheOldOneAndFails)
{
    const QString list = Write("update.xml", "<update/>\n");
    const QString sig = Write("update.xml.sig", "<update/>\n");
    const LimitedRun run = RunOnAFullDisk({QStringLiteral("detach"), m_privateKey, list, sig});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.error.contains(sig)) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << run.error.toStdString();
    EXPECT_EQ(Content(sig), QByteArray("<update/>\n"));
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"UpdateKey.pub", "publisher.key", "update.xml", "update.xml.sig"}));
}

// A trailer the disk takes only part of is not left on the package.
TEST_F(UpdateSignFullDiskTest, APackageTheDiskWillNotLetGrowIsLeftAsItWas)
{
    const QByteArray content = QByteArrayLiteral("PK\x05\x06 a package");
    const QString package = Write("package.zip", content);
    const LimitedRun run = RunOnAFullDisk({QStringLiteral("sign"), m_privateKey, package});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Content(package), content);
}

// A key pair made on a full disk: the run fails naming the key file and the system's reason, and
// leaves neither key behind (a key file cut short would be taken for a key).
TEST(UpdateSignKeygenFullDiskTest, AKeyTheDiskRefusesIsNamedWithTheReasonAndLeavesNoFile)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME"));
    FullDisk disk(folder, 1024 * 1024);
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(disk.Fill());
    const QString privateKey = folder + QStringLiteral("/publisher.key");
    const KeygenRun run = Keygen(privateKey, folder + QStringLiteral("/UpdateKey.pub"));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.error.contains(privateKey)) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << run.error.toStdString();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.key"), QStringLiteral("*.pub")}, QDir::Files), QStringList());
}

} // namespace
