/*
 * Checks the CodePage functions in two ways: against expected values written out here, and against
 * the system's iconv, which SystemConvert calls directly. The locale tests go from a locale name,
 * or from the process environment, to an ANSI code page, a language id and a wire code page. The
 * conversion tests send text through toMultiByte and toWide and compare both the result and the
 * success flag, and the last test does the same for the replacing variants. The environment is
 * shared by the whole process, so the test that changes it puts the values back at its end.
 */
#include "CodePage.h"

#include <gtest/gtest.h>
#include <QSysInfo>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// The list holds unsigned char because a value such as 0xD6 does not fit a signed char and would
// be refused as narrowing inside braces.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

// The system's converter itself, from one encoding to another: the reference that the code
// pages' own shortcuts must agree with. False when it refuses the input.
bool SystemConvert(const char* to, const char* from, const std::string& in, std::string& out)
{
    // Cleared before anything can fail, so a refused conversion leaves an empty result and not the
    // caller's old one.
    out.clear();
    const iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // Four output bytes for each input byte, and 16 more so that empty input still gets a real
    // buffer. The 128 ASCII characters are 256 bytes in UTF-16 and get 1040.
    std::vector<char> buffer(in.size() * 4 + 16);
    // iconv takes a non-const pointer for its input although it does not write through it. It
    // moves the pointers on and counts the sizes down, so the length written is the buffer's size
    // less dstLeft.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    // A converter may hold the last letter back (1258 waits for a combining mark) until flushed.
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && srcLeft == 0
                    && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1);
    // Closed before the result is looked at, so success and failure both release the converter.
    iconv_close(cd);
    if (ok)
        out.assign(buffer.data(), buffer.size() - dstLeft);
    return ok;
}

// The byte order is named because QString holds its units in the machine's order, and because
// plain "UTF-16" may make iconv write a byte order mark in front of the text.
const char* const kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

std::string Utf16Bytes(const QString& text)
{
    // The length is in bytes while size() counts UTF-16 units: one Chinese letter is one unit and
    // gives two bytes. Passing the length keeps zero units, which the ASCII test needs.
    return std::string(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * sizeof(char16_t));
}

QString FromUtf16Bytes(const std::string& bytes)
{
    return QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / sizeof(char16_t)));
}

// One locale name with its expected answers. The ANSI and the wire code page are separate fields
// because they can differ: zh_TW has 950 for the first and 936 for the second.
struct LocaleCase {
    const char* locale;
    unsigned int ansi;
    unsigned short langId;
    unsigned int wire;
};

// Names come with and without an encoding or a modifier, and the encoding does not change the
// answer: zh_CN.UTF-8 and zh_CN.gbk both give 936. The region does count for the language id, as
// zh_CN gives 2052 and zh_SG 4100 under the same code page. C, POSIX, the empty name and an
// unknown one fall back to 1252 and 1033.
const LocaleCase kLocales[] = {
    {"zh_CN.UTF-8", 936, 2052, 936},
    {"zh_CN.gbk", 936, 2052, 936},
    {"zh_SG", 936, 4100, 936},
    {"zh_TW.UTF-8", 950, 1028, 936}, // Traditional Chinese systems talk GBK to the server
    {"zh_HK.utf8", 950, 3076, 950},
    {"ja_JP.UTF-8", 932, 1041, 932},
    {"ko_KR.EUC-KR", 949, 1042, 949},
    {"ru_RU.UTF-8", 1251, 1049, 1251},
    {"uk_UA", 1251, 1058, 1251},
    {"bg_BG", 1251, 1026, 1251},
    {"pl_PL.UTF-8", 1250, 1045, 1250},
    {"cs_CZ", 1250, 1029, 1250},
    {"hu_HU", 1250, 1038, 1250},
    {"el_GR", 1253, 1032, 1253},
    {"tr_TR", 1254, 1055, 1254},
    {"he_IL", 1255, 1037, 1255},
    {"ar_EG", 1256, 3073, 1256},
    {"lt_LT", 1257, 1063, 1257},
    {"vi_VN", 1258, 1066, 1258},
    {"th_TH", 874, 1054, 874},
    {"en_US.UTF-8", 1252, 1033, 1252},
    {"en_GB.UTF-8", 1252, 2057, 1252},
    {"de_DE.utf8@euro", 1252, 1031, 1252},
    {"fr_CA", 1252, 3084, 1252},
    {"C", 1252, 1033, 1252},
    {"C.UTF-8", 1252, 1033, 1252},
    {"POSIX", 1252, 1033, 1252},
    {"", 1252, 1033, 1252},
    {"xx_YY", 1252, 1033, 1252},
};

} // namespace

