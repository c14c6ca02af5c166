#include "CUploadReserve.h"

#include "FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// The record naming RecIDs 3 and 258 for user 5, written out by hand.
QByteArray HandWritten()
{
    QByteArray bytes(512, '\0');
    const unsigned char head[] = {
        'T', 'F', 'U', 'P',   // magic
        5, 0, 0, 0,           // user 5
        2, 0, 0, 0,           // two ids
        3, 0, 0, 0,           // 3
        2, 1, 0, 0,           // 258
    };
    std::copy(std::begin(head), std::end(head), bytes.begin());
    const unsigned char check[] = {0xb3, 0x7f, 0x2b, 0xbd};   // CRC-32 of bytes 0-507: 0xbd2b7fb3
    std::copy(std::begin(check), std::end(check), bytes.begin() + 508);
    return bytes;
}

QString Home()
{
    return QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME"));
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(UploadReserveTest, TheRecordsBytesAreAsDocumented)
{
    EXPECT_EQ(CUploadReserve::Encode(5, {258, 3}), HandWritten());
    int userId = 0;
    std::vector<int> ids;
    ASSERT_TRUE(CUploadReserve::Decode(HandWritten(), userId, ids));
    EXPECT_EQ(userId, 5);
    EXPECT_EQ(ids, (std::vector<int>{3, 258}));
    // Naming none: the magic, the user and a count of 0.
    QByteArray empty(512, '\0');
    empty.replace(0, 8, QByteArray("TFUP\x05\x00\x00\x00", 8));
    empty.replace(508, 4, QByteArray("\x22\x28\x08\xc2", 4));   // 0xc2082822
    EXPECT_EQ(CUploadReserve::Encode(5, {}), empty);
    EXPECT_EQ(CUploadReserve::CAPACITY, 124);
}

TEST(UploadReserveTest, BytesThatAreNoWholeRecordNameNothing)
{
    struct Case {
        const char* what;
        int offset;   // the byte changed, -1: the record cut short
    };
    for (const Case& c : {Case{"a fresh file's zeros", 0}, Case{"a changed id", 13}, Case{"a changed check", 510},
                          Case{"a changed count", 9}, Case{"cut short", -1}}) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = HandWritten();
        if (c.offset == 0)
            bytes.fill('\0');
        else if (c.offset > 0)
            bytes[c.offset] = char(bytes[c.offset] ^ 0x40);
        else
            bytes.chop(1);
        int userId = -1;
        std::vector<int> ids = {1};
        EXPECT_FALSE(CUploadReserve::Decode(bytes, userId, ids));
        EXPECT_TRUE(ids.empty());
    }
}

// The file gets its blocks when it is opened; once the disk is full it is still written in place
// and read back, and a user other than the one it names gets nothing from it.
TEST(UploadReserveTest, AnOpenedFileIsWrittenInPlaceOnAFullDisk)
{
    FullDisk disk(Home());
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    const QString path = CUploadReserve::PathFor(Home() + QStringLiteral("/Users/kim/user.kq"));
    EXPECT_EQ(path, Home() + QStringLiteral("/Users/kim/uploads.kept"));
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    {
        CUploadReserve reserve;
        ASSERT_TRUE(reserve.Open(path)) << reserve.ErrorString().toStdString();
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_size, CUploadReserve::FILE_SIZE);
        EXPECT_GE(qint64(info.st_blocks) * 512, CUploadReserve::FILE_SIZE) << "every block given at the start";
        EXPECT_TRUE(reserve.Read(5).empty());
        ASSERT_TRUE(disk.Fill());
        ASSERT_TRUE(reserve.Write(5, {3, 258})) << reserve.ErrorString().toStdString();
        EXPECT_EQ(reserve.Read(5), (std::vector<int>{3, 258}));
        EXPECT_TRUE(reserve.Read(6).empty());
    }
    const QByteArray stored = FileBytes(path);
    EXPECT_EQ(stored.left(512), HandWritten());
    EXPECT_EQ(stored.mid(512), QByteArray(CUploadReserve::FILE_SIZE - 512, '\0'));
    // An earlier run's file opens on the full disk too: its blocks are there.
    CUploadReserve again;
    ASSERT_TRUE(again.Open(path)) << again.ErrorString().toStdString();
    EXPECT_EQ(again.Read(5), (std::vector<int>{3, 258}));
    // A new file finds no room for its blocks.
    CUploadReserve other;
    EXPECT_FALSE(other.Open(Home() + QStringLiteral("/uploads.kept")));
    EXPECT_FALSE(other.ErrorString().isEmpty());
}
