#include "BgrColor.h"

#include <gtest/gtest.h>

namespace {

TEST(BgrColorTest, RedLiesInTheLowByte)
{
    const struct {
        uint32_t color;
        QRgb rgb;
    } cases[] = {{0x000000FF, qRgb(255, 0, 0)}, {0x0000FF00, qRgb(0, 255, 0)}, {0x00FF0000, qRgb(0, 0, 255)},
                 {0x00332211, qRgb(0x11, 0x22, 0x33)}, {0x00FFFFFF, qRgb(255, 255, 255)}, {0, qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(RgbOfColor(c.color), c.rgb);
        EXPECT_EQ(ColorOfRgb(c.rgb), c.color);
    }
    // The high byte of a colour word is no part of it, and alpha is dropped on the way back.
    EXPECT_EQ(RgbOfColor(0xAB332211), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(ColorOfRgb(qRgba(0x11, 0x22, 0x33, 0x40)), 0x00332211u);
}

} // namespace
