#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CxImage;

// Pictures placed on fax pages: a seal stamped on one page or all, an overlay (a header or footer
// page) merged into chosen pages. The picture is turned back by the page's turn (angle, degrees),
// and placed with its top-left corner at (x, y) of the page scaled to square pixels by the page
// factor; pixels of the transparent colour (a red-green-blue value, red in the lowest byte) are
// left out. The file is replaced in one piece; false, with the file unchanged, when the file or
// the picture cannot be read or the result cannot be written.

// nPage from 0, or -1 for every page.
bool StampImageOnTiff(const QString& strTiff, const QString& strPicture, int32_t nAngle, int32_t x, int32_t y,
                      double dPageFactor, int32_t nPage, uint32_t nTransColor);
// pages: numbers from 1. An overlay 1728 pixels across is first made as long as an A4 page.
bool MergeOverlayOnTiff(const QString& strTiff, const QString& strPicture, int32_t nAngle, int32_t x, int32_t y,
                        double dPageFactor, const std::vector<int32_t>& pages, uint32_t nTransColor);
// An overlay 1728 pixels across made as long as an A4 page (1728 x 297/210 lines), or one 1728
// pixels high as wide; any other picture is left as it is. False when the scaling fails.
bool StretchOverlayToA4(CxImage& picture);
