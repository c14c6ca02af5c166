/*
 * Checks reading and writing of seal files: the magic "KSB" followed by an encrypted block in
 * hexadecimal. The block holds the password length, the password, the data length and the data.
 * Good files go through CBadgeFile::WriteFile and come back through GetPassword and ReadFile; bad
 * blocks are encrypted directly by WriteRawSeal, because WriteFile refuses some of those lengths.
 * Both ways need the same pass phrase, which comes from the environment, the settings file or a
 * default, in that order.
 */
#include "CBadgeFile.h"
#include "DaoSettings.h"
#include "SealPassPhrase.h"
#include "StoredCipher.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// Writes the lowest byte first, as the block stores its lengths: 256 becomes 00 01 00 00. The cast
// to unsigned gives negative lengths a defined bit pattern, so -1 becomes four FF bytes.
std::string Int32(int32_t v)
{
    std::string s;
    for (int shift = 0; shift < 32; shift += 8)
        s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF));
    return s;
}

// A seal file made from a plain block of our choosing, to reach the length checks behind the
// message authentication.
void WriteRawSeal(const QString& path, const std::string& block, const std::string& phrase = SealFilePassPhrase())
{
    std::string text;
    // The length is passed along because the blocks contain zero bytes. A failed ASSERT leaves
    // just this helper, not the test that called it.
    ASSERT_TRUE(EncryptText(phrase.c_str(), block.data(), int(block.size()), text));
    WriteAll(path, QByteArray("KSB") + QByteArray::fromStdString(text));
}

// ReadFile hands its caller an array to free with delete[]; this type does so at the end of the
// scope. It must not be used for a seal whose Data points to memory that did not come from new[].
struct OwnedSeal : BadgeFile_s {
    ~OwnedSeal() { delete[] Data; }
};

} // namespace

TEST(CBadgeFile, WritesKsbAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("seal.ksb");
    const char digest[] = "0cc175b9c0f1b6a831c399e269772661";
    // The zero bytes in the middle show that the data goes by its length and not by a terminator.
    const unsigned char picture[] = {0x89, 'P', 'N', 'G', 0, 0, 1, 2, 0xFF};

    // A plain BadgeFile_s, not an OwnedSeal: Data points at the local array, which must not be
    // deleted.
    BadgeFile_s in;
    in.PwdLen = 32;
    std::memcpy(in.Password, digest, 32);
    in.DataLen = sizeof picture;
    in.Data = const_cast<unsigned char*>(picture);
    CBadgeFile seal;
    ASSERT_TRUE(seal.WriteFile(path, in));

    const QByteArray content = ReadAll(path);
    ASSERT_TRUE(content.startsWith("KSB"));
    for (char c : content.mid(3))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    EXPECT_TRUE(seal.IsKSB(path));

    OwnedSeal pwd;
    // A marker value: GetPassword fills in the password part and must leave DataLen and Data as
    // they were.
    pwd.DataLen = 77;
    ASSERT_TRUE(seal.GetPassword(path, pwd));
    EXPECT_EQ(pwd.PwdLen, 32);
    EXPECT_EQ(std::string(pwd.Password), digest);
    EXPECT_EQ(pwd.DataLen, 77); // left alone
    EXPECT_EQ(pwd.Data, nullptr);

    OwnedSeal out;
    ASSERT_TRUE(seal.ReadFile(path, out));
    EXPECT_EQ(out.PwdLen, 32);
    EXPECT_EQ(std::string(out.Password), digest);
    ASSERT_EQ(out.DataLen, int(sizeof picture));
    EXPECT_EQ(std::memcmp(out.Data, picture, sizeof picture), 0);

    // Read-only seals (as installed) are readable.
    QFile::setPermissions(path, QFile::ReadOwner);
    OwnedSeal again;
    EXPECT_TRUE(seal.ReadFile(path, again));
}

TEST(CBadgeFile, EmptySealAndOverwriteOfALongerFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.ksb");
    // The old file is longer than the new seal, so the size check below would show any bytes left
    // over from it.
    WriteAll(path, QByteArray(5000, 'X'));

    CBadgeFile seal;
    BadgeFile_s in; // L = 0, D = 0
    // The block is two zero lengths of 4 bytes. In whole numbers (8 + 20) / 8 + 1 is 4, so the
    // encrypted part has 8 * 4 = 32 bytes; with 16 more that makes 48 bytes, 96 digits, and 99
    // characters with the magic.
    ASSERT_TRUE(seal.WriteFile(path, in));
    // Magic and the text of an 8-byte block: 2 * (16 + 8 * ((8 + 20) / 8 + 1)) digits.
    EXPECT_EQ(ReadAll(path).size(), 3 + 2 * (16 + 32));

    // PwdLen starts at 9 to show that a successful read sets it to 0. Data must not be null even
    // for no bytes, which sets an empty seal apart from a failed read.
    OwnedSeal out;
    out.PwdLen = 9;
    ASSERT_TRUE(seal.ReadFile(path, out));
    EXPECT_EQ(out.PwdLen, 0);
    EXPECT_EQ(out.DataLen, 0);
    EXPECT_NE(out.Data, nullptr);
}

