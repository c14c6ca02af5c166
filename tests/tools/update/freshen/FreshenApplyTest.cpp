// What Freshen does with a received package: signed archives go into place, everything else
// changes nothing; Storemend ends before the client starts.
#include "FreshenApply.h"
#include "FreshenFixture.h"
#include "TestZip.h"
#include "UpdateSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class FreshenApplyTest : public FreshenFixture {
protected:
    QString Receive(const QByteArray& bytes, int kind)
    {
        const QString path = FreshenApply::NewPackagePath(kind);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    unsigned int Apply(const QString& path, int kind)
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
    const QString package = Receive(SignedZip({{"d/e/f.txt", "deep"}, {"top.txt", "new"}, {"../escape.txt", "no"}}), 2);
    EXPECT_TRUE(package.startsWith(QDir::cleanPath(qEnvironmentVariable("TOVIFAX_HOME")))) << qPrintable(package);

    EXPECT_EQ(Apply(package, 2), FreshenApply::kApplied);
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(Tree(ProgramDir()), QStringList({"Storemend", "ToviFaxC", "UpdateKey.pub", "d/", "d/e/", "d/e/f.txt", "top.txt"}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("../escape.txt"))));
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
        EXPECT_EQ(Apply(package, c.kind), c.expected) << c.what;
        EXPECT_FALSE(QFile::exists(package)) << c.what;
        EXPECT_EQ(Tree(ProgramDir()), before) << c.what;
    }
    EXPECT_TRUE(Log().isEmpty());

    // Without the pinned key nothing can be trusted.
    QFile::remove(UpdateSettings::PublicKeyPath(ProgramDir()));
    EXPECT_EQ(Apply(Receive(signedZip, 2), 2), FreshenApply::kNoPublisherKey);
    EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath(QStringLiteral("x.txt"))));
}

TEST_F(FreshenApplyTest, TheClientStartsOnlyAfterStoremendHasEnded)
{
    FreshenApply::RestartPrograms(ProgramDir());
    QElapsedTimer timer;
    timer.start();
    while (Log().size() < 2 && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(Log(), QStringList({"storemend", "client "}));
}

} // namespace
