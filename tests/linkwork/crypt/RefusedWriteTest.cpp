#include "CBadgeFile.h"
#include "FileSizeLimit.h"
#include "StoredCipher.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QByteArray Pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// A writer of the cipher that replaces a file already on the disk with new content, all of it
// small enough to stay in the writer's buffer until the last flush.
struct CipherWriterCase {
    const char* name;
    const char* target;  // the file replaced, in the test's folder
    int oldSize;         // its bytes, which must stay whole
    int limit;           // no file of the process may grow beyond this while the writer runs
    bool namesReason;    // the writer hands the reason to its caller
    // Runs the writer on target; reason is filled where the writer names one.
    std::function<bool(const QDir& dir, const QString& target, QString* reason)> write;
};

const CipherWriterCase kCases[] = {
    // A stored fax enciphered in place, the limit at half its size.
    {"EncryptFile600", "fax.tif", 600, 300, true,
     [](const QDir&, const QString& target, QString* reason) {
         return EncryptFile(target, QStringLiteral("demo"), reason);
     }},
    {"EncryptFile2000", "fax.tif", 2000, 1000, true,
     [](const QDir&, const QString& target, QString* reason) {
         return EncryptFile(target, QStringLiteral("demo"), reason);
     }},
    // The plain copy of a stored fax (enciphered before the limit) written over an older file.
    {"DecryptFileTo", "plain.tif", 600, 1000, false,
     [](const QDir& dir, const QString& target, QString*) {
         DecryptFault fault = DecryptFault::None;
         const bool written = DecryptFileTo(dir.filePath("stored.tif"), target, QStringLiteral("demo"), &fault);
         return written || fault != DecryptFault::Target;
     }},
    // A seal file written over an older one.
    {"SealFile", "seal.ksb", 600, 1000, false,
     [](const QDir&, const QString& target, QString*) {
         const QByteArray picture = Pattern(700, 's');
         BadgeFile_s seal;
         seal.DataLen = int(picture.size());
         seal.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(picture.constData()));
         return CBadgeFile().WriteFile(target, seal);
     }},
};

void PrintTo(const CipherWriterCase& c, std::ostream* os)
{
    *os << c.name;
}

class CipherRefusedWrite : public ::testing::TestWithParam<CipherWriterCase> {};

// A full disk refuses the last bytes only when they are flushed: the writer says it failed, the
// file it would have replaced stays whole, and no temporary file is left beside it.
TEST_P(CipherRefusedWrite, TheOldFileStaysWholeAndTheWriteFails)
{
    const CipherWriterCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const QString stored = folder.filePath("stored.tif");
    WriteAll(stored, Pattern(2000, 'p'));
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("demo")));
    const QString target = folder.filePath(c.target);
    const QByteArray old = Pattern(c.oldSize, 'o');
    WriteAll(target, old);
    const QStringList before = folder.entryList(QDir::Files);
    QString reason;
    bool written = true;
    {
        FileSizeLimit limit(std::uint64_t(c.limit));
        ASSERT_TRUE(limit.Active());
        written = c.write(folder, target, &reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(folder.entryList(QDir::Files), before);
    if (c.namesReason) {
        EXPECT_EQ(reason, QStringLiteral("文件过大"));
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, CipherRefusedWrite, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
