#include "CColor.h"
#include "SkinColor.h"
#include "SkinProfile.h"
#include <QCoreApplication>
#include <QFileInfo>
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

TEST(CColorTest, LightColoursUseTheUpperHalfForms)
{
    // Luminance above one half: saturation = delta / (510 - sum), m2 = l + s - l*s.
    // (255, 128, 128): delta 127, sum 383, l = 0.751, s = 127 / 127; hue (1 + 6 - 1) x 60 = 360.
    // (100, 220, 160): delta 120, sum 320, l = 0.627, s = 120 / 190 = 0.632; hue (1 + 2 - 0.5) x 60.
    const HlsCase toHls[] = {
        {RGB(255, 128, 128), 240, 180, 240},
        {RGB(100, 220, 160), 100, 150, 151},
    };
    for (const HlsCase& c : toHls)
        EXPECT_EQ(CColor::RGBToHLSEx(c.rgb), PackHLS(c.hue, c.lum, c.sat)) << std::hex << c.rgb;

    // (40, 180, 240): l = 0.75, s = 1, m2 = 1, m1 = 0.5; red at 180 degrees 1, green at 60 m2,
    // blue at 300 m1 = 127.5. (100, 150, 151): l = 0.625, s = 0.62917, m2 = 0.86094, m1 = 0.38906;
    // red at 270 m1 = 99.2, green at 150 m2 = 219.5, blue at 30 (m1 + m2) / 2 = 159.4.
    const HlsCase toRgb[] = {
        {RGB(255, 255, 127), 40, 180, 240},
        {RGB(99, 219, 159), 100, 150, 151},
    };
    for (const HlsCase& c : toRgb)
        EXPECT_EQ(CColor::HLSToRGBEx(PackHLS(c.hue, c.lum, c.sat)), c.rgb) << c.hue << " " << c.lum << " " << c.sat;

    // The integer forms on the 0..240 scale, rounding: (40, 180, 240) has high 420 - 180 = 240 and
    // low 120, so blue is (120 x 255 + 120) / 240 = 128.
    EXPECT_EQ(CColor::HLSToRGB(40, 180, 240), RGB(255, 255, 128));
    // (255, 128, 128): luminance (383 x 240 + 255) / 510 = 180, saturation (127 x 240 + 63) / 127.
    quint16 h = 1, l = 1, s = 1;
    CColor::RGBToHLS(RGB(255, 128, 128), h, l, s);
    EXPECT_EQ(std::make_tuple(h, l, s), std::make_tuple(quint16(0), quint16(180), quint16(240)));
}

TEST(SkinColorTest, TableAndStoredBaseColour)
{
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
    // The file also holds the saved accounts: it is the user's alone, in the test's own folder.
    const QFileInfo file(registry.fileName());
    EXPECT_EQ(file.absolutePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ToviFaxC"));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QStringLiteral("not a colour"));
    EXPECT_EQ(GetSkinColor(0), RGB(205, 18, 125));
    SkinProfile::SetValue(SkinProfile::kBaseColorKey, QVariant());
}

} // namespace
