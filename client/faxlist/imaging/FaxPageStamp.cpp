#include "FaxPageStamp.h"

#include "BgrColor.h"
#include "CxImage.h"
#include "FaxPageGeometry.h"
#include "FileBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// Height over width of an A4 page (297 / 210).
constexpr double kA4Ratio = 1.4142857142857144;

// Loads the picture turned back by the page's turn, its transparent colour set.
bool LoadPicture(const QString& strPicture, int32_t nAngle, uint32_t nTransColor, bool bOverlay, CxImage& picture)
{
    if (!QFileInfo::exists(strPicture) || !picture.Load(strPicture, IMAGE_FORMAT_ANY))
        return false;
    // A header or footer page is made as long as the page it is merged into.
    if (bOverlay && !StretchOverlayToA4(picture))
        return false;
    if (!picture.Rotate(static_cast<float>(-nAngle)))
        return false;
    picture.SetTransIndex(0);
    picture.SetTransColor(RgbOfColor(nTransColor));
    return true;
}

// Scales the page to square pixels, draws the picture with its top-left corner at (x, y) and scales
// the page back to its stored size.
bool PlacePicture(CxImage& page, const CxImage& picture, int32_t x, int32_t y, double dPageFactor)
{
    const int32_t w = static_cast<int32_t>(page.GetWidth()), h = static_cast<int32_t>(page.GetHeight());
    const QSize square = FaxPageGeometry::SquarePixelSize(w, h, dPageFactor);
    return page.MixFromScaled(picture, x, square.height() - y - static_cast<int32_t>(picture.GetHeight()), square.width(),
                              square.height());
}

// Only the pages placed on are decoded and encoded again: the others are copied as they are
// stored, so that stamping one page of a long fax costs one page.
bool PlaceOnPages(const QString& strTiff, const CxImage& picture, int32_t x, int32_t y, double dPageFactor,
                  const std::function<bool(int32_t, int32_t)>& chosen)
{
    QByteArray tiff, out;
    return ReadFileBytes(strTiff, tiff) &&
           CxImage::ChangeTiffPages(tiff, chosen, [&](CxImage& page) { return PlacePicture(page, picture, x, y, dPageFactor); },
                                    out) &&
           ReplaceFileBytes(strTiff, out.constData(), out.size());
}

} // namespace

bool StretchOverlayToA4(CxImage& picture)
{
    const int32_t w = static_cast<int32_t>(picture.GetWidth()), h = static_cast<int32_t>(picture.GetHeight());
    const int32_t nLong = static_cast<int32_t>(kA4Ratio * FaxPageGeometry::kFaxWidth);
    if (w == FaxPageGeometry::kFaxWidth)
        return picture.Resample(w, nLong, 1);
    if (h == FaxPageGeometry::kFaxWidth)
        return picture.Resample(nLong, h, 1);
    return true;
}

bool StampImageOnTiff(const QString& strTiff, const QString& strPicture, int32_t nAngle, int32_t x, int32_t y,
                      double dPageFactor, int32_t nPage, uint32_t nTransColor)
{
    CxImage picture;
    if (!QFileInfo::exists(strTiff) || !LoadPicture(strPicture, nAngle, nTransColor, false, picture))
        return false;
    // A one-page file takes the seal whatever page was asked for.
    if (PlaceOnPages(strTiff, picture, x, y, dPageFactor,
                     [nPage](int32_t i, int32_t nPages) { return nPages < 2 || nPage == -1 || i == nPage; }))
        return true;
    // A one-page picture of another format is stamped and written back as a TIFF.
    CxImage first;
    return first.Load(strTiff, IMAGE_FORMAT_ANY) && first.GetType() != IMAGE_FORMAT_TIF && first.GetNumFrames() < 2 &&
           PlacePicture(first, picture, x, y, dPageFactor) && first.Save(strTiff, IMAGE_FORMAT_TIF);
}

bool MergeOverlayOnTiff(const QString& strTiff, const QString& strPicture, int32_t nAngle, int32_t x, int32_t y,
                        double dPageFactor, const std::vector<int32_t>& pages, uint32_t nTransColor)
{
    CxImage picture;
    if (!QFileInfo::exists(strTiff) || !LoadPicture(strPicture, nAngle, nTransColor, true, picture))
        return false;
    return PlaceOnPages(strTiff, picture, x, y, dPageFactor, [&pages](int32_t i, int32_t) {
        return std::find(pages.begin(), pages.end(), i + 1) != pages.end();
    });
}
