#pragma once

#include "DibInfoHeader.h"

#include <cstdint>
#include <vector>

// A bottom-up device-independent bitmap that owns its pixels; printing loads one fax page into it as
// 24-bit pixels. Rows are aligned-width pixels long, the width rounded up to a multiple of 4.
class DIBSection
{
public:
    DIBSection() = default;
    virtual ~DIBSection();

    // Releases any previous bitmap; when the pixels cannot be had the bitmap stays without bits.
    void Create(int32_t nWidth, int32_t nHeight, int32_t nBitsPerPixel);
    void Release();

    uint8_t* GetBits() { return m_pBits; }
    const uint8_t* GetBits() const { return m_pBits; }
    // Bytes from one stored row to the next.
    int32_t GetRowBytes() const { return ((m_nAlignedWidth * m_nBitsPerPixel + 31) / 32) * 4; }

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nAlignedWidth = 0;
    DibInfoHeader m_header;
    int32_t m_nBitsPerPixel = 0;

private:
    std::vector<uint8_t> m_block;
    uint8_t* m_pBits = nullptr;
};
