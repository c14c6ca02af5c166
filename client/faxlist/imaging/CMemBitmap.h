#pragma once

#include <cstdint>

// A block of pixels owned by somebody else, addressed as a device-independent bitmap: image row y
// (0 = first) is stored at data + (height - 1 - y) * pitch. The page viewer wraps its page and
// display blocks in it; the resampler reads and writes it.
class CMemBitmap
{
public:
    CMemBitmap(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth);

    void Init(uint8_t* pData, int32_t nWidth, int32_t nHeight, int32_t nDepth);
    // Quarter turns of a 32-bit bitmap in its own block (the turned rows fill exactly the same bytes).
    void Rotate90();
    void Rotate270();
    // Rows padded to whole 32-bit words.
    void SetPitch4();
    // Copies a rectangle (image coordinates) packed, width words per row, in storage order; a width or
    // height of -1 means the whole bitmap's, and the rectangle is cut to the bitmap. False for a depth
    // other than 32 or when nothing is left to copy.
    bool CopyRectOut(uint32_t* pBuffer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) const;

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
};
