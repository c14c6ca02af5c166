#pragma once

#include <QSize>

#include <cstdint>

// A fax page 1728 pixels wide is stored with its line resolution, so its pixels are not square. Its
// paper is 210 mm wide and 297 mm long, or as long as its lines make at 98 dpi or less (1100 lines
// to 297 mm); a page 1728 pixels high is the same page on its side.
namespace FaxPageGeometry {

constexpr int32_t kFaxWidth = 1728;

// Paper length over paper width for a page of w x h pixels at rx x ry dots per inch.
double PageFactor(int32_t w, int32_t h, int32_t rx, int32_t ry);
// The page's size with square pixels: the side across the 1728 pixels becomes factor x 1728.
QSize SquarePixelSize(int32_t w, int32_t h, double dFactor);

} // namespace FaxPageGeometry
