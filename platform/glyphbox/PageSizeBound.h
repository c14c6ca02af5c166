#pragma once
// The largest picture any reader of page files takes. A fax page is at most a few thousand dots a
// side (1728 or 2432 across; an A4 page at 400 lines per inch is 4680 long), and a scan at 600 dpi
// of an A4 page is 4961 x 7016; a header declaring more is damaged or hostile, and is refused
// before anything is allocated for it: a 77-byte GIF declaring a 11516 x 11308 screen and a
// 1024 x 62208 frame would otherwise cost seconds and more than a gigabyte.
#include <cstdint>

namespace PageSizeBound {

constexpr uint32_t kMaxSide = 10000;
constexpr uint64_t kMaxPixels = 40u * 1000 * 1000;

// Whether a picture of the declared size may be read: both sides 1 to kMaxSide, at most
// kMaxPixels in all.
constexpr bool Allowed(uint64_t nWidth, uint64_t nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= kMaxSide && nHeight <= kMaxSide && nWidth * nHeight <= kMaxPixels;
}

} // namespace PageSizeBound
