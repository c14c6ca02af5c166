// What Freshen does with a received package: signed archives go into place, everything else
// changes nothing; Storemend ends before the client starts.
#include "FileRightsBindRoot.h"
#include "FreshenApply.h"
#include "FreshenFixture.h"
#include "TestZip.h"
#include "UnwritableProgramFolder.h"
#include "UpdateSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class FreshenApplyTest : public FreshenFixture {
protected:
    QString Receive(const QByteArray& bytes, int kind)
    {
        QString path;
        const int held = FreshenApply::NewPackage(kind, path);
        EXPECT_GE(held, 0);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ::close(held);
        return path;
    }
    FreshenApply::Outcome Apply(const QString& path, int kind)
    {
        std::atomic<int> index{0}, count{0};
        return FreshenApply::ApplyPackage(path, kind, ProgramDir(), index, count);
    }
};

TEST_F(FreshenApplyTest, ASignedArchiveReplacesTheFilesThroughAStagingFolderAndIsDeleted)
{
    QFile old(QDir(ProgramDir()).filePath(QStringLiteral("top.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const uint32_t program = 0100755u << 16, plain = 0100644u << 16;
    const QString package = Receive(SignedZip({{"d/e/f.txt", "deep"}, {"top.txt", "new"},
                                               {"bin/prog", "#!/bin/sh\n", program, 3}, {"bin/data", "x", plain, 3}}), 2);
    EXPECT_TRUE(package.startsWith(QDir::cleanPath(qEnvironmentVariable("TOVIFAX_HOME")))) << qPrintable(package);

    const FreshenApply::Outcome outcome = Apply(package, 2);
    EXPECT_EQ(outcome.id, FreshenApply::kApplied);
    EXPECT_TRUE(outcome.message.isEmpty());
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(Tree(ProgramDir()), QStringList({"Storemend", "ToviFaxC", "UpdateKey.pub", "bin/", "bin/data", "bin/prog", "d/", "d/e/",
                                               "d/e/f.txt", "top.txt"}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("new"));
    // A program of the archive can be run; other files cannot.
    EXPECT_TRUE(QFileInfo(QDir(ProgramDir()).filePath(QStringLiteral("bin/prog"))).isExecutable());
    EXPECT_FALSE(QFileInfo(QDir(ProgramDir()).filePath(QStringLiteral("bin/data"))).isExecutable());
}

// Whatever fails, the program folder is as it was, nothing of the update is left beside it, and
// the message names what failed.
class FreshenApplyWholeTest : public FreshenApplyTest {
protected:
    void SetUp() override
    {
        FreshenApplyTest::SetUp();
        WriteProgram("a.txt", "old a");
        WriteProgram("keep/k.txt", "old k");
        // In the way of a file of the same name: a folder is never replaced by a file.
        WriteProgram("zz/inside.txt", "old inside");
        m_before = Snapshot();
    }
    void WriteProgram(const char* name, const QByteArray& content)
    {
        const QString path = QDir(ProgramDir()).filePath(QLatin1String(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Every name below the program folder with its content.
    QStringList Snapshot() const
    {
        QStringList entries;
        for (const QString& name : Tree(ProgramDir())) {
            QFile file(QDir(ProgramDir()).filePath(name));
            entries << name + QLatin1Char('=') + (name.endsWith(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly) ? QString() : QString::fromUtf8(file.readAll()));
        }
        return entries;
    }
    void ExpectUnchanged(const FreshenApply::Outcome& outcome, unsigned int id, const QString& named)
    {
        EXPECT_EQ(outcome.id, id);
        EXPECT_TRUE(outcome.message.contains(named)) << qPrintable(outcome.message);
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("未做任何更改"))) << qPrintable(outcome.message);
        EXPECT_EQ(Snapshot(), m_before);
        EXPECT_TRUE(Log().isEmpty());
    }
    QStringList m_before;
};

TEST_F(FreshenApplyWholeTest, AnEntryWithAnUnsafeNameRefusesThePackage)
{
    // The names the update's journal keeps for itself at the top of the program folder too: an
    // entry of that name would take the place of the live journal.
    for (const QByteArray& name : {QByteArray("../escape.txt"), QByteArray("/abs.txt"), QByteArray("sub/../../up.txt"),
                                   QByteArray(".update.journal"), QByteArray(".update.journal.new"), QByteArray(".replaced-1")}) {
        const QString package = Receive(SignedZip({{"a.txt", "new a"}, {name, "no"}, {"new.txt", "new"}}), 2);
        ExpectUnchanged(Apply(package, 2), FreshenApply::kEntryRefused, QString::fromUtf8(name));
        EXPECT_FALSE(QFile::exists(package));
        EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("../escape.txt"))));
    }
}

TEST_F(FreshenApplyWholeTest, AWriteThatFailsHalfWayChangesNothing)
{
    const QString package = Receive(SignedZip({{"a.txt", "new a"}, {"big.bin", Noise(300000)}, {"new.txt", "new"}}), 2);
    // The disk is full after 100 KB of any one file.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = before;
    full.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const FreshenApply::Outcome outcome = Apply(package, 2);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ExpectUnchanged(outcome, FreshenApply::kEntryNotUnpacked, QStringLiteral("big.bin"));
}

TEST_F(FreshenApplyWholeTest, AFileInThePlaceOfAFolderChangesNothing)
{
    const QString package = Receive(SignedZip({{"a.txt", "new a"}, {"keep/k.txt", "new k"}, {"made/m.txt", "new m"},
                                               {"new.txt", "new"}, {"zz", "a file for a folder"}}), 2);
    ExpectUnchanged(Apply(package, 2), FreshenApply::kNotReplaced, QStringLiteral("“zz”"));
}

TEST_F(FreshenApplyWholeTest, AFolderThatIsALinkIsNotFollowed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(ProgramDir()).filePath(QStringLiteral("lib"))));
    m_before = Snapshot();
    const QString package = Receive(SignedZip({{"a.txt", "new a"}, {"lib/x.so", "outside"}}), 2);
    const FreshenApply::Outcome outcome = Apply(package, 2);
    ExpectUnchanged(outcome, FreshenApply::kThroughLink, QStringLiteral("“lib/x.so”"));
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("链接"))) << qPrintable(outcome.message);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(FreshenApplyTest, AReplacedFileKeepsTheModeOfTheFileItReplaces)
{
    const auto mode = [this](const char* name) {
        struct stat st {};
        return ::stat(QFile::encodeName(QDir(ProgramDir()).filePath(QLatin1String(name))).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // The client (0700) from an entry that carries no mode; a data file (0640) from an entry that
    // says 0755; a new program with its mode.
    QFile data(QDir(ProgramDir()).filePath(QStringLiteral("data.txt")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    ASSERT_EQ(::chmod(QFile::encodeName(data.fileName()).constData(), 0640), 0);
    ASSERT_EQ(mode("ToviFaxC"), 0700u);
    const uint32_t program = 0100755u << 16;
    const QString package = Receive(SignedZip({{"ToviFaxC", "#!/bin/sh\n"}, {"data.txt", "x", program, 3}, {"new", "#!/bin/sh\n", program, 3}}), 2);
    EXPECT_EQ(Apply(package, 2).id, FreshenApply::kApplied);
    EXPECT_EQ(mode("ToviFaxC"), 0700u);
    EXPECT_EQ(mode("data.txt"), 0640u);
    EXPECT_EQ(mode("new"), 0755u);
}

TEST_F(FreshenApplyTest, AnUnsignedAlteredForeignOrInstallerPackageChangesNothing)
{
    const QByteArray signedZip = SignedZip({{"x.txt", "payload"}});
    QByteArray altered = signedZip;
    altered[40] = char(altered[40] ^ 1);
    const UpdateSigner::KeyPair other = UpdateSigner::GenerateKeyPair();
    const QByteArray plain = signedZip.left(signedZip.size() - 72);
    struct Case {
        const char* what;
        QByteArray bytes;
        int kind;
        unsigned int expected;
    } cases[] = {
        {"unsigned", plain, 2, FreshenApply::kBadSignature},
        {"altered", altered, 2, FreshenApply::kBadSignature},
        {"another key", plain + UpdateSigner::MakeTrailer(plain, other.privateKey), 2, FreshenApply::kBadSignature},
        {"empty", QByteArray(), 2, FreshenApply::kBadSignature},
        {"installer", signedZip, 1, FreshenApply::kInstallerRefused},
    };
    const QStringList before = Tree(ProgramDir());
    for (const Case& c : cases) {
        const QString package = Receive(c.bytes, c.kind);
        EXPECT_EQ(Apply(package, c.kind).id, c.expected) << c.what;
        EXPECT_FALSE(QFile::exists(package)) << c.what;
        EXPECT_EQ(Tree(ProgramDir()), before) << c.what;
    }
    EXPECT_TRUE(Log().isEmpty());

    // Without a pinned key that can be trusted nothing can be; a key that is there is named for
    // what stands in the way, never reported missing.
    const QString keyPath = UpdateSettings::PublicKeyPath(ProgramDir());
    const QByteArray keyText = m_keys.publicKey.toHex() + '\n';
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const struct {
        const char* what;
        QByteArray content; // empty: no key file
        QFileDevice::Permissions rights;
        unsigned int expected;
        QString text;
    } keys[] = {
        {"unreadable", keyText, QFileDevice::WriteOwner, FreshenApply::kPublisherKeyUnreadable,
         "发行者公钥文件 UpdateKey.pub 无法读取（权限被拒绝），无法验证更新包。未做任何更改；请让运行更新的账户可以读取该文件。"},
        {"the group may change it", keyText, readable | QFileDevice::WriteGroup, FreshenApply::kPublisherKeyOpen,
         "发行者公钥文件 UpdateKey.pub 可被其他账户修改，不能用来验证更新包。未做任何更改；请将其改为只有所有者可以写入。"},
        {"every account may change it", keyText, readable | QFileDevice::WriteOther, FreshenApply::kPublisherKeyOpen,
         "发行者公钥文件 UpdateKey.pub 可被其他账户修改，不能用来验证更新包。未做任何更改；请将其改为只有所有者可以写入。"},
        {"not a key", "not a key\n", readable, FreshenApply::kPublisherKeyNotAKey,
         "发行者公钥文件 UpdateKey.pub 不是有效的公钥，无法验证更新包。未做任何更改。"},
        {"missing", QByteArray(), {}, FreshenApply::kNoPublisherKey,
         "找不到发行者公钥文件 UpdateKey.pub，无法验证更新包。未做任何更改。"},
    };
    for (const auto& k : keys) {
        QFile::remove(keyPath);
        if (!k.content.isEmpty()) {
            QFile key(keyPath);
            ASSERT_TRUE(key.open(QIODevice::WriteOnly)) << k.what;
            key.write(k.content);
            key.close();
            ASSERT_TRUE(key.setPermissions(k.rights)) << k.what;
        }
        const QString package = Receive(signedZip, 2);
        // Root reads a file without read rights; the rights bind it here as they bind a user.
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        const FreshenApply::Outcome outcome = Apply(package, 2);
        EXPECT_EQ(outcome.id, k.expected) << k.what;
        EXPECT_EQ(outcome.message, k.text) << k.what;
        EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt")))) << k.what;
    }
    // A key that is no file is not read: a pipe would wait for a writer for ever.
    QFile::remove(keyPath);
    ASSERT_EQ(::mkfifo(QFile::encodeName(keyPath).constData(), 0644), 0);
    const FreshenApply::Outcome outcome = Apply(Receive(signedZip, 2), 2);
    EXPECT_EQ(outcome.id, FreshenApply::kPublisherKeyNotAFile);
    EXPECT_EQ(outcome.message, QStringLiteral("发行者公钥文件 UpdateKey.pub 不是普通文件，无法验证更新包。未做任何更改。"));
}

// Only another update's lock is waited for: a program folder whose lock cannot be had (here one
// without read rights; root opens it all the same, so the rights that let it are taken from the
// test's thread) is named with the system's reason, and nothing changes.
TEST_F(FreshenApplyTest, AProgramFolderWhoseLockCannotBeTakenChangesNothing)
{
    const QString package = Receive(SignedZip({{"x.txt", "payload"}}), 2);
    const QStringList before = Tree(ProgramDir());
    ASSERT_EQ(::chmod(QFile::encodeName(ProgramDir()).constData(), 0311), 0);
    FreshenApply::Outcome outcome;
    {
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        outcome = Apply(package, 2);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ProgramDir()).constData(), 0755), 0);
    EXPECT_EQ(outcome.id, FreshenApply::kFolderNotLocked);
    EXPECT_EQ(outcome.message, QStringLiteral("无法锁定程序文件夹（权限被拒绝），无法更新。未做任何更改。"));
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(Tree(ProgramDir()), before);
}

// A program folder that cannot be written is named with the system's reason and advice that fits
// it: another account only where the account was refused, a remount where the file system is
// mounted read-only (every account is refused there), room where the disk is full. Nothing moves.
TEST_F(FreshenApplyTest, AProgramFolderThatCannotBeWrittenIsNamedWithItsReasonAndFittingAdvice)
{
    const QString folder = ProgramDir();
    for (const UnwritableProgramFolder& c : UnwritableProgramFolders()) {
        SCOPED_TRACE(c.what);
        const QString package = Receive(SignedZip({{"x.txt", "payload"}}), 2);
        const QStringList before = Tree(folder);
        FreshenApply::Outcome outcome;
        c.around(folder, [&] { outcome = Apply(package, 2); });
        EXPECT_EQ(outcome.id, FreshenApply::kFolderReadOnly);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.text).arg(folder));
        EXPECT_FALSE(QFile::exists(package));
        EXPECT_EQ(Tree(folder), before);
    }
    // The advice for each reason, and the folder and reason in their places.
    const struct {
        int error;
        const char* text;
    } texts[] = {
        {EPERM, "程序文件夹“/p”不可写入（不允许的操作），无法更新。未做任何更改。请以对该文件夹有写入权限的账户运行更新，或请管理员更新。"},
        {ENOSPC, "程序文件夹“/p”不可写入（设备上没有空间），无法更新。未做任何更改。请腾出该磁盘的空间后再更新。"},
        {EDQUOT, "程序文件夹“/p”不可写入（超出磁盘配额），无法更新。未做任何更改。请腾出该磁盘的空间后再更新。"},
        {ENOENT, "程序文件夹“/p”不可写入（没有那个文件或文件夹），无法更新。未做任何更改。请管理员检查该文件夹后再更新。"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(FreshenApply::FolderRefusalText(QStringLiteral("/p"), t.error), QString::fromUtf8(t.text)) << t.error;
}

TEST_F(FreshenApplyTest, TheClientStartsOnlyAfterStoremendHasEnded)
{
    EXPECT_EQ(FreshenApply::RestartPrograms(ProgramDir()), QString());
    QElapsedTimer timer;
    timer.start();
    while (Log().size() < 2 && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(Log(), QStringList({"storemend", "client "}));
}

TEST_F(FreshenApplyTest, AProgramThatCannotBeStartedIsNamed)
{
    const QString storemend = QDir(ProgramDir()).filePath(QStringLiteral("Storemend"));
    const QString client = QDir(ProgramDir()).filePath(QStringLiteral("ToviFaxC"));
    const QString notStarted = QStringLiteral("无法启动程序“%1”，请检查该文件是否存在并可以运行。");
    // Each case breaks one more program.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        QString message;
    } cases[] = {
        {"a client that cannot run", [&] { QFile(client).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); },
         notStarted.arg(client)},
        {"and no Storemend", [&] { QFile::remove(storemend); }, notStarted.arg(storemend) + QLatin1Char('\n') + notStarted.arg(client)},
    };
    for (const Case& c : cases) {
        c.breakIt();
        EXPECT_EQ(FreshenApply::RestartPrograms(ProgramDir()), c.message) << c.what;
    }
    EXPECT_EQ(Log(), QStringList({"storemend"})) << "Storemend ran once; the client never";
}

TEST_F(FreshenApplyTest, AStoremendThatDoesNotEndInTimeIsToldAndTheClientStartsAllTheSame)
{
    // Storemend runs until the test lets it end (or a minute has passed, so that a restart that
    // waited for it would return, and be seen to have started the client after it).
    const QByteArray go = QFile::encodeName(QDir(ProgramDir()).filePath(QStringLiteral("go")));
    QFile storemend(QDir(ProgramDir()).filePath(QStringLiteral("Storemend")));
    ASSERT_TRUE(storemend.open(QIODevice::WriteOnly | QIODevice::Truncate));
    storemend.write("#!/bin/sh\nwaited=0\nwhile [ ! -e '" + go + "' ] && [ $waited -lt 1200 ]; do sleep 0.05; waited=$((waited + 1)); done\n"
                    "echo storemend >> '" + QFile::encodeName(QDir(ProgramDir()).filePath(QStringLiteral("run.log"))) + "'\n");
    storemend.close();
    const QString message = FreshenApply::RestartPrograms(ProgramDir(), 400);
    EXPECT_EQ(message, QStringLiteral("用户数据库的升级（Storemend）1 秒内没有结束。客户端仍将启动，升级在后台继续。"));
    QElapsedTimer timer;
    timer.start();
    while (Log().isEmpty() && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(Log(), QStringList({"client "})) << "the client started while Storemend still ran";
    QFile(QString::fromLocal8Bit(go)).open(QIODevice::WriteOnly);
    while (Log().size() < 2 && timer.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(Log(), QStringList({"client ", "storemend"}));
}

} // namespace
