#include "CColor.h"
#include "SkinColor.h"
#include "SkinProfile.h"
#include <QCoreApplication>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

struct HlsCase {
    COLORREF rgb;
    int hue, lum, sat;
};

TEST(CColorTest, RGBToHLSExFollowsTheSkinArithmetic)
{
    const HlsCase cases[] = {
        {RGB(255, 0, 0), 240, 120, 240},     // red is 240, not 0
        {RGB(0, 255, 0), 80, 120, 240},
        {RGB(0, 0, 255), 160, 120, 240},
        {RGB(255, 255, 0), 40, 120, 240},    // the later channel wins a shared maximum
        {RGB(128, 128, 128), 0, 120, 0},
        {RGB(18, 116, 205), 139, 104, 201},
        {RGB(0, 0, 0), 0, 0, 0},
        {RGB(255, 255, 255), 0, 240, 0},
    };
    for (const HlsCase& c : cases)
        EXPECT_EQ(CColor::RGBToHLSEx(c.rgb), PackHLS(c.hue, c.lum, c.sat)) << std::hex << c.rgb;
}

TEST(CColorTest, HLSToRGBExTruncates)
{
    const HlsCase cases[] = {
        {RGB(127, 127, 127), 0, 120, 0},
        {RGB(255, 0, 0), 240, 120, 240},
        {RGB(255, 0, 0), 0, 120, 240},
        {RGB(17, 115, 203), 139, 104, 201},   // the round trip of (18, 116, 205)
        {RGB(0, 255, 0), 80, 120, 240},
        {RGB(0, 0, 0), 0, 0, 0},
    };
    for (const HlsCase& c : cases)
        EXPECT_EQ(CColor::HLSToRGBEx(PackHLS(c.hue, c.lum, c.sat)), c.rgb) << c.hue << " " << c.lum << " " << c.sat;
    EXPECT_EQ(CColor::RGBToHLSEx(CColor::HLSToRGBEx(CColor::RGBToHLSEx(RGB(18, 116, 205)))) >> 24, 0u);
}

TEST(CColorTest, IntegerConversionsRoundAsTheDesktopDoes)
{
    EXPECT_EQ(CColor::HLSToRGB(217, 105, 200), RGB(205, 18, 125));
    EXPECT_EQ(CColor::HLSToRGB(0, 240, 0), RGB(255, 255, 255));
    EXPECT_EQ(CColor::HLSToRGB(160, 120, 240), RGB(0, 0, 255));
    quint16 h = 1, l = 1, s = 1;
    CColor::RGBToHLS(RGB(255, 0, 0), h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(quint16(0), quint16(120), quint16(240)));
    CColor::RGBToHLS(RGB(0, 0, 255), h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(quint16(160), quint16(120), quint16(240)));
    CColor::RGBToHLS(RGB(0, 0, 0), h, l, s);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(s, 0);
}

TEST(SkinColorTest, TableAndStoredBaseColour)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QVariant());
    EXPECT_EQ(GetSkinColor(0), RGB(205, 18, 125));
    EXPECT_EQ(GetSkinColor(1), 0u);
    EXPECT_EQ(GetSkinColor(2), 0xFF00FFu);
    EXPECT_EQ(GetSkinColor(3), RGB(145, 182, 127));
    EXPECT_EQ(GetSkinColor(7), 0u);
    EXPECT_EQ(GetSkinColor(-1), 0u);
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, 0xCD7412u);
    EXPECT_EQ(GetSkinColor(0), RGB(18, 116, 205));
    // In the program's profile of the user's registry file.
    const QSettings registry(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ToviFaxC"), QStringLiteral("Registry"));
    EXPECT_EQ(registry.value(QStringLiteral("Software/ToviFaxC/%1/Settings/SystemColor/clrBase")
                                 .arg(QCoreApplication::applicationName()))
                  .toUInt(),
              0xCD7412u);
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QStringLiteral("not a colour"));
    EXPECT_EQ(GetSkinColor(0), RGB(205, 18, 125));
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QVariant());
}

} // namespace
