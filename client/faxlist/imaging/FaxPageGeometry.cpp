/*
 * Derives a fax page's length-to-width ratio and applies it to get a size with square pixels.
 */
#include "FaxPageGeometry.h"

namespace FaxPageGeometry {

double PageFactor(int32_t w, int32_t h, int32_t rx, int32_t ry)
{
    double dLength = 297;
    // At 98 dpi, 1100 lines give 297 / 210, about 1.414, and 2200 lines give twice that.
    if ((w == kFaxWidth ? ry : rx) <= 98)
        dLength = (w == kFaxWidth ? h : w) * 297.0 / 1100;
    return dLength / 210;
}

QSize SquarePixelSize(int32_t w, int32_t h, double dFactor)
{
    if (w == kFaxWidth)
        return QSize(w, static_cast<int32_t>(dFactor * w));
    if (h == kFaxWidth)
        return QSize(static_cast<int32_t>(dFactor * h), h);
    return QSize(w, h);
}

} // namespace FaxPageGeometry
