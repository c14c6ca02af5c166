/*
 * Tests WithColorTransparent, which turns the pixels of one colour into fully transparent ones and
 * returns the result as a new image. Each test builds a one-row image, converts it and compares it
 * pixel by pixel.
 */
#include "ColorKey.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorKey, OnlyPixelsOfTheColourBecomeTransparentWhateverTheirAlpha)
{
    struct Case {
        QRgb pixel;
        QRgb expected;
    };
    // qRgb sets alpha to 0xFF, yet the pixel with alpha 0x80 must match as well, so only red,
    // green and blue are compared.
    const QRgb key = qRgb(0xFF, 0x00, 0xFF);
    const Case cases[] = {
        {qRgba(0xFF, 0x00, 0xFF, 0xFF), 0},
        {qRgba(0xFF, 0x00, 0xFF, 0x80), 0},                               // alpha does not matter
        {qRgba(0xFE, 0x00, 0xFF, 0xFF), qRgba(0xFE, 0x00, 0xFF, 0xFF)},   // one step off stays
        {qRgba(0xFF, 0xFF, 0xFF, 0xFF), qRgba(0xFF, 0xFF, 0xFF, 0xFF)},
        {qRgba(0x00, 0x00, 0x00, 0x40), qRgba(0x00, 0x00, 0x00, 0x40)},
    };
    QImage image(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, cases[x].pixel);
    const QImage out = WithColorTransparent(image, key);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    for (int x = 0; x < out.width(); ++x)
        EXPECT_EQ(out.pixel(x, 0), cases[x].expected) << x;
}

TEST(ColorKey, AnOpaqueFormatIsWidenedAndTheSourceLeftAlone)
{
    // RGB32 has no usable alpha, so the result needs another format to hold a transparent pixel.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(10, 20, 30));
    const QImage out = WithColorTransparent(image, qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(0, 0), 0u);
    EXPECT_EQ(out.pixel(1, 0), qRgb(10, 20, 30));
    // The key pixel is still white in the source: the change was made in a copy.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
