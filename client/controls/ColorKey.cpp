/*
 * Works on an ARGB32 copy, where a pixel is exactly one QRgb, and compares red, green and blue
 * alone; the source image stays unchanged.
 */
#include "ColorKey.h"

QImage WithColorTransparent(const QImage& image, QRgb color)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = color & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
    return out;
}
