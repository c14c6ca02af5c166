// The update archive's entries: what is written where, what is refused, attributes and times.
#include "TestZip.h"
#include "ZipUnpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds small archives and checks how their entries are read and written to disk. OpenZipArchive
// ties an archive to a root folder; its handle then serves GetZipEntry for an entry's data and
// UnzipEntry for writing it, until CloseZipArchive. UnpackAll walks this whole path and gives one
// result per entry. AllBelow lists what is on disk afterwards, hidden and system entries included,
// so that a stray dot file or dangling link shows too. Every test writes its archive to the same
// path in a temporary folder that lasts as long as its fixture.
QStringList AllBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

class ZipUnpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Root()));
    }
    // The root sits two levels down, so that an escape of one or two levels lands inside m_dir.
    QString Root() const { return m_dir.filePath(QStringLiteral("one/two/root")); }
    QString Zip() const { return m_dir.filePath(QStringLiteral("p.zip")); }

    // Unpacks every entry under its own name; returns the results.
    std::vector<unsigned int> UnpackAll()
    {
        std::vector<unsigned int> results;
        ZipHandle zip = OpenZipArchive(Zip(), Root());
        // A fatal assertion cannot be used in a function that returns a value, so a null handle is
        // reported here and then left by hand. The caller sees an empty list, which matches none
        // of the expected results.
        EXPECT_NE(zip, nullptr);
        if (!zip)
            return results;
        // Index -1 asks for no entry: it puts the number of entries into the index field, which
        // bounds the loop below.
        ZipEntryInfo count;
        EXPECT_EQ(GetZipEntry(zip, -1, count), kZipOk);
        for (int i = 0; i < count.index; i++) {
            ZipEntryInfo entry;
            EXPECT_EQ(GetZipEntry(zip, i, entry), kZipOk);
            results.push_back(UnzipEntry(zip, i, entry.name));
        }
        CloseZipArchive(zip);
        return results;
    }

    QTemporaryDir m_dir;
};

TEST_F(ZipUnpackTest, NamesThatLeaveTheRootOrAreNoPlainFilesAreNotWrittenAnywhere)
{
    // A Unix host keeps the file mode in the upper 16 bits: 0100644 is a regular file, 0120777 a
    // symbolic link.
    const uint32_t unixFile = 0100644u << 16;
    const uint32_t unixLink = 0120777u << 16;
    // For example, "d/../../../two/x" climbs from one/two/root/d to one and comes down again to
    // one/two/x, outside the root but still inside the listed folder. The name with a zero byte
    // needs its length of 3 given, or it would end after "a".
    struct Case {
        QByteArray name;
        uint32_t attributes;
    } cases[] = {
        {"../x", 0},          {"..\\x", 0},        {"/x", 0},          {"\\x", 0},
        {"C:x", 0},           {"a/../../x", 0},    {"a\\..\\..\\x", 0}, {QByteArray("a\0b", 3), 0},
        {"ctl\x01name", 0},   {"link", unixLink},  {"..", 0},           {"d/../../../two/x", 0},
    };
    for (const Case& c : cases) {
        // In hex, a name with a zero or control byte is still shown whole.
        SCOPED_TRACE(c.name.toHex().constData());
        // Host 3 is Unix; without it the upper bits would not have to be read as a file mode.
        ASSERT_TRUE(WriteTestZip(Zip(), {{c.name, "escaped", c.attributes, c.attributes ? 3 : 0}}));
        EXPECT_EQ(UnpackAll(), std::vector<unsigned int>{kZipNameRefused});
        // Nothing below the test's folder but the archive and the empty root.
        EXPECT_EQ(AllBelow(m_dir.path()), QStringList({"one", "one/two", "one/two/root", "p.zip"}));
    }
    // A plain file of a Unix host is written.
    ASSERT_TRUE(WriteTestZip(Zip(), {{"plain", "ok", unixFile, 3}}));
    // The same host and field as the link, so it is the link's type that is refused above, not
    // every Unix entry.
    EXPECT_EQ(UnpackAll(), std::vector<unsigned int>{kZipOk});
}

TEST_F(ZipUnpackTest, FoldersOfANameAreCreatedLevelByLevelBelowTheRoot)
{
    // No entry names the folders d, d/e or g, so they must come from the file names. A backslash
    // separates like a slash, and "empty/" with the folder bit 0x10 makes a folder without
    // content.
    ASSERT_TRUE(WriteTestZip(Zip(), {{"d/e/f.txt", "deep"}, {"g\\h.txt", "back"}, {"empty/", "", 0x10}, {"top.txt", "top"}}));
    // Parentheses make four copies of kZipOk, one for each entry; braces would make a list of the
    // two values.
    EXPECT_EQ(UnpackAll(), std::vector<unsigned int>(4, kZipOk));
    EXPECT_EQ(AllBelow(Root()), QStringList({"d", "d/e", "d/e/f.txt", "empty", "g", "g/h.txt", "top.txt"}));
    QFile deep(Root() + QStringLiteral("/d/e/f.txt"));
    ASSERT_TRUE(deep.open(QIODevice::ReadOnly));
    EXPECT_EQ(deep.readAll(), QByteArray("deep"));
}

