#include "CMemBitmap.h"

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
    m_nPitch = ((m_nWidth * m_nDepth + 31) / 32) * 4;
    m_nModulo = m_nPitch - (m_nWidth * m_nDepth + 7) / 8;
    m_nSize = m_nPitch * m_nHeight;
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
    const std::vector<uint8_t> old(m_pData, m_pData + m_nSize);
    const int32_t nOldWidth = m_nWidth, nOldHeight = m_nHeight, nOldPitch = m_nPitch;
    Init(m_pData, nOldHeight, nOldWidth, 32);
    for (int32_t r = 0; r < nOldHeight; ++r) {
        const auto* pSrc = reinterpret_cast<const uint32_t*>(old.data() + static_cast<size_t>(r) * nOldPitch);
        for (int32_t x = 0; x < nOldWidth; ++x) {
            // Stored row r, column x goes to stored row x, column height - 1 - r (a clockwise turn of
            // top-down rows), or to stored row width - 1 - x, column r.
            const int32_t nRow = bClockwise ? x : nOldWidth - 1 - x;
            const int32_t nColumn = bClockwise ? nOldHeight - 1 - r : r;
            reinterpret_cast<uint32_t*>(m_pData + static_cast<size_t>(nRow) * m_nPitch)[nColumn] = pSrc[x];
        }
    }
}

bool CMemBitmap::CopyRectOut(uint32_t* pBuffer, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight) const
{
    if (m_nDepth != 32)
        return false;
    if (nWidth == -1)
        nWidth = m_nWidth;
    if (nHeight == -1)
        nHeight = m_nHeight;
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
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    const int32_t nFirstStored = m_nHeight - y - nHeight;
    for (int32_t r = 0; r < nHeight; ++r) {
        const uint8_t* pSrc = m_pData + static_cast<size_t>(nFirstStored + r) * m_nPitch + static_cast<size_t>(x) * 4;
        std::memcpy(pBuffer + static_cast<size_t>(r) * nWidth, pSrc, static_cast<size_t>(nWidth) * 4);
    }
    return true;
}
