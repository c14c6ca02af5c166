// Everything that ciphers, in a program with no cipher module beside it (although the build has
// one): each function fails as it documents, nothing aborts, and no file is touched.
#include "CCryptoModule.h"
#include "CDaoDatabase.h"
#include "CDaoException.h"
#include "LazyLibrary.h"
#include "StoredCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Before any test: modules are looked for beside this program, as an installed program looks for
// them, and not in the build's module folder the other tests use.
class BesideTheProgram : public ::testing::Environment {
public:
    void SetUp() override { LazyLibrary::SetModuleFolder(QCoreApplication::applicationDirPath()); }
};
const auto* const kBeside = ::testing::AddGlobalTestEnvironment(new BesideTheProgram);

// Only there, never in the build's own folder.
TEST(CryptoModuleMissing, TheModuleIsLookedForBesideTheProgramOnly)
{
    EXPECT_EQ(LazyLibrary::ModuleCandidates(QStringLiteral("tovifax_crypto.so")),
              QStringList{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovifax_crypto.so"))});
    ASSERT_FALSE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovifax_crypto.so"))));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CryptoModuleMissing, EveryPrimitiveFailsAndSaysWhy)
{
    unsigned char out[CCryptoModule::kSha1Size] = {};
    EXPECT_FALSE(CCryptoModule::Sha1("abc", 3, out));
    EXPECT_FALSE(CCryptoModule::Md5("abc", 3, out));
    EXPECT_FALSE(CCryptoModule::HmacSha1("k", 1, "abc", 3, out));
    uint32_t state[5] = {};
    const uint32_t block[16] = {};
    EXPECT_FALSE(CCryptoModule::Sha1InitState(state));
    EXPECT_FALSE(CCryptoModule::Sha1Transform(state, block));
    unsigned char data[8] = {};
    EXPECT_FALSE(CCryptoModule::DesEde2CbcEncrypt(out, out, data, 8));
    EXPECT_FALSE(CCryptoModule::DesEde2CbcDecrypt(out, out, data, 8));
    // Equal bytes are not called equal when nothing could compare them.
    EXPECT_FALSE(CCryptoModule::SameBytes("ab", "ab", 2));
    EXPECT_TRUE(CCryptoModule::ErrorString().contains(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tovifax_crypto.so"))))
        << CCryptoModule::ErrorString().toStdString();
}

TEST(CryptoModuleMissing, StoredFilesAreNeitherRewrittenNorCalledDamaged)
{
    std::string text = "unchanged";
    EXPECT_FALSE(EncryptText("phrase", "abc", 3, text));
    EXPECT_EQ(text, "unchanged");
    // A text of the right form (salt and one block) cannot be tried without the cipher.
    EXPECT_FALSE(DecryptText("00112233445566778899AABBCCDDEEFF", 32, "phrase", text));
    EXPECT_EQ(text, "unchanged");

    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    Write(plain, "II*\0plain bytes");
    EXPECT_FALSE(EncryptFile(plain, QStringLiteral("phrase")));
    EXPECT_EQ(ReadAll(plain), QByteArray("II*\0plain bytes"));

    const QString stored = dir.filePath(QStringLiteral("stored.tif"));
    const QString target = dir.filePath(QStringLiteral("target.tif"));
    Write(stored, "00112233445566778899AABBCCDDEEFF0011223344556677");
    DecryptFault fault = DecryptFault::None;
    EXPECT_FALSE(DecryptFileTo(stored, target, QStringLiteral("phrase"), &fault));
    // Trouble of this machine, which may pass: the stored fax is not failed as damaged.
    EXPECT_EQ(fault, DecryptFault::NoCipher);
    EXPECT_EQ(ReadAll(stored), QByteArray("00112233445566778899AABBCCDDEEFF0011223344556677"));
    EXPECT_FALSE(QFile::exists(target));
}

TEST(CryptoModuleMissing, ADatabaseKeyCannotBeMadeAndTheFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.kq"));
    const QByteArray bytes = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") + QByteArray(100, 'x');
    Write(path, bytes);
    try {
        CDaoDatabase::FileKey(path, "S3cretKeyX");
        ADD_FAILURE() << "a key was made without the cipher module";
    } catch (const CDaoException& e) {
        EXPECT_NE(std::string(e.what()).find("cipher module"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadAll(path), bytes);
}

} // namespace
