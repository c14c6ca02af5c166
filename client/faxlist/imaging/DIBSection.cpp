/*
 * Manages one zero-filled pixel block, with a non-null bits pointer as the sign that the bitmap is
 * usable.
 */
#include "DIBSection.h"

#include <cstddef>
#include <new>

DIBSection::~DIBSection()
{
    Release();
}

void DIBSection::Create(int32_t nWidth, int32_t nHeight, int32_t nBitsPerPixel)
{
    Release();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_header = DibInfoHeader{};
    m_header.nWidth = (nWidth + 3) & ~3;
    m_header.nHeight = nHeight;
    m_header.nBitCount = static_cast<uint16_t>(nBitsPerPixel);
    // Set before allocating, because GetRowBytes computes from it: a width of 1725 gives rows of
    // 1728 pixels.
    m_nAlignedWidth = m_header.nWidth;
    m_nBitsPerPixel = nBitsPerPixel;
    // The requested size stays recorded without pixels, so callers must test GetBits rather than
    // the dimensions.
    if (nWidth <= 0 || nHeight <= 0 || nBitsPerPixel <= 0 || nBitsPerPixel > 32)
        return;
    try {
        m_block.assign(static_cast<size_t>(GetRowBytes()) * static_cast<size_t>(nHeight), 0);
        m_pBits = m_block.data();
    } catch (const std::bad_alloc&) {
        m_block.clear();
    }
}

void DIBSection::Release()
{
    m_block.clear();
    // clear alone keeps the vector's capacity; this asks for the memory back.
    m_block.shrink_to_fit();
    m_pBits = nullptr;
    m_nWidth = m_nHeight = m_nAlignedWidth = m_nBitsPerPixel = 0;
    m_header = DibInfoHeader{};
}
