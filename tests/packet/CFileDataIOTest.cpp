// Typed values and strings on the wire, checked on the generic reader/writer and on the memory
// file's direct versions with the same tables.
#include "CMemFileException.h"
#include "CSafeMemFile.h"
#include "MemFileProbe.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// Runs a test body once per implementation, with T the class under test. The Probe around it lets
// the tests look at the stored bytes and the buffer size.
template <class T> class TypedValues : public testing::Test {
protected:
    using File = Probe<T>;
};

using Implementations = testing::Types<GenericDataFile, CSafeMemFile>;
// Gives the two runs readable names in the test output in place of the index that GoogleTest would
// print.
class ImplementationNames {
public:
    template <class T> static std::string GetName(int)
    {
        return std::is_same_v<T, CSafeMemFile> ? "Direct" : "Generic";
    }
};
TYPED_TEST_SUITE(TypedValues, Implementations, ImplementationNames);

// The write step takes the common base class, so one table serves both implementations and they
// are held to the same bytes.
struct WriteCase {
    const char* what;
    std::function<void(CFileDataIO&)> write;
    Bytes bytes;
};

// Sixteen different bytes, so a swapped, shifted or dropped one shows. A hash travels in this
// order, unlike the integers, which are turned lowest byte first.
const unsigned char kHash[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// WriteString puts a 16-bit byte count before the text and WriteLongString a 32-bit one; neither
// writes the closing zero. A null pointer is written like an empty text, as a count of 0. A C
// string carries no length, so "ab\0cd" ends at its first zero and goes out as two bytes.
std::vector<WriteCase> writeCases()
{
    return {
        {"uint8", [](CFileDataIO& f) { f.WriteUInt8(0xA5); }, {0xA5}},
        {"uint16", [](CFileDataIO& f) { f.WriteUInt16(0x0102); }, {0x02, 0x01}},
        {"uint16 max", [](CFileDataIO& f) { f.WriteUInt16(0xFFFF); }, {0xFF, 0xFF}},
        {"uint32", [](CFileDataIO& f) { f.WriteUInt32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {"uint64", [](CFileDataIO& f) { f.WriteUInt64(0x0102030405060708ULL); },
            {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"uint64 top bit", [](CFileDataIO& f) { f.WriteUInt64(0x8000000000000001ULL); },
            {0x01, 0, 0, 0, 0, 0, 0, 0x80}},
        {"hash", [](CFileDataIO& f) { f.WriteHash16(kHash); }, Bytes(kHash, kHash + 16)},
        {"string abc", [](CFileDataIO& f) { f.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}},
        {"string empty", [](CFileDataIO& f) { f.WriteString(""); }, {0x00, 0x00}},
        {"string null", [](CFileDataIO& f) { f.WriteString(static_cast<const char*>(nullptr)); }, {0x00, 0x00}},
        {"long string abc", [](CFileDataIO& f) { f.WriteLongString("abc"); },
            {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}},
        {"long string empty", [](CFileDataIO& f) { f.WriteLongString(""); }, {0, 0, 0, 0}},
        {"string stops at its zero", [](CFileDataIO& f) { f.WriteString("ab\0cd"); }, {0x02, 0x00, 0x61, 0x62}},
        {"values in a row",
            [](CFileDataIO& f) {
                f.WriteUInt8(1);
                f.WriteUInt16(2);
                f.WriteString("x");
                f.WriteUInt32(3);
            },
            {0x01, 0x02, 0x00, 0x01, 0x00, 0x78, 0x03, 0x00, 0x00, 0x00}},
    };
}

TYPED_TEST(TypedValues, WritesLittleEndianBytes)
{
    for (const WriteCase& c : writeCases()) {
        SCOPED_TRACE(c.what);
        typename TestFixture::File file(512);
        c.write(file);
        EXPECT_EQ(file.data(), c.bytes);
        EXPECT_EQ(file.GetLength(), c.bytes.size());
        EXPECT_EQ(file.GetPosition(), c.bytes.size());
        // None of the cases outgrows the 512 bytes given to the constructor, so the buffer must
        // still have that size.
        EXPECT_EQ(file.bufferSize(), 512u);
    }
}

// The four FF bytes become FF 00 00 FF, since the 16-bit zero at position 1 changes only bytes 1
// and 2. Seeking to 6 goes beyond the length of 4; the write there must fill bytes 4 and 5 with
// zeros rather than leave whatever the buffer held.
TYPED_TEST(TypedValues, WritesOverwriteInPlaceAndFillGaps)
{
    typename TestFixture::File file(512);
    file.WriteUInt32(0xFFFFFFFF);
    file.Seek(1, 0);
    file.WriteUInt16(0);
    file.Seek(6, 0);
    file.WriteUInt8(7);
    EXPECT_EQ(file.data(), (Bytes{0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x07}));
}

// The 510 bytes of filler leave room for two more, so the 32-bit value lies across the end of the
// buffer. It needs 514 bytes, and the buffer grows by one step of 512 to 1024. The last four bytes
// show that the value was not torn in the growth.
TYPED_TEST(TypedValues, GrowthAtTheStepBoundary)
{
    typename TestFixture::File file(512);
    const Bytes filler(510, 0x11);
    file.Write(filler.data(), 510);
    file.WriteUInt32(0x04030201);
    EXPECT_EQ(file.bufferSize(), 1024u);
    EXPECT_EQ(file.GetLength(), 514u);
    const Bytes data = file.data();
    EXPECT_EQ(Bytes(data.end() - 4, data.end()), (Bytes{0x01, 0x02, 0x03, 0x04}));
}

TYPED_TEST(TypedValues, ReadsBackWhatWasWritten)
{
    typename TestFixture::File file(512);
    file.WriteUInt8(0xFE);
    file.WriteUInt16(0xBEEF);
    file.WriteUInt32(0xDEADBEEF);
    file.WriteUInt64(0xFEDCBA9876543210ULL);
    file.WriteHash16(kHash);
    file.WriteString("hello");
    file.WriteLongString("world");
    file.Seek(0, 0);
    EXPECT_EQ(file.ReadUInt8(), 0xFE);
    EXPECT_EQ(file.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(file.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(file.ReadUInt64(), 0xFEDCBA9876543210ULL);
    unsigned char hash[16];
    file.ReadHash16(hash);
    EXPECT_EQ(Bytes(hash, hash + 16), Bytes(kHash, kHash + 16));
    EXPECT_EQ(file.ReadString(), "hello");
    // The long form has no reader without arguments here: its 32-bit count is read first and
    // handed over as the length.
    EXPECT_EQ(file.ReadString(file.ReadUInt32()), "world");
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

// The position is part of the expectation, because it decides where the next value is read after a
// short one.
struct ShortReadCase {
    const char* what;
    Bytes data;
    std::function<uint64_t(CFileDataIO&)> read;
    uint64_t value;
    uint32_t position;
};

// A short read takes the bytes that are left as the low ones and zero for the rest. Of the six
// bytes, the first uint32 uses four; the second finds 55 66 and gives 0x00006655, with the
// position at 6. A seek past the end is kept as it is: the read at 9 gives 0 and the position
// stays 9 instead of falling back to the length.
std::vector<ShortReadCase> shortReadCases()
{
    const Bytes six{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    return {
        {"second uint32 of six bytes", six, [](CFileDataIO& f) { f.ReadUInt32(); return f.ReadUInt32(); },
            0x00006655u, 6},
        {"uint8 of nothing", {}, [](CFileDataIO& f) { return f.ReadUInt8(); }, 0, 0},
        {"uint16 of one byte", {0xAB}, [](CFileDataIO& f) { return f.ReadUInt16(); }, 0x00AB, 1},
        {"uint64 of three bytes", {1, 2, 3}, [](CFileDataIO& f) { return f.ReadUInt64(); }, 0x030201, 3},
        {"uint32 after a seek past the end", six,
            [](CFileDataIO& f) { f.Seek(9, 0); return f.ReadUInt32(); }, 0, 9},
        {"uint32 at the end", six, [](CFileDataIO& f) { f.Seek(0, 2); return f.ReadUInt32(); }, 0, 6},
    };
}

TYPED_TEST(TypedValues, ShortReadsUseZeroForMissingBytes)
{
    for (const ShortReadCase& c : shortReadCases()) {
        SCOPED_TRACE(c.what);
        // An exact-size heap copy, so that the sanitizer build catches any byte read beyond it.
        std::unique_ptr<unsigned char[]> data(new unsigned char[c.data.size()]);
        std::copy(c.data.begin(), c.data.end(), data.get());
        typename TestFixture::File file(data.get(), static_cast<unsigned int>(c.data.size()), 0);
        EXPECT_EQ(file.GetLength(), c.data.size());
        EXPECT_EQ(c.read(file), c.value);
        EXPECT_EQ(file.GetPosition(), c.position);
    }
}

TYPED_TEST(TypedValues, ShortHashKeepsTheBytesThereAndZeroesTheRest)
{
    unsigned char data[5] = {1, 2, 3, 4, 5};
    typename TestFixture::File file(data, sizeof data, 0);
    unsigned char hash[16];
    // Filled with a value that is not zero, so the zeros expected behind the five bytes must have
    // been written by the read itself.
    std::fill(hash, hash + 16, 0xEE);
    file.ReadHash16(hash);
    EXPECT_EQ(Bytes(hash, hash + 16), (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(file.GetPosition(), 5u);
}

struct StringReadCase {
    const char* what;
    Bytes data;
    // Wider than the 32-bit length it carries, so that 0xFFFFFFFF can be a case of its own beside
    // -1.
    long long length; // -1: the uint16-prefixed form
    std::string text;
    uint32_t position;
};

class StringReads : public testing::TestWithParam<StringReadCase> {};

// The count decides how far the position moves, the first zero byte only where the text ends. In
// "zero inside" the count 5 takes the position from 2 to 7, although the text is just "ab";
// stopping at the zero would make the next value start inside this string.
TEST_P(StringReads, EndAtZeroByteOrData)
{
    const StringReadCase& c = GetParam();
    std::unique_ptr<unsigned char[]> data(new unsigned char[c.data.size()]);
    std::copy(c.data.begin(), c.data.end(), data.get());
    CSafeMemFile file(data.get(), static_cast<unsigned int>(c.data.size()), 0);
    EXPECT_EQ(c.length < 0 ? file.ReadString() : file.ReadString(static_cast<unsigned int>(c.length)), c.text);
    EXPECT_EQ(file.GetPosition(), c.position);
}

// A count beyond the data is cut to what is there: 0xFFFF with two bytes left gives "ab" and
// position 4. In "half a count" the single byte 05 reads as the count 5, nothing follows it, and
// the text is empty. The huge length must be cut before anything is added to it or allocated for
// it, with one byte giving "a".
INSTANTIATE_TEST_SUITE_P(DataIO, StringReads,
    testing::Values(StringReadCase{"zero inside", {0x05, 0x00, 0x61, 0x62, 0x00, 0x63, 0x64}, -1, "ab", 7},
        StringReadCase{"whole", {0x03, 0x00, 0x61, 0x62, 0x63, 0x7A}, -1, "abc", 5},
        StringReadCase{"empty", {0x00, 0x00, 0x61}, -1, "", 2},
        StringReadCase{"count past the data", {0xFF, 0xFF, 0x61, 0x62}, -1, "ab", 4},
        StringReadCase{"half a count", {0x05}, -1, "", 1},
        StringReadCase{"fixed length", {0x61, 0x62, 0x63}, 2, "ab", 2},
        StringReadCase{"fixed length past the data", {0x61, 0x62, 0x63}, 10, "abc", 3},
        StringReadCase{"huge fixed length", {0x61}, 0xFFFFFFFFLL, "a", 1},
        StringReadCase{"fixed length of zero", {0x61}, 0, "", 0}),
    [](const testing::TestParamInfo<StringReadCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the blanks
        // are replaced. A new case needs a text that keeps to this and differs from the others.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// 65,535 is the largest count that 16 bits hold: the file is then 2 + 65,535 = 65,537 bytes long
// and starts with FF FF. One byte more would wrap the count to 0, and a reader would take the text
// for the values that follow, so the write throws instead.
TYPED_TEST(TypedValues, StringOfMoreThan65535BytesIsRefused)
{
    typename TestFixture::File file(512);
    const std::string longest(65535, 'x');
    file.WriteString(longest.c_str());
    EXPECT_EQ(file.GetLength(), 65537u);
    EXPECT_EQ(file.data()[0], 0xFF);
    EXPECT_EQ(file.data()[1], 0xFF);

    typename TestFixture::File refused(512);
    const std::string tooLong(65536, 'x');
    try {
        refused.WriteString(tooLong.c_str());
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "a text of 65,536 bytes was written with a 16-bit count";
    } catch (const CMemFileException& e) {
        EXPECT_STREQ(e.what(), "String too long");
    }
    // The length is checked before the count is written, so a refused text leaves no half-written
    // value behind and the same file can be used on below.
    EXPECT_EQ(refused.GetLength(), 0u);

    // The 32-bit form carries it.
    refused.WriteLongString(tooLong.c_str());
    // Four bytes of count and 65,536 of text; 65,536 is 0x00010000, lowest byte first 00 00 01 00.
    EXPECT_EQ(refused.GetLength(), 65540u);
    const Bytes data = refused.data();
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{0x00, 0x00, 0x01, 0x00}));
}

// The wire code page follows the locale; each test sets it and puts the old one back.
class WireLocale : public testing::Test {
protected:
    // The text is copied, since the pointer from getenv may no longer be valid once setenv has
    // changed the variable. The flag keeps a variable that was not set apart from one that was set
    // but empty, so the first is removed again and not left as empty.
    void SetUp() override
    {
        const char* old = std::getenv("LC_ALL");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
    }
    void TearDown() override
    {
        if (hadOld_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Must come before the first string of a test is written or read. The 1 lets it replace a
    // value that is already set.
    static void use(const char* locale) { setenv("LC_ALL", locale, 1); }

private:
    bool hadOld_ = false;
    std::string old_;
};

// The count is in bytes of the wire text, not in characters: two characters of two bytes each give
// 4, in the 16-bit form as in the 32-bit one.
TEST_F(WireLocale, ChineseTextTravelsInCodePage936)
{
    use("zh_CN.UTF-8");
    Probe<CSafeMemFile> file(512);
    EXPECT_TRUE(file.WriteString(QStringLiteral(u"中文")));
    EXPECT_TRUE(file.WriteLongString(QStringLiteral(u"传真")));
    EXPECT_EQ(file.data(),
        (Bytes{0x04, 0x00, 0xD6, 0xD0, 0xCE, 0xC4, 0x04, 0x00, 0x00, 0x00, 0xB4, 0xAB, 0xD5, 0xE6}));

    file.Seek(0, 0);
    QString text;
    EXPECT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, QStringLiteral(u"中文"));
    EXPECT_TRUE(file.ReadString(file.ReadUInt32(), text));
    EXPECT_EQ(text, QStringLiteral(u"传真"));
}

// False means that something was lost, not that nothing was written: the text still goes out with
// its count, so the values behind it stay readable. The first refused text becomes 61 3F 3F. In
// the second, é has a byte of its own here, E9, and the emoji gives a single question mark
// although it takes two UTF-16 units, so the count is 2.
TEST_F(WireLocale, TextThatDoesNotConvertIsSentWithQuestionMarks)
{
    use("C");
    Probe<CSafeMemFile> file(512);
    EXPECT_TRUE(file.WriteString(QStringLiteral("abc")));
    EXPECT_FALSE(file.WriteString(QStringLiteral(u"a中文")));
    EXPECT_FALSE(file.WriteLongString(QStringLiteral(u"é😀")));
    EXPECT_EQ(file.data(), (Bytes{0x03, 0x00, 0x61, 0x62, 0x63, 0x03, 0x00, 0x61, 0x3F, 0x3F,
                                  0x02, 0x00, 0x00, 0x00, 0xE9, 0x3F}));
}

TEST_F(WireLocale, BadBytesReadAsReplacementCharacters)
{
    use("zh_CN.UTF-8");
    // 0xFF is no lead byte in code page 936.
    unsigned char data[] = {0x03, 0x00, 0xFF, 0x61, 0xFF, 0x01};
    CSafeMemFile file(data, sizeof data, 0);
    // Holds an old value, to show that a read that returns false still replaces the text.
    QString text = QStringLiteral("stale");
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ(text, QStringLiteral(u"\uFFFDa\uFFFD"));
    // Two bytes of count and three of text. The bad FF at the end of the string must not draw in
    // the 01 behind it as a second half; that byte is the next value.
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.ReadUInt8(), 1);
}

} // namespace
