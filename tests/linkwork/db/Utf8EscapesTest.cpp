#include "Utf8Escapes.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip
{
    QString text;
    QString stored;
};

TEST(Utf8EscapesTest, StoredFormOfEachKindOfCharacter)
{
    const RoundTrip cases[] = {
        {"", ""},
        {"A=B", "A=3DB"},
        {QString(QChar(0x00E9)), "=C3=A9"},
        {QString(QChar(0x4E2D)), "=E4=B8=AD"},
        {QString(QChar(0x0080)), "=C2=80"},
        {QString(QChar(0x07FF)), "=DF=BF"},
        {QString(QChar(0x0800)), "=E0=A0=80"},
        {QString(QChar(0xFFFF)), "=EF=BF=BF"},
        {"it's 100% a_b", "it's 100% a_b"},
        // Outside the basic plane: each surrogate unit is a three-byte group of its own.
        {QString::fromUcs4(U"\U0001F600"), "=ED=A0=BD=ED=B8=80"},
        {QString::fromUtf8("传真=fax'"), "=E4=BC=A0=E7=9C=9F=3Dfax'"},
    };
    for (const RoundTrip& c : cases) {
        EXPECT_EQ(EncodeUtf8Escapes(c.text), c.stored) << c.text.toStdString();
        EXPECT_EQ(DecodeUtf8Escapes(c.stored), c.text) << c.stored.toStdString();
    }
}

TEST(Utf8EscapesTest, EveryUnitSurvivesTheRoundTripAndTheStoredFormIsSevenBit)
{
    QString all;
    for (int c = 1; c <= 0xFFFF; ++c)
        all.append(QChar(char16_t(c)));
    const QString stored = EncodeUtf8Escapes(all);
    for (QChar c : stored)
        ASSERT_LT(c.unicode(), 128);
    EXPECT_EQ(DecodeUtf8Escapes(stored), all);
}

TEST(Utf8EscapesTest, DamagedStoredTextDecodesAsFarAsItCan)
{
    const RoundTrip cases[] = {
        {"abc", "abc=4"},            // escape cut off
        {"abc", "abc="},
        {"x", "x=E4=B8"},           // three-byte group cut off
        {"x", "x=C3="},             // two-byte group cut off
        {"80AB", "=80AB"},          // a first byte that starts no group loses its '='
        {"FFFFz", "=FFFFz"},
        {"7F", "=7F"},
        {"0", "=3d"},               // lower-case digit counts 0: byte 0x30
        {"@", "=4g"},               // so does any other non-digit: byte 0x40
        {QString(QChar(0xFFFD)) + "z", "=F0=9F=98=80z"}, // four escapes: one character
        {QString(QChar(0xFFFD)), "=F8=80=80=80=80"},
        {QString(QChar(0xFFFD)), "=FC=80=80=80=80=80"},
        {"y", "y=F0=9F=98"},        // four-byte group cut off
    };
    for (const RoundTrip& c : cases)
        EXPECT_EQ(DecodeUtf8Escapes(c.stored), c.text) << c.stored.toStdString();
}

TEST(Utf8EscapesTest, TextEndsAtItsFirstNul)
{
    const QString withNul = QString("ab") + QChar(u'\0') + QString("cd");
    EXPECT_EQ(EncodeUtf8Escapes(withNul), QString("ab"));
    EXPECT_EQ(DecodeUtf8Escapes(withNul), QString("ab"));
}

} // namespace
