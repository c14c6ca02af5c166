#pragma once

#include <array>
#include <cstdint>

struct DibInfoHeader;

// A block of pixels owned by somebody else, addressed as a device-independent bitmap: image row y
// (0 = first) is stored at data + (height - 1 - y) * pitch. The page viewer wraps its page and
// display blocks in it; the resampler reads and writes it. Rectangles are in image coordinates.
class CMemBitmap
{
public:
    CMemBitmap(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth);

    void Init(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth);
    // Quarter turns of a 32-bit bitmap in its own block (the turned rows fill exactly the same bytes).
    void Rotate90();
    void Rotate270();
    // The bitmap's information header; the pitch form tells a pitch wider than 32-bit padding by
    // the width it would hold and sizes the image by the real pitch.
    void FillHeader(DibInfoHeader& header) const;
    void FillHeaderFromPitch(DibInfoHeader& header) const;
    // Rows padded to whole 32-bit or 64-bit words.
    void SetPitch4();
    void SetPitch8();
    // Copies a rectangle of the 32-bit source to (x, y), each colour byte mapped through the table
    // (the same table for all three, or each channel its own byte of a table word: red the third,
    // green the second, blue the lowest); the fourth byte becomes 0. False for a depth other than 32
    // or when nothing is left after ClipBlit.
    bool BlitXlatBytes(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                       int32_t nHeight, const std::array<uint8_t, 256>& table);
    bool BlitXlatMasked(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                        int32_t nHeight, const std::array<uint32_t, 256>& table);
    // Scales the source rectangle (sx, sy, sw, sh) into the rectangle (x, y, w, h), cut to this
    // bitmap, with the resampler's nearest-pixel or bilinear pass (source pixels centred). False for
    // a depth other than 32 or a rectangle with nothing inside this bitmap.
    bool StretchNearest(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const CMemBitmap& src, double sx,
                        double sy, double sw, double sh);
    bool StretchBilinear(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const CMemBitmap& src, double sx,
                         double sy, double sw, double sh);
    // Sets every pixel of the rectangle to the colour word; a width or height of -1 means the whole
    // bitmap's, and the rectangle is cut to the bitmap. False for a depth other than 32 or when
    // nothing is left to fill.
    bool FillRect(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColor);
    // Copies a rectangle packed, width words per row, in storage order; clipped as FillRect.
    bool CopyRectOut(uint32_t* pBuffer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) const;
    // Cuts a blit of the source rectangle (sx, sy, w, h) to (x, y) to both bitmaps: -1 takes the
    // source's width or height, a negative position on either side moves both starts and shortens
    // the extent. True when at least one pixel is left.
    bool ClipBlit(int32_t& x, int32_t& y, const CMemBitmap& src, int32_t& sx, int32_t& sy, int32_t& nWidth,
                  int32_t& nHeight) const;

    // The stored row that holds image row y.
    uint8_t* Row(int32_t y) const { return m_pData + static_cast<intptr_t>(m_nHeight - 1 - y) * m_nPitch; }

    uint8_t* m_pData = nullptr;
    const void* m_pPalette = nullptr;
    int32_t m_nDepth = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPitch = 0;
    int32_t m_nModulo = 0;
    int32_t m_nSize = 0;
    int32_t m_nOffset = 0;

private:
    void Turn(bool bClockwise);
    void SetPitch(int32_t nAlignBits);
    // The rectangle cut to the bitmap as FillRect and CopyRectOut take it; false when empty.
    bool ClipRect(int32_t& x, int32_t& y, int32_t& nWidth, int32_t& nHeight) const;
    // Each pixel of the clipped blit through the mapping of its colour word.
    template <typename Map>
    bool BlitMapped(int32_t x, int32_t y, const CMemBitmap& src, int32_t sx, int32_t sy, int32_t nWidth,
                    int32_t nHeight, Map map);
};
