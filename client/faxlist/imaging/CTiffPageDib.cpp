/*
 * Takes fax pages from a TIFF to BMP files: ReadPages records the file and its page count,
 * LoadPage decodes one page through libtiff into a 24-bit DIBSection, and WriteBmp stores that
 * bitmap. ReadPages has to come first, because LoadPage checks its index against the recorded
 * count and reopens the file by the recorded name. GetPrintSize works from the size and resolution
 * LoadPage left in the members, so it must follow the load of the page it is asked about.
 */
#include "CTiffPageDib.h"

#include "CheckedSaveFile.h"
#include "DIBSection.h"
#include "FaxPageGeometry.h"
#include "LittleEndian.h"
#include "PageSizeBound.h"
#include "TiffHandle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace LittleEndian;

namespace {

constexpr int32_t kDefaultXRes = 204;
constexpr int32_t kDefaultYRes = 98;
constexpr double kFaxLengthInches = 11.5;
constexpr double kFaxWidthInches = 8.4;
constexpr double kLinesPerLength = 1100;

} // namespace

int32_t CTiffPageDib::ReadPages(const QString& strFileName)
{
    // Clearing the count first makes LoadPage refuse every index after a failed open, although the
    // earlier file name is still stored.
    m_nPageCount = 0;
    TiffHandle handle;
    if (!handle.OpenFile(strFileName))
        return 0;
    m_strFileName = strFileName;
    // The pages the file holds whole, as the image editor counts them: a page whose directory,
    // values or strips run past the end of the file is no page to send or print, and neither is
    // any after it.
    int32_t nCut = -1;
    const int32_t nFound = handle.CountPages(nCut);
    // A negative nCut means no page is cut short. With five pages found and nCut = 3, pages 0 to 2
    // count.
    m_nPageCount = nCut >= 0 ? std::min(nCut, nFound) : nFound;
    return m_nPageCount;
}

int32_t CTiffPageDib::LoadPage(DIBSection& dib, int32_t nIndex)
{
    if (m_strFileName.isEmpty() || nIndex < 0 || nIndex >= m_nPageCount)
        return 0;
    TiffHandle handle;
    if (!handle.OpenFile(m_strFileName) || !TIFFSetDirectory(handle.Get(), static_cast<tdir_t>(nIndex)))
        return 0;
    TIFF* pTiff = handle.Get();
    uint32_t nWidth = 0, nHeight = 0;
    TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &nHeight);
    m_nXRes = handle.ReadResolution(TIFFTAG_XRESOLUTION, kDefaultXRes);
    m_nYRes = handle.ReadResolution(TIFFTAG_YRESOLUTION, kDefaultYRes);
    // Printing one page holds its raster and a 24-bit copy; larger claims come from damaged files.
    if (!PageSizeBound::Allowed(nWidth, nHeight))
        return 0;
    m_nWidth = static_cast<int32_t>(nWidth);
    m_nHeight = static_cast<int32_t>(nHeight);

    std::vector<uint32_t> raster;
    try {
        // The width is widened to size_t before multiplying, so the product is not formed in 32
        // bits. Running out of memory becomes an ordinary failure.
        raster.resize(static_cast<size_t>(nWidth) * nHeight);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    dib.Create(m_nWidth, m_nHeight, 24);
    // Create returns nothing, so missing bits are the sign that it failed. The last argument makes
    // libtiff stop at the first read error.
    if (!dib.GetBits() || !TIFFReadRGBAImage(pTiff, nWidth, nHeight, raster.data(), 1))
        return 0;
    // Rows come bottom first, as the bitmap stores them; colours are weighed by alpha on the way.
    const size_t nRowBytes = static_cast<size_t>(dib.GetRowBytes());
    for (uint32_t r = 0; r < nHeight; ++r) {
        uint8_t* pRow = dib.GetBits() + r * nRowBytes;
        const uint32_t* pSrc = raster.data() + static_cast<size_t>(r) * nWidth;
        for (uint32_t x = 0; x < nWidth; ++x) {
            const uint32_t p = pSrc[x], a = TIFFGetA(p);
            // Bytes are stored blue, green, red. The shift divides by 256, so a fully opaque 255
            // becomes 254, and alpha 0 gives black.
            pRow[x * 3] = static_cast<uint8_t>((TIFFGetB(p) * a + 1) >> 8);
            pRow[x * 3 + 1] = static_cast<uint8_t>((TIFFGetG(p) * a + 1) >> 8);
            pRow[x * 3 + 2] = static_cast<uint8_t>((TIFFGetR(p) * a + 1) >> 8);
        }
    }
    return 1;
}

int32_t CTiffPageDib::WriteBmp(const QString& strPath, const DIBSection& dib) const
{
    if (!dib.GetBits() || dib.m_nBitsPerPixel != 24)
        return 0;
    // BMP rows are padded to 4 bytes: 1725 pixels take 5175 bytes, stored as 5176.
    const uint32_t nStride = (3 * static_cast<uint32_t>(dib.m_nWidth) + 3) & ~3u;
    const uint32_t nImage = nStride * static_cast<uint32_t>(dib.m_nHeight);
    // The file header's 14 bytes and the information header's 40 make the pixel offset 54. The
    // positive height declares rows bottom first, and the compression field left at 0 means
    // uncompressed.
    uint8_t header[54] = {0};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, 54 + nImage);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<uint32_t>(dib.m_nWidth));
    Put32(header + 22, static_cast<uint32_t>(dib.m_nHeight));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, nImage);

    CheckedSaveFile file(strPath);
    if (!file.open() || !file.write(reinterpret_cast<const char*>(header), sizeof header))
        return 0;
    const size_t nRowBytes = static_cast<size_t>(dib.GetRowBytes());
    // A row in memory can be longer than in the file, because DIBSection rounds the width to 4
    // pixels; only the first nStride bytes are written.
    for (int32_t r = 0; r < dib.m_nHeight; ++r)
        if (!file.write(reinterpret_cast<const char*>(dib.GetBits() + r * nRowBytes), nStride))
            return 0;
    return file.commit() ? 1 : 0;
}

QSizeF CTiffPageDib::GetPrintSize() const
{
    double dLength = kFaxLengthInches;
    // At 98 dpi or less down the page, 550 lines give 550 * 11.5 / 1100 = 5.75 inches; at a finer
    // resolution the length is 11.5 whatever the line count.
    if (m_nWidth == FaxPageGeometry::kFaxWidth) {
        if (m_nYRes <= 98)
            dLength = m_nHeight * kFaxLengthInches / kLinesPerLength;
        return QSizeF(kFaxWidthInches, dLength);
    }
    // Lying on its side, a page 880 pixels wide at 98 dpi across is 9.2 inches wide.
    if (m_nXRes <= 98)
        dLength = m_nWidth * kFaxLengthInches / kLinesPerLength;
    return QSizeF(dLength, kFaxWidthInches);
}