TEST(CodePageRule, LocaleGivesAnsiCodePageLanguageIdAndWireCodePage)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(CodePage::ansiCodePageForLocale(c.locale), c.ansi);
        EXPECT_EQ(CodePage::langIdForLocale(c.locale), c.langId);
        EXPECT_EQ(CodePage::wireCodePageForLocale(c.locale), c.wire);
    }
}

TEST(CodePageRule, ProcessLocaleIsReadFromLcAllThenLcCtypeThenLang)
{
    // Copied into strings because a later setenv may invalidate the pointer getenv returned. An
    // unset variable is kept as an empty string, since a string cannot be built from null.
    const std::string saved[3] = {
        std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "",
        std::getenv("LC_CTYPE") ? std::getenv("LC_CTYPE") : "",
        std::getenv("LANG") ? std::getenv("LANG") : "",
    };
    // LC_ALL and LC_CTYPE are set but empty, and LANG must still decide: an empty value counts as
    // not set.
    setenv("LC_ALL", "", 1);
    setenv("LC_CTYPE", "", 1);
    setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(CodePage::systemAnsiCodePage(), 1251u);
    // LC_CTYPE now wins over the Russian LANG, so 950 replaces 1251. The changed answer also shows
    // that the environment is read again and not kept from the first call.
    setenv("LC_CTYPE", "zh_TW.UTF-8", 1);
    EXPECT_EQ(CodePage::systemAnsiCodePage(), 950u);
    EXPECT_EQ(CodePage::systemDefaultLangId(), 1028);
    EXPECT_EQ(CodePage::wireCodePage(), 936u);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(CodePage::currentLocaleName(), "en_US.UTF-8");
    EXPECT_EQ(CodePage::wireCodePage(), 1252u);
    setenv("LC_ALL", saved[0].c_str(), 1);
    setenv("LC_CTYPE", saved[1].c_str(), 1);
    setenv("LANG", saved[2].c_str(), 1);
}

