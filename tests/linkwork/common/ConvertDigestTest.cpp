/*
 * Checks the conversion between UTF-16 and multibyte text, and the MD5 digests and hex helpers
 * that work on bytes. The locale decides the code page, so a LocaleGuard is set up before any
 * conversion whose bytes matter. The same characters can therefore give other bytes, and with them
 * another digest, under another locale. Text that does not fit the code page is still converted
 * with replacements by the converter, but gets no digest at all.
 */
#include "CWcsMbsConvert.h"
#include "CommonDigest.h"
#include "LocaleGuard.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// A null buffer becomes a visible marker, because building a std::string from a null pointer is
// undefined.
std::string mbytes(const CWcsMbsConvert& c)
{
    return c.GetMBuf() ? std::string(c.GetMBuf()) : std::string("<null>");
}

QString wide(const CWcsMbsConvert& c)
{
    return c.GetWBuf() ? QString::fromUtf16(c.GetWBuf()) : QStringLiteral("<null>");
}

} // namespace

TEST(CWcsMbsConvert, AsciiTextHasBothForms)
{
    LocaleGuard locale("en_US.UTF-8");
    CWcsMbsConvert c(u"abc");
    ASSERT_NE(c.GetMBuf(), nullptr);
    // Four bytes are compared, so the terminating zero is checked along with the letters.
    EXPECT_EQ(std::memcmp(c.GetMBuf(), "abc\0", 4), 0);
    EXPECT_EQ(wide(c), "abc");
    EXPECT_TRUE(c.IsConverted());

    CWcsMbsConvert m("abc");
    EXPECT_EQ(wide(m), "abc");
    EXPECT_EQ(mbytes(m), "abc");
}

