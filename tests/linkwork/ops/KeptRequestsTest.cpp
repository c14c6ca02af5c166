// The file of kept requests: its bytes as written by hand, what a reader keeps of lines it cannot
// read, and the file on disk.
#include "CKeptRequests.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Request = CKeptRequests::Request;
using Contents = CKeptRequests::Contents;

// Taking unsigned char lets a test write 0xff as it stands; in a braced list of char it would be a
// narrowing error where char is signed. The range constructor then converts byte by byte.
std::vector<char> Body(std::initializer_list<unsigned char> bytes)
{
    return std::vector<char>(bytes.begin(), bytes.end());
}

TEST(KeptRequests, TheFileIsAFirstLineThenOneLinePerRequest)
{
    Contents contents;
    // Encode puts otherLines straight after the first line and before the requests, without
    // judging them: zz is no hex, yet the line comes out byte for byte.
    contents.otherLines = {QByteArrayLiteral("68 171 zz")};
    // Seven bytes become fourteen lower-case digits with nothing between them, so 0x2c, 0x01 opens
    // the body as 2c01.
    contents.requests = {{68, 171, Body({0x2c, 0x01, 0x00, 0x00, 0x01, 0x00, 0x41})}, {7, 150, Body({0xff})}};
    EXPECT_EQ(CKeptRequests::Encode(contents), QByteArrayLiteral("ToviFax requests 1\n"
                                                                 "68 171 zz\n"
                                                                 "68 171 2c010000010041\n"
                                                                 "7 150 ff\n"));
    EXPECT_EQ(CKeptRequests::Encode(Contents()), QByteArrayLiteral("ToviFax requests 1\n"));
    // The file name is replaced and the directory kept, so the requests lie beside the .kq file.
    EXPECT_EQ(CKeptRequests::PathFor(QStringLiteral("/home/u/data/demo/user.kq")), QStringLiteral("/home/u/data/demo/requests.kept"));
}

TEST(KeptRequests, LinesThisBuildCannotReadAreKeptAsTheyStand)
{
    // Two digits make a byte, so this line is one byte over MAX_BODY and the next exactly at it:
    // together they put the limit itself on the accepted side.
    const QByteArray tooLong = "68 171 " + QByteArray(2 * (CKeptRequests::MAX_BODY + 1), 'a');
    const QByteArray longest = "68 171 " + QByteArray(2 * CKeptRequests::MAX_BODY, 'a');
    const QByteArray file = "ToviFax requests 1\n"
                            "68 171 2c01\n"
                            "68 171 2C01\n"       // upper case
                            "68 171 2c0\n"        // half a byte
                            "68 256 00\n"         // no opcode
                            "-1 171 00\n"         // no user
                            "x 171 00\n"
                            "68 171\n"
                            "68 171 00 00\n"
                            "\n"
                            "2147483648 150 00\n" // past the largest user id
                            + tooLong + "\n" + longest + "\n"
                            "7 150 ff";           // the last line, without its end
    Contents contents;
    QString reason;
    // Lines that cannot be read do not fail Decode. Of the thirteen lines after the first, three
    // become requests, nine go to otherLines in file order, and the empty one ends up in neither.
    ASSERT_TRUE(CKeptRequests::Decode(file, contents, reason)) << qPrintable(reason);
    ASSERT_EQ(contents.requests.size(), 3u);
    EXPECT_EQ(contents.requests[0], (Request{68, 171, Body({0x2c, 0x01})}));
    EXPECT_EQ(contents.requests[1], (Request{68, 171, std::vector<char>(CKeptRequests::MAX_BODY, char(0xaa))}));
    EXPECT_EQ(contents.requests[2], (Request{7, 150, Body({0xff})}));
    EXPECT_EQ(contents.otherLines, (std::vector<QByteArray>{"68 171 2C01", "68 171 2c0", "68 256 00", "-1 171 00", "x 171 00",
                                                            "68 171", "68 171 00 00", "2147483648 150 00", tooLong}));

    // The first line must match to the byte: another number, no such line or one trailing space
    // refuses the whole file. Zero bytes are refused here too, though Read takes an empty file on
    // disk as holding nothing.
    for (const QByteArray& other : {QByteArrayLiteral(""), QByteArrayLiteral("ToviFax requests 2\n68 171 00\n"),
                                    QByteArrayLiteral("68 171 00\n"), QByteArrayLiteral("ToviFax requests 1 \n")}) {
        SCOPED_TRACE(other.constData());
        // Emptied first, so that a text found afterwards must come from this call.
        reason.clear();
        EXPECT_FALSE(CKeptRequests::Decode(other, contents, reason));
        EXPECT_FALSE(reason.isEmpty());
    }
}

TEST(KeptRequests, TheFileOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("requests.kept"));
    Contents contents;
    QString reason;
    ASSERT_TRUE(CKeptRequests::Read(path, contents, reason)) << "a missing file holds nothing";
    EXPECT_TRUE(contents.requests.empty() && contents.otherLines.empty());

    contents.requests = {{68, 163, Body({0x01, 0x02})}};
    ASSERT_TRUE(CKeptRequests::Write(path, contents, reason)) << qPrintable(reason);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("ToviFax requests 1\n68 163 0102\n"));
    file.close();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask leaves just the bits of group and others; one of them set would make the result
    // differ from the empty set.
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions()) << "the user's alone";
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    Contents read;
    ASSERT_TRUE(CKeptRequests::Read(path, read, reason));
    ASSERT_EQ(read.requests.size(), 1u);
    EXPECT_EQ(read.requests[0], contents.requests[0]);

    ASSERT_TRUE(CKeptRequests::Write(path, Contents(), reason));
    EXPECT_FALSE(QFile::exists(path)) << "nothing to name: no file";
    // The temporary QFile creates the file and closes it when it is destroyed at the end of the
    // statement, leaving zero bytes on disk.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // The variable still holds the request read above, so finding it empty also shows that Read
    // replaces what it is given.
    ASSERT_TRUE(CKeptRequests::Read(path, read, reason)) << "an empty file holds nothing";
    EXPECT_TRUE(read.requests.empty() && read.otherLines.empty());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(CKeptRequests::Write(path, Contents(), reason)) << "nor when there was none";

    // A file that cannot be read is said so, not taken as empty.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("requests.kept")));
    reason.clear();
    EXPECT_FALSE(CKeptRequests::Read(path, read, reason));
    EXPECT_FALSE(reason.isEmpty());
    reason.clear();
    // The contents still hold a request, so Write has something to store and cannot end by merely
    // removing a file; the directory of that name must make it fail.
    EXPECT_FALSE(CKeptRequests::Write(path, contents, reason)) << "in the way of the file";
    EXPECT_FALSE(reason.isEmpty());
}

} // namespace
