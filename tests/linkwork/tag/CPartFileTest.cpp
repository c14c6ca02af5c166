#include "CPartFile.h"
#include "CodePage.h"
#include "FullDisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string Multibyte(const QString& path)
{
    std::string out;
    EXPECT_TRUE(CodePage::toMultiByte(path, CodePage::wireCodePage(), out));
    return out;
}

} // namespace

TEST(CPartFile, PartsInAnyOrderMakeTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.tiff");
    {
        CPartFile part;
        ASSERT_TRUE(part.Open(Multibyte(path), FILE_OP_WRITE));
        ASSERT_TRUE(part.SetFileLen(6));
        EXPECT_TRUE(part.WritePacket(3, 3, "def"));
        EXPECT_TRUE(part.WritePacket(0, 3, "abc"));
        // Nothing may land outside the announced length.
        EXPECT_FALSE(part.WritePacket(4, 3, "xyz"));
        EXPECT_FALSE(part.WritePacket(-1, 1, "x"));
        EXPECT_FALSE(part.WritePacket(1L << 40, 1, "x"));
        part.Close();
        EXPECT_EQ(part.GetFileSize(), 6u);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abcdef"));
}

TEST(CPartFile, ReadingGivesDigestAndParts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("abc.tif");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    CPartFile part;
    ASSERT_TRUE(part.Open(Multibyte(path), FILE_OP_READ));
    const unsigned char md5abc[17] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6,
                                      0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72, 0x00};
    EXPECT_EQ(std::memcmp(part.m_Hash, md5abc, 17), 0);
    EXPECT_EQ(part.GetFileSize(), 3u);

    char* bytes = part.ReadPacket(1, 2);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 2), "bc");
    delete[] bytes;
    EXPECT_EQ(part.ReadPacket(2, 2), nullptr);
    EXPECT_EQ(part.ReadPacket(-1, 1), nullptr);
    // Read-only: writes are refused and the file stays.
    EXPECT_FALSE(part.WritePacket(0, 1, "x"));
}

TEST(CPartFile, OpenFailures)
{
    QTemporaryDir dir;
    CPartFile part;
    EXPECT_FALSE(part.Open(std::string(), FILE_OP_READ));
    EXPECT_FALSE(part.Open(Multibyte(dir.filePath("missing.tif")), FILE_OP_READ));
    EXPECT_FALSE(part.Open(Multibyte(dir.filePath("no/folder/x.tif")), FILE_OP_WRITE));
    EXPECT_FALSE(part.SetFileLen(10));
    EXPECT_FALSE(part.WritePacket(0, 1, "x"));
    EXPECT_EQ(part.ReadPacket(0, 1), nullptr);
}

// The path is wire multibyte text; the file on disk carries the same name as the wide path.
TEST(CPartFile, PathInTheWireCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("caf\xC3\xA9.tif"));
    std::string mb;
    if (!CodePage::toMultiByte(path, CodePage::wireCodePage(), mb))
        GTEST_SKIP() << "the wire code page has no e acute";
    CPartFile part;
    ASSERT_TRUE(part.Open(mb, FILE_OP_WRITE));
    ASSERT_TRUE(part.SetFileLen(1));
    ASSERT_TRUE(part.WritePacket(0, 1, "z"));
    part.Close();
    EXPECT_TRUE(QFile::exists(path));
}