TEST(CWcsMbsConvert, NullLeavesBothBuffersNullAndEmptyGivesALoneZero)
{
    CWcsMbsConvert c(QStringLiteral("earlier"));
    // The cast selects the overload, since a bare nullptr would fit both pointer types. The
    // converter held text before, so this also shows that the old buffers are dropped.
    c.SetBuf(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(c.GetMBuf(), nullptr);
    EXPECT_EQ(c.GetWBuf(), nullptr);
    // A null QString counts as empty text, not as a null pointer: both buffers exist and hold only
    // their terminator.
    c.SetBuf(QString());
    ASSERT_NE(c.GetMBuf(), nullptr);
    EXPECT_EQ(c.GetMBuf()[0], '\0');
    ASSERT_NE(c.GetWBuf(), nullptr);
    EXPECT_EQ(c.GetWBuf()[0], u'\0');
    c.SetBuf(static_cast<const char*>(nullptr));
    EXPECT_EQ(c.GetMBuf(), nullptr);
    EXPECT_EQ(c.GetWBuf(), nullptr);
    EXPECT_EQ(CWcsMbsConvert().GetMBuf(), nullptr);
}

TEST(CWcsMbsConvert, CodePageFollowsTheLocaleRule)
{
    struct Case {
        const char* locale;
        const char16_t* text;
        const char* bytes;
    };
    // The same two characters give D6 D0 CE C4 in code page 936 but A4 A4 A4 E5 in 950. The German
    // literal is split because the hex escape would otherwise take the following e as another
    // digit.
    const Case cases[] = {
        {"zh_CN.UTF-8", u"中文", "\xD6\xD0\xCE\xC4"},
        {"zh_CN.gbk", u"传真", "\xB4\xAB\xD5\xE6"},
        // A Traditional Chinese (1028) system still uses 936, not its own 950.
        {"zh_TW.UTF-8", u"中文", "\xD6\xD0\xCE\xC4"},
        {"zh_HK.UTF-8", u"中文", "\xA4\xA4\xA4\xE5"},
        {"de_DE.UTF-8", u"Grüße", "Gr\xFC\xDF" "e"},
        {"en_US.UTF-8", u"€", "\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleGuard locale(c.locale);
        CWcsMbsConvert to(c.text);
        EXPECT_TRUE(to.IsConverted());
        EXPECT_EQ(mbytes(to), c.bytes);
        CWcsMbsConvert back(c.bytes);
        EXPECT_TRUE(back.IsConverted());
        EXPECT_EQ(wide(back), QString::fromUtf16(c.text));
    }
}

TEST(CWcsMbsConvert, UnconvertibleTextIsReplacedAndReported)
{
    LocaleGuard locale("en_US.UTF-8");
    CWcsMbsConvert c(u"R\u00E9sum\u00E9 \u263A");
    EXPECT_FALSE(c.IsConverted());
    EXPECT_EQ(mbytes(c), "R\xE9sum\xE9 ?");
    // Only the multibyte side is lossy: é fits as E9 and the symbol turns into a question mark,
    // while the wide buffer keeps the source text.
    EXPECT_EQ(wide(c), QString::fromUtf16(u"R\u00E9sum\u00E9 \u263A"));

    LocaleGuard chinese("zh_CN.UTF-8");
    CWcsMbsConvert bad("ok\xD5");  // a lead byte without its trail byte
    EXPECT_FALSE(bad.IsConverted());
    EXPECT_EQ(wide(bad), QString::fromUtf16(u"ok\uFFFD"));
    EXPECT_EQ(mbytes(bad), "ok\xD5");

    // Reusing the converter must clear the earlier failure. It works now because the Chinese
    // locale is in force and its code page has this character.
    c.SetBuf(u"中");
    EXPECT_TRUE(c.IsConverted());
}

TEST(MD5String, MatchesRfc1321TestSuite)
{
    LocaleGuard locale("en_US.UTF-8");
    struct Case {
        const char* text;
        const char* digest;
    };
    // The inputs are ASCII, so the code page does not affect them. The 62-byte text leaves no room
    // for MD5's padding and length in its first 64-byte block, and the 80-byte text spans two
    // blocks.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at the opposite of the expected result, so the call has to set it.
        bool ok = false;
        EXPECT_EQ(MD5String(QString::fromLatin1(c.text), ok), c.digest);
        EXPECT_TRUE(ok);
    }
}

TEST(MD5String, DigestsTheWholeMultibyteForm)
{
    {
        LocaleGuard locale("zh_CN.UTF-8");
        EXPECT_EQ(MD5String(QString::fromUtf16(u"中文")), "bcce109775e8e1972e9f5fcda3e12895");
        // 100 characters become 200 bytes here, so a digest that took the character count for the
        // length would cover only half of them.
        EXPECT_EQ(MD5String(QString::fromUtf16(u"中").repeated(100)), "e6bbae5028f1a1b49b9c4d8086a85463");
    }
    LocaleGuard locale("de_DE.UTF-8");
    EXPECT_EQ(MD5String(QStringLiteral("p").repeated(100)), "f0b1b06c4c48a35d5a79a666e5377235");
    EXPECT_EQ(MD5String(QString::fromUtf16(u"Grüße")), "2c987648c54e9054bf8c8c916b17d5c0");
}

TEST(MD5String, UnconvertiblePasswordGivesNoDigest)
{
    LocaleGuard locale("en_US.UTF-8");
    bool ok = true;
    EXPECT_EQ(MD5String(QString::fromUtf16(u"密码"), ok), QString());
    EXPECT_FALSE(ok);
    // Without the flag, an empty result is the only sign of failure. It cannot be confused with
    // empty text, whose digest has 32 digits.
    EXPECT_TRUE(MD5String(QString::fromUtf16(u"密码")).isEmpty());
}

TEST(DigestHex, DigestToHexAndHexDigitValue)
{
    const unsigned char zeros[16] = {};
    EXPECT_EQ(DigestToHex(zeros), QString(32, QLatin1Char('0')));
    const unsigned char bytes[16] = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xcd, 0xef, 0xff,
                                     0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x9a};
    EXPECT_EQ(DigestToHex(bytes), "00017f80abcdefff102030405060709a");

    // The low digit comes first, matching the argument order of HexDigitValue: low 1 with high 0
    // gives 0x01, low 0 with high 1 gives 0x10. A character outside 0-9 and A-F counts 0 without
    // spoiling the other digit.
    struct Case {
        char16_t low, high;
        unsigned char value;
    };
    const Case cases[] = {
        {u'F', u'F', 0xFF}, {u'1', u'0', 0x01}, {u'0', u'1', 0x10}, {u'A', u'9', 0x9A},
        {u'f', u'2', 0x20}, // lower case counts 0
        {u'G', u'a', 0x00}, {u'%', u'B', 0xB0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexDigitValue(c.low, c.high), c.value) << char(c.high) << char(c.low);
}