TEST(CodePageConversion, TextsRoundTripInTheirCodePages)
{
    struct Case {
        const char16_t* text;
        unsigned int codePage;
        std::string bytes;
    };
    // The same two letters stand under 936 as D6 D0 CE C4 and under 950 as A4 A4 A4 E5, so a
    // conversion that ignored its code page argument would fail one of the rows.
    const Case cases[] = {
        {u"abc", 936, "abc"},
        {u"中文", 936, bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        {u"传真", 936, bytes({0xB4, 0xAB, 0xD5, 0xE6})},
        {u"中文", 950, bytes({0xA4, 0xA4, 0xA4, 0xE5})},
        {u"€é", 1252, bytes({0x80, 0xE9})},
        {u"Жж", 1251, bytes({0xC6, 0xE6})},
        {u"中", 65001, bytes({0xE4, 0xB8, 0xAD})},
        {u"", 936, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString() + " / " + std::to_string(c.codePage));
        std::string mb;
        // ASSERT and not EXPECT, because the way back below starts from these bytes.
        ASSERT_TRUE(CodePage::toMultiByte(text, c.codePage, mb));
        EXPECT_EQ(mb, c.bytes);
        QString back;
        ASSERT_TRUE(CodePage::toWide(mb.data(), mb.size(), c.codePage, back));
        EXPECT_EQ(back, text);
    }
}

// Every code page of the system writes the ASCII characters as their own bytes, in texts of them
// alone and beside other letters.
const unsigned int kEveryCodePage[] = {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u,
                                       1256u, 1257u, 1258u, 20127u, 28591u, 54936u, 65001u};

// The 128 ASCII characters, in both directions, are what the system's converter makes of them in
// every code page, and they are their own bytes there.
TEST(CodePageConversion, AsciiIsItsOwnBytesInEveryCodePage)
{
    // The characters start with the zero byte, so each call below has to go by the length it is
    // given; read as a C string this text would be empty.
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii.push_back(char(c));
    const QString text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    for (unsigned int codePage : kEveryCodePage) {
        SCOPED_TRACE(codePage);
        const char* name = CodePage::iconvName(codePage);
        ASSERT_NE(name, nullptr);
        std::string expectedBytes;
        // The reference is itself held to the plain ASCII bytes first. A later mismatch then
        // points to CodePage and not to the system's converter.
        ASSERT_TRUE(SystemConvert(name, kUtf16, Utf16Bytes(text), expectedBytes));
        EXPECT_EQ(expectedBytes, ascii);
        std::string expectedWide;
        ASSERT_TRUE(SystemConvert(kUtf16, name, ascii, expectedWide));
        EXPECT_EQ(FromUtf16Bytes(expectedWide), text);

        std::string mb;
        ASSERT_TRUE(CodePage::toMultiByte(text, codePage, mb));
        EXPECT_EQ(mb, expectedBytes);
        QString back;
        ASSERT_TRUE(CodePage::toWide(ascii.data(), ascii.size(), codePage, back));
        EXPECT_EQ(back, FromUtf16Bytes(expectedWide));
    }
    // With a letter outside ASCII the whole text goes through the code page's converter.
    std::string mb;
    ASSERT_TRUE(CodePage::toMultiByte(text + QChar(0x4E2D), 936, mb));
    EXPECT_EQ(mb, ascii + bytes({0xD6, 0xD0}));
    EXPECT_EQ(CodePage::iconvName(1200), nullptr) << "UTF-16 is no code page of the system";
}

// The first unit past ASCII (the letter U+0080, the byte 0x80), alone and behind ASCII text, is
// converted as the system's converter converts it, or refused where it refuses it: no shortcut
// for ASCII text reaches it.
TEST(CodePageConversion, TheFirstUnitPastAsciiGoesThroughTheConverter)
{
    for (unsigned int codePage : kEveryCodePage) {
        SCOPED_TRACE(codePage);
        const char* name = CodePage::iconvName(codePage);
        ASSERT_NE(name, nullptr);
        // With no prefix the unit stands at index 0, with "ab" at index 2, so a check that looked
        // at the first character alone would be caught.
        for (const std::string& prefix : {std::string(), std::string("ab")}) {
            const QString letter = QString::fromLatin1(prefix.data(), qsizetype(prefix.size())) + QChar(0x80);
            std::string expected;
            const bool converts = SystemConvert(name, kUtf16, Utf16Bytes(letter), expected);
            std::string mb;
            // Agreement includes refusal: where iconv fails, toMultiByte must fail too, and the
            // text is compared only when there is one. In 65001, for example, the letter U+0080
            // becomes C2 80, but the lone byte 0x80 is no valid UTF-8 and must be refused below.
            EXPECT_EQ(CodePage::toMultiByte(letter, codePage, mb), converts);
            if (converts) {
                EXPECT_EQ(mb, expected);
            }

            const std::string byte = prefix + '\x80';
            std::string wide;
            const bool reads = SystemConvert(kUtf16, name, byte, wide);
            QString back;
            EXPECT_EQ(CodePage::toWide(byte.data(), byte.size(), codePage, back), reads);
            if (reads) {
                EXPECT_EQ(back, FromUtf16Bytes(wide));
            }
        }
    }
    // The byte 0x80 is the euro sign in the Western code page, never the letter U+0080.
    QString euro;
    ASSERT_TRUE(CodePage::toWide("\x80", 1, 1252, euro));
    EXPECT_EQ(euro, QString(QChar(0x20AC)));
}

TEST(CodePageConversion, EmbeddedZeroIsKept)
{
    QString back;
    // The length 3 counts the zero byte; measured as a C string the text would end after "a".
    ASSERT_TRUE(CodePage::toWide("a\0b", 3, 936, back));
    EXPECT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(1), QChar(0));
}

