/*
 * Draws, copies, turns and scales pixels in a block it neither allocates nor frees. Init describes
 * the block first, since row addresses and sizes follow from the geometry it sets. Fills, copies
 * and blits clip their rectangle and touch no pixel when nothing is left; the two table blits
 * share BlitMapped and differ only in the mapping they pass, while the stretches hand their work
 * to ImageResampler. Code that goes through Row counts image rows from the top, whereas Turn and
 * CopyRectOut walk the stored rows, which start at the bottom.
 */
#include "CMemBitmap.h"

#include "DibInfoHeader.h"
#include "ImageResampler.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMemBitmap::CMemBitmap(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth)
{
    Init(pData, nWidth, nHeight, nDepth);
}

void CMemBitmap::Init(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth)
{
    m_pData = pData;
    m_pPalette = nullptr;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nDepth = nDepth;
    m_nOffset = 0;
    SetPitch4();
}

void CMemBitmap::SetPitch4()
{
    SetPitch(32);
}

void CMemBitmap::SetPitch8()
{
    SetPitch(64);
}

void CMemBitmap::SetPitch(int32_t nAlignBits)
{
    // Rounds the row's bits up to whole alignment units. Nine 24-bit pixels are 216 bits: 28 bytes
    // at 32-bit alignment, 32 at 64-bit, leaving 1 or 5 unused bytes in m_nModulo. Existing pixels
    // are not moved, so the pitch has to match how the block is laid out, and the block must hold
    // m_nSize bytes.
    m_nPitch = ((m_nWidth * m_nDepth + nAlignBits - 1) / nAlignBits) * (nAlignBits / 8);
    m_nModulo = m_nPitch - (m_nWidth * m_nDepth + 7) / 8;
    m_nSize = m_nPitch * m_nHeight;
}

void CMemBitmap::FillHeader(DibInfoHeader& header) const
{
    header = DibInfoHeader();
    header.nWidth = m_nWidth;
    header.nHeight = m_nHeight;
    header.nBitCount = static_cast<uint16_t>(m_nDepth);
    header.nSizeImage = static_cast<uint32_t>(((m_nDepth * m_nWidth + 31) / 32) * 4 * m_nHeight);
}

void CMemBitmap::FillHeaderFromPitch(DibInfoHeader& header) const
{
    FillHeader(header);
    // Five 32-bit pixels padded to 64-bit words take 24 bytes instead of 20, so the header reports
    // 24 * 8 / 32 = 6 pixels. The depth test prevents a division by zero.
    if (m_nPitch != ((m_nDepth * m_nWidth + 31) / 32) * 4 && m_nDepth > 0)
        header.nWidth = m_nPitch * 8 / m_nDepth;
    header.nSizeImage = static_cast<uint32_t>(m_nPitch * m_nHeight);
}

void CMemBitmap::Rotate90()
{
    Turn(true);
}

void CMemBitmap::Rotate270()
{
    Turn(false);
}

void CMemBitmap::Turn(bool bClockwise)
{
    // The turned rows overwrite the same block, so the source must be a full copy.
    const std::vector<uint8_t> old(m_pData, m_pData + m_nSize);
    // Init swaps the sides and resets the pitch, so the old geometry is saved before it runs.
    const int32_t nOldWidth = m_nWidth, nOldHeight = m_nHeight, nOldPitch = m_nPitch;
    Init(m_pData, nOldHeight, nOldWidth, 32);
    for (int32_t r = 0; r < nOldHeight; ++r) {
        const auto* pSrc = reinterpret_cast<const uint32_t*>(old.data() + static_cast<size_t>(r) * nOldPitch);
        for (int32_t x = 0; x < nOldWidth; ++x) {
            // Stored row r, column x goes to stored row x, column height - 1 - r (a clockwise turn of
            // top-down rows), or to stored row width - 1 - x, column r.
            const int32_t nRow = bClockwise ? x : nOldWidth - 1 - x;
            // In a block 3 wide and 2 high, row 0, column 2 goes to row 2, column 1 when
            // bClockwise is set, otherwise to row 0, column 0.
            const int32_t nColumn = bClockwise ? nOldHeight - 1 - r : r;
            reinterpret_cast<uint32_t*>(m_pData + static_cast<size_t>(nRow) * m_nPitch)[nColumn] = pSrc[x];
        }
    }
}

bool CMemBitmap::ClipRect(int32_t& x, int32_t& y, int32_t& nWidth, int32_t& nHeight) const
{
    if (nWidth == -1)
        nWidth = m_nWidth;
    if (nHeight == -1)
        nHeight = m_nHeight;
    // A negative start shortens the extent by the part outside: x = -5 with width 20 becomes x = 0
    // with width 15, which a bitmap 10 wide then cuts to 10. The arguments are changed even when
    // the result is false.
    if (x < 0) {
        nWidth += x;
        x = 0;
    }
    if (y < 0) {
        nHeight += y;
        y = 0;
    }
    if (x + nWidth > m_nWidth)
        nWidth = m_nWidth - x;
    if (y + nHeight > m_nHeight)
        nHeight = m_nHeight - y;
    return nWidth > 0 && nHeight > 0;
}