TEST_F(ZipUnpackTest, TheAttributesFollowTheExternalBits)
{
    // In these rows the result is 0x80 plus the external bits 0x02, 0x04, 0x10 and 0x20. Bit 0x01
    // is dropped, and bit 30, which is the folder type of a Unix mode, counts as 0x10. So 0x36
    // gives 0xB6.
    struct Case {
        uint32_t external;
        unsigned int attributes;
    } cases[] = {
        {0, 0x80},         {0x10, 0x90},        {1u << 30, 0x90},   {0x20, 0xA0},
        {0x02, 0x82},      {0x04, 0x84},        {0x01, 0x80},       {0x36, 0xB6},
    };
    std::vector<TestZipEntry> entries;
    for (const Case& c : cases)
        entries.push_back({"f" + QByteArray::number(entries.size()), "x", c.external});
    ASSERT_TRUE(WriteTestZip(Zip(), entries));
    ZipHandle zip = OpenZipArchive(Zip(), Root());
    ASSERT_NE(zip, nullptr);
    for (size_t i = 0; i < std::size(cases); i++) {
        ZipEntryInfo info;
        ASSERT_EQ(GetZipEntry(zip, int(i), info), kZipOk);
        EXPECT_EQ(info.attributes, cases[i].attributes) << std::hex << cases[i].external;
    }
    CloseZipArchive(zip);
}

TEST_F(ZipUnpackTest, TimesComeFromTheDosFieldsAndTheExtendedTimestamp)
{
    // 2024-03-05 14:30:20 in MS-DOS form; then "UT" with write and access times.
    const uint32_t dosDate = uint32_t((44 << 9 | 3 << 5 | 5) << 16 | (14 << 11 | 30 << 5 | 10));
    // After "UT" come the length 9, low byte first, the flags 03 for write and access time, and
    // two times of four bytes, also low byte first: 00e1f565 is 0x65f5e100.
    const QByteArray extended = QByteArray::fromHex("5554" "0900" "03" "00e1f565" "80e2f565");
    ASSERT_TRUE(WriteTestZip(Zip(), {{"dos.txt", "a", 0, 0, false, dosDate}, {"ut.txt", "b", 0, 3, false, dosDate, extended}}));
    ZipHandle zip = OpenZipArchive(Zip(), Root());
    ASSERT_NE(zip, nullptr);
    ZipEntryInfo dos, ut;
    ASSERT_EQ(GetZipEntry(zip, 0, dos), kZipOk);
    ASSERT_EQ(GetZipEntry(zip, 1, ut), kZipOk);
    // The DOS fields carry no time zone; they are taken as UTC.
    EXPECT_EQ(dos.lastWrite, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 20), Qt::UTC));
    EXPECT_EQ(dos.creation, dos.lastWrite);
    EXPECT_EQ(ut.lastWrite, QDateTime::fromSecsSinceEpoch(0x65f5e100, Qt::UTC));
    EXPECT_EQ(ut.lastAccess, QDateTime::fromSecsSinceEpoch(0x65f5e280, Qt::UTC));
    // The extra field gives no creation time, so that one still comes from the DOS fields.
    EXPECT_EQ(ut.creation, dos.lastWrite);
    EXPECT_EQ(UnzipEntry(zip, 1, ut.name), kZipOk);
    // The write time is also set on the unpacked file, not just reported.
    EXPECT_EQ(QFileInfo(Root() + QStringLiteral("/ut.txt")).lastModified().toUTC(), ut.lastWrite);
    CloseZipArchive(zip);
}

TEST_F(ZipUnpackTest, BadHandlesAndIndexesAreRefused)
{
    ASSERT_TRUE(WriteTestZip(Zip(), {{"a", "1"}, {"b", "2"}}));
    ZipEntryInfo info;
    EXPECT_EQ(GetZipEntry(nullptr, 0, info), kZipBadArgument);
    EXPECT_EQ(CloseZipArchive(nullptr), kZipBadArgument);
    EXPECT_EQ(OpenZipArchive(m_dir.filePath(QStringLiteral("missing.zip")), Root()), nullptr);
    ZipHandle zip = OpenZipArchive(Zip(), Root());
    ASSERT_NE(zip, nullptr);
    // With two entries, 2 is the first index past the end. Below zero only -1 has a meaning, and
    // only for GetZipEntry, so -2 here and -1 for UnzipEntry are refused.
    EXPECT_EQ(GetZipEntry(zip, 2, info), kZipBadArgument);
    EXPECT_EQ(GetZipEntry(zip, -2, info), kZipBadArgument);
    EXPECT_EQ(UnzipEntry(zip, -1, QStringLiteral("a")), kZipBadArgument);
    // Asked backwards, the walk starts again from the first entry.
    EXPECT_EQ(GetZipEntry(zip, 1, info), kZipOk);
    EXPECT_EQ(info.name, QStringLiteral("b"));
    EXPECT_EQ(GetZipEntry(zip, 0, info), kZipOk);
    EXPECT_EQ(info.name, QStringLiteral("a"));
    // The refused calls and the step back leave the handle usable: entry 1 can be unpacked after
    // entry 0 was read.
    EXPECT_EQ(UnzipEntry(zip, 1, QStringLiteral("b")), kZipOk);
    CloseZipArchive(zip);
}

} // namespace