TEST(CodePageConversion, FailuresGiveFalseAndNoPartialText)
{
    std::string mb = "stale";
    // "ab" converts before the Chinese letter fails, so an output filled as the conversion goes
    // would show "ab" here. The old "stale" must be gone as well.
    EXPECT_FALSE(CodePage::toMultiByte(QString::fromUtf16(u"ab中"), 1252, mb));
    EXPECT_TRUE(mb.empty());
    EXPECT_FALSE(CodePage::toMultiByte(QString::fromUtf16(u"x😀"), 936, mb));
    EXPECT_FALSE(CodePage::toMultiByte(QString(QChar(0xD800)), 65001, mb)); // lone surrogate
    EXPECT_FALSE(CodePage::toMultiByte(QStringLiteral("a"), 12345, mb));     // unknown code page

    QString wide = QStringLiteral("stale");
    // In 936 the byte D6 opens a two-byte letter whose second byte is missing here.
    const std::string truncated = bytes({'a', 0xD6});
    EXPECT_FALSE(CodePage::toWide(truncated.data(), truncated.size(), 936, wide));
    EXPECT_TRUE(wide.isEmpty());
    // C3 announces a two-byte sequence, but 28 is outside the range 80 to BF of a following byte.
    const std::string invalidUtf8 = bytes({0xC3, 0x28});
    EXPECT_FALSE(CodePage::toWide(invalidUtf8.data(), invalidUtf8.size(), 65001, wide));
    // A null pointer is refused when a length comes with it, but with length 0 it is simply the
    // empty text and succeeds.
    EXPECT_FALSE(CodePage::toWide(nullptr, 3, 936, wide));
    EXPECT_TRUE(CodePage::toWide(nullptr, 0, 936, wide));
    EXPECT_TRUE(wide.isEmpty());
}

TEST(CodePageConversion, LongTextGrowsTheOutputBuffer)
{
    // Each letter takes two bytes in UTF-16 and three in UTF-8, so 20000 bytes of input become
    // 30000 of output and a buffer of the input's size would not do.
    const QString text = QString::fromUtf16(u"中").repeated(10000);
    std::string mb;
    ASSERT_TRUE(CodePage::toMultiByte(text, 65001, mb));
    EXPECT_EQ(mb.size(), 30000u);
    QString back;
    ASSERT_TRUE(CodePage::toWide(mb.data(), mb.size(), 65001, back));
    EXPECT_EQ(back, text);
}

// What the other clients send and read: one '?' per character the code page cannot hold (a
// surrogate pair is one character), one U+FFFD per bad byte, and the rest of the text kept.
TEST(CodePageConversion, ReplacingConversionsKeepTheRestOfTheText)
{
    // The field exact is the expected return value: true when nothing had to be replaced. False
    // here still comes with a full text, unlike in the strict conversions.
    struct ToMulti {
        const char16_t* text;
        unsigned int codePage;
        std::string bytes;
        bool exact;
    };
    const ToMulti toMulti[] = {
        {u"R\u00E9sum\u00E9 \u263A", 1252, bytes({'R', 0xE9, 's', 'u', 'm', 0xE9, ' ', '?'}), false},
        {u"x\U0001F600y", 936, "x?y", false},
        {u"\u4E2D\u0E01", 936, bytes({0xD6, 0xD0, '?'}), false},
        {u"\xD800" u"a", 1252, "?a", false}, // lone surrogate
        {u"ok", 1252, "ok", true},
    };
    for (const ToMulti& c : toMulti) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        std::string mb = "stale";
        EXPECT_EQ(CodePage::toMultiByteReplacing(text, c.codePage, mb), c.exact);
        EXPECT_EQ(mb, c.bytes);
    }

    struct ToWide {
        std::string bytes;
        unsigned int codePage;
        const char16_t* text;
        bool exact;
    };
    // After a bad byte, reading goes on at the very next one: in FF D6 D0 FF 'z' the pair D6 D0 is
    // still read as one letter between two marks. Likewise C3 28 loses only the C3, and 28 stays
    // as "(".
    const ToWide toWide[] = {
        {bytes({'a', 0xD6}), 936, u"a\uFFFD", false},                    // cut-off lead byte
        {bytes({0xFF, 0xD6, 0xD0, 0xFF, 'z'}), 936, u"\uFFFD\u4E2D\uFFFDz", false},
        {bytes({'o', 0x81, 'k'}), 1252, u"o\uFFFDk", false},             // no character in 1252
        {bytes({0xC3, 0x28}), 65001, u"\uFFFD(", false},
        {bytes({0xD6, 0xD0}), 936, u"\u4E2D", true},
    };
    for (const ToWide& c : toWide) {
        SCOPED_TRACE(c.codePage);
        QString wide = QStringLiteral("stale");
        EXPECT_EQ(CodePage::toWideReplacing(c.bytes.data(), c.bytes.size(), c.codePage, wide), c.exact);
        EXPECT_EQ(wide, QString::fromUtf16(c.text));
    }

    std::string mb = "stale";
    // An unknown code page also gives false, but with an empty output, which tells it apart from a
    // text with replaced characters.
    EXPECT_FALSE(CodePage::toMultiByteReplacing(QStringLiteral("a"), 12345, mb));
    EXPECT_TRUE(mb.empty());
}