bool CMemBitmap::FillRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColor)
{
    if (m_nDepth != 32 || !ClipRect(x, y, nWidth, nHeight))
        return false;
    for (int32_t r = 0; r < nHeight; ++r) {
        auto* pRow = reinterpret_cast<uint32_t*>(Row(y + r)) + x;
        std::fill(pRow, pRow + nWidth, nColor);
    }
    return true;
}

bool CMemBitmap::CopyRectOut(uint32_t* pBuffer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) const
{
    if (m_nDepth != 32 || !ClipRect(x, y, nWidth, nHeight))
        return false;
    // The rectangle's bottom image row is stored first: with height 100, y = 10 and 20 rows,
    // copying starts at stored row 70.
    const int32_t nFirstStored = m_nHeight - y - nHeight;
    for (int32_t r = 0; r < nHeight; ++r) {
        const uint8_t* pSrc = m_pData + static_cast<size_t>(nFirstStored + r) * m_nPitch + static_cast<size_t>(x) * 4;
        // Rows are packed by the clipped width, which is not handed back; a caller whose rectangle
        // crosses an edge has to work it out to read the buffer.
        std::memcpy(pBuffer + static_cast<size_t>(r) * nWidth, pSrc, static_cast<size_t>(nWidth) * 4);
    }
    return true;
}

bool CMemBitmap::ClipBlit(int32_t& x, int32_t& y, const CMemBitmap& src, int32_t& sx, int32_t& sy, int32_t& nWidth,
                          int32_t& nHeight) const
{
    if (nWidth == -1)
        nWidth = src.m_nWidth;
    if (nHeight == -1)
        nHeight = src.m_nHeight;
    // One side's start before its edge moves both starts by the same amount; the extent then ends at
    // that side's far edge.
    auto cut = [](int32_t& nNear, int32_t& nOther, int32_t& nExtent, int32_t nLimit) {
        if (nNear < 0) {
            nExtent += nNear;
            nOther -= nNear;
            nNear = 0;
        }
        if (nNear + nExtent > nLimit)
            nExtent = nLimit - nNear;
    };
    // With sx = -3, x = 2 and width 10, the first cut gives sx = 0, x = 5 and width 7. The later
    // destination cuts move the source start forward by exactly what they take off the extent, so
    // the source limits still hold.
    cut(sx, x, nWidth, src.m_nWidth);
    cut(sy, y, nHeight, src.m_nHeight);
    cut(x, sx, nWidth, m_nWidth);
    cut(y, sy, nHeight, m_nHeight);
    return nWidth >= 1 && nHeight >= 1;
}

template <typename Map>
bool CMemBitmap::BlitMapped(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                            int32_t nHeight, Map map)
{
    if (m_nDepth != 32 || src.m_nDepth != 32 || !ClipBlit(x, y, src, sx, sy, nWidth, nHeight))
        return false;
    // Pixels are mapped straight from source to destination, so rectangles overlapping in one
    // block may read pixels that were already mapped.
    for (int32_t r = 0; r < nHeight; ++r) {
        const auto* pSrc = reinterpret_cast<const uint32_t*>(src.Row(sy + r)) + sx;
        auto* pDst = reinterpret_cast<uint32_t*>(Row(y + r)) + x;
        for (int32_t i = 0; i < nWidth; ++i)
            pDst[i] = map(pSrc[i]);
    }
    return true;
}

bool CMemBitmap::BlitXlatBytes(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                               int32_t nHeight, const std::array<uint8_t, 256>& table)
{
    return BlitMapped(x, y, src, sx, sy, nWidth, nHeight, [&table](uint32_t p) {
        // With a table that holds 255 - v, the word 0x00FF8010 becomes 0x00007FEF.
        return uint32_t{table[p & 0xFF]} | uint32_t{table[(p >> 8) & 0xFF]} << 8 | uint32_t{table[(p >> 16) & 0xFF]} << 16;
    });
}

bool CMemBitmap::BlitXlatMasked(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                                int32_t nHeight, const std::array<uint32_t, 256>& table)
{
    return BlitMapped(x, y, src, sx, sy, nWidth, nHeight, [&table](uint32_t p) {
        // The table words already hold each channel's result in its final position, so masking is
        // enough and no shift back is needed.
        return (table[p & 0xFF] & 0xFF) | (table[(p >> 8) & 0xFF] & 0xFF00) | (table[(p >> 16) & 0xFF] & 0xFF0000);
    });
}

bool CMemBitmap::StretchNearest(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const CMemBitmap& src,
                                double sx, double sy, double sw, double sh)
{
    ImageResampler resampler;
    resampler.Init(RESAMPLE_NEAREST, RESAMPLE_NEAREST, nWidth, nHeight, sw, sh);
    return resampler.Process(*this, x, y, src, sx, sy);
}

bool CMemBitmap::StretchBilinear(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const CMemBitmap& src,
                                 double sx, double sy, double sw, double sh)
{
    ImageResampler resampler;
    resampler.Init(RESAMPLE_BILINEAR, RESAMPLE_BILINEAR, nWidth, nHeight, sw, sh);
    // The resampler centres bilinear sources 1/512 across and 1/32 down; a stretch centres them 1/32
    // both ways.
    return resampler.Process(*this, x, y, src, sx + (0.03125 - 1.0 / 512), sy);
}