TEST(CPartFile, KnowsWhichBytesHaveArrived)
{
    QTemporaryDir dir;
    CPartFile part;
    EXPECT_TRUE(part.IsComplete());   // nothing announced, nothing missing
    ASSERT_TRUE(part.Open(Multibyte(dir.filePath("in.tif")), FILE_OP_WRITE));
    ASSERT_TRUE(part.SetFileLen(10));
    EXPECT_FALSE(part.IsComplete());
    ASSERT_TRUE(part.WritePacket(6, 4, "ghij"));
    ASSERT_TRUE(part.WritePacket(0, 3, "abc"));
    EXPECT_FALSE(part.IsComplete());
    EXPECT_TRUE(part.Overlaps(2, 1));
    EXPECT_TRUE(part.Overlaps(2, 5));   // reaches into the range at 6
    EXPECT_FALSE(part.Overlaps(3, 3));   // exactly the gap
    EXPECT_FALSE(part.WritePacket(3, 3, nullptr));
    ASSERT_TRUE(part.WritePacket(3, 3, "def"));   // fills the gap: the three ranges become one
    EXPECT_TRUE(part.IsComplete());
    EXPECT_FALSE(part.Overlaps(10, 1));

    // Opened again, the file starts from nothing.
    ASSERT_TRUE(part.Open(part.m_strPath, FILE_OP_WRITE));
    ASSERT_TRUE(part.SetFileLen(4));
    EXPECT_FALSE(part.IsComplete());
    EXPECT_FALSE(part.Overlaps(0, 4));
    ASSERT_TRUE(part.SetFileLen(0));
    EXPECT_TRUE(part.IsComplete());
}

// The disk fills while a file arrives in parts, before each part in turn, with no room left or
// with one block of it, for parts that fit the file's blocks and parts that straddle them. Every
// refusal, whichever step meets it, names the system's reason, and every part said to be written
// is on the disk whole once the file is closed.
TEST(CPartFile, OnAFullDiskEveryRefusalNamesTheSystemsReasonAndWhatWasWrittenIsThere)
{
    struct Case {
        long partSize;
        qint64 room;   // bytes given back after the disk filled
    };
    const Case cases[] = {{2048, 0}, {2048, 4096}, {3000, 0}, {3000, 4096}, {20000, 4096}};
    const QString noSpace = QStringLiteral("设备上没有空间");
    qsizetype refused = 0;
    QTemporaryDir dir;
    FullDisk disk(dir.path(), 512 * 1024);
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    for (const Case& c : cases) {
        constexpr int kParts = 6;
        for (int fillAt = 0; fillAt < kParts; ++fillAt) {
            SCOPED_TRACE(std::to_string(c.partSize) + " bytes a part, full before part " + std::to_string(fillAt)
                         + ", room " + std::to_string(c.room));
            disk.Free();
            const QString path = dir.filePath(QStringLiteral("in%1-%2.tif").arg(c.partSize).arg(fillAt));
            std::vector<char> content(size_t(c.partSize * kParts));
            for (size_t i = 0; i < content.size(); ++i)
                content[i] = char('a' + (i * 7 + i / 13) % 26);
            std::vector<bool> written(kParts, false);
            QStringList refusals;
            {
                CPartFile part;
                ASSERT_TRUE(part.Open(Multibyte(path), FILE_OP_WRITE));
                ASSERT_TRUE(part.SetFileLen(long(content.size())));
                for (int n = 0; n < kParts; ++n) {
                    if (n == fillAt) {
                        ASSERT_TRUE(disk.Fill());
                        disk.Free(c.room);
                    }
                    written[size_t(n)] = part.WritePacket(n * c.partSize, c.partSize, content.data() + n * c.partSize);
                    if (!written[size_t(n)])
                        refusals << part.ErrorString();
                }
                if (!part.Close())
                    refusals << part.ErrorString();
            }
            refused += refusals.size();
            for (const QString& reason : refusals)
                EXPECT_EQ(reason, noSpace);
            disk.Free();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray stored = file.readAll();
            ASSERT_EQ(stored.size(), qsizetype(content.size()));
            for (int n = 0; n < kParts; ++n)
                if (written[size_t(n)])
                    EXPECT_TRUE(stored.mid(n * c.partSize, c.partSize)
                                == QByteArray(content.data() + n * c.partSize, int(c.partSize)))
                        << "part " << n << " was said to be written";
        }
    }
    EXPECT_GT(refused, 0);
}