TEST(CBadgeFile, NotASealFile)
{
    QTemporaryDir dir;
    CBadgeFile seal;
    struct Case {
        const char* name;
        QByteArray content;
        bool magic;
    };
    // IsKSB looks at the first three bytes alone, so a file with the right magic and a useless
    // rest counts as a seal there and fails only when it is read.
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"two bytes", QByteArray("KS"), false},
        {"other magic", QByteArray("KSC0123456789ABCDEF"), false},
        {"bad hex", QByteArray("KSBnot hexadecimal at all"), true},
        {"short text", QByteArray("KSB0123ABCD"), true},
        {"only magic", QByteArray("KSB"), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteAll(path, c.content);
        EXPECT_EQ(seal.IsKSB(path), c.magic) << c.name;
        OwnedSeal out;
        // The value 5 must survive: a failed call leaves the caller's structure untouched.
        out.PwdLen = 5;
        EXPECT_FALSE(seal.GetPassword(path, out)) << c.name;
        EXPECT_FALSE(seal.ReadFile(path, out)) << c.name;
        EXPECT_EQ(out.PwdLen, 5) << c.name;
        EXPECT_EQ(out.Data, nullptr) << c.name;
    }
    EXPECT_FALSE(seal.IsKSB(dir.filePath("missing")));
}

TEST(CBadgeFile, HostileLengthsAreRefused)
{
    QTemporaryDir dir;
    CBadgeFile seal;
    struct Case {
        const char* name;
        std::string block;
        bool password; // GetPassword succeeds
    };
    // The first block really holds its 256 bytes, so it is the limit on the password that refuses
    // it, not the end of the block. GetPassword stops before the data length and accepts the last
    // three. There 100 bytes are announced and 99 present, and with 0x7FFFFFFF an added offset
    // would overflow an int, so the length has to be compared with what remains.
    const Case cases[] = {
        {"password 256", Int32(256) + std::string(256, 'p') + Int32(0), false},
        {"password -1", Int32(-1) + Int32(0), false},
        {"password past block", Int32(40) + std::string(10, 'p'), false},
        {"block of 7 bytes", std::string(7, '\0'), false},
        {"data -1", Int32(2) + "pw" + Int32(-1), true},
        {"data past block", Int32(2) + "pw" + Int32(100) + std::string(99, 'd'), true},
        {"data int max", Int32(2) + "pw" + Int32(0x7FFFFFFF) + "dd", true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteRawSeal(path, c.block);
        OwnedSeal out;
        EXPECT_EQ(seal.GetPassword(path, out), c.password) << c.name;
        OwnedSeal all;
        EXPECT_FALSE(seal.ReadFile(path, all)) << c.name;
        EXPECT_EQ(all.Data, nullptr) << c.name;
        EXPECT_EQ(all.DataLen, 0) << c.name;
    }

    // A password of exactly 255 bytes is the longest accepted.
    const QString longest = dir.filePath("longest");
    // With 255 bytes the password still leaves index 255 for the terminating zero, which is
    // checked below.
    WriteRawSeal(longest, Int32(255) + std::string(255, 'p') + Int32(1) + "d");
    OwnedSeal out;
    ASSERT_TRUE(seal.ReadFile(longest, out));
    EXPECT_EQ(out.PwdLen, 255);
    EXPECT_EQ(out.Password[254], 'p');
    EXPECT_EQ(out.Password[255], '\0');
}

TEST(CBadgeFile, PassPhraseIsASetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.ksb");
    WriteRawSeal(path, Int32(2) + "pw" + Int32(0), "otherphr");
    CBadgeFile seal;
    OwnedSeal out;
    EXPECT_FALSE(seal.ReadFile(path, out));

    // The same CBadgeFile now succeeds, so the pass phrase is looked up at the time of the call
    // and not kept from construction.
    qputenv("TOVIFAX_SEAL_PASSPHRASE", "otherphr");
    EXPECT_TRUE(seal.ReadFile(path, out));
    qunsetenv("TOVIFAX_SEAL_PASSPHRASE");
    EXPECT_EQ(SealFilePassPhrase(), "sealfile");

    // The setting lives beside the database password; the environment still overrides it.
    {
        // The inner block matters: QSettings writes its values out when it is destroyed, so the
        // file is on disk before the next read.
        QSettings settings(DaoSettings::SettingsFile(), QSettings::IniFormat);
        settings.setValue("Seal/PassPhrase", "otherphr");
    }
    OwnedSeal configured;
    EXPECT_TRUE(seal.ReadFile(path, configured));
    qputenv("TOVIFAX_SEAL_PASSPHRASE", "thirdphr");
    OwnedSeal overridden;
    EXPECT_FALSE(seal.ReadFile(path, overridden));
    EXPECT_EQ(SealFilePassPhrase(), "thirdphr");
    qunsetenv("TOVIFAX_SEAL_PASSPHRASE");
    // Removes the settings file, so that the tests that follow use the default pass phrase again.
    QFile::remove(DaoSettings::SettingsFile());
    EXPECT_EQ(SealFilePassPhrase(), "sealfile");
}

TEST(CBadgeFile, RefusedWriteLeavesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ksb");
    WriteAll(path, "old seal");
    CBadgeFile seal;
    // A password over 255 bytes and a data length without data are both refused before the old
    // file is touched, so its content has to be intact at the end.
    BadgeFile_s tooLong;
    tooLong.PwdLen = 256;
    EXPECT_FALSE(seal.WriteFile(path, tooLong));
    BadgeFile_s noData;
    noData.DataLen = 4;
    EXPECT_FALSE(seal.WriteFile(path, noData));
    EXPECT_FALSE(seal.WriteFile(dir.filePath("no/such/folder/x.ksb"), BadgeFile_s()));
    EXPECT_EQ(ReadAll(path), QByteArray("old seal"));
}
