#include "CShownPages.h"

#include "CMemBitmap.h"
#include "CxImage.h"

#include <QFile>
#include <QImage>

#include <array>
#include <cstring>

CShownPages::CShownPages() = default;

CShownPages::~CShownPages() = default;

int CShownPages::Read(const QString& strPath, bool bFirstPageSame)
{
    QFile file(strPath);
    m_showBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (bFirstPageSame && m_pFirstPage && !m_showBytes.isEmpty())
        return m_pFirstPage->GetNumFrames();
    m_pFirstPage.reset();
    auto first = std::make_unique<CxImage>();
    if (!Decode(0, *first))
        return 0;
    const int nCount = first->GetNumFrames();
    m_pFirstPage = std::move(first);
    return nCount;
}

bool CShownPages::Decode(int nIndex, CxImage& image) const
{
    image.SetFrame(nIndex);
    return image.Decode(reinterpret_cast<const uint8_t*>(m_showBytes.constData()), static_cast<size_t>(m_showBytes.size()))
           && nIndex < image.GetNumFrames() && image.IsValid();
}

bool CShownPages::Load(int nIndex)
{
    CxImage decoded;
    const CxImage* pImage = &decoded;
    if (nIndex == 0 && m_pFirstPage)
        pImage = m_pFirstPage.get();
    else if (!Decode(nIndex, decoded))
        return false;
    const QImage& kept = pImage->GetImage();
    const int w = kept.width();
    const int h = kept.height();
    // The block keeps its size from page to page, so paging writes into memory that is already there.
    if (kept.format() == QImage::Format_Mono) {
        // A fax page is bilevel: each byte of eight pixels becomes their eight words at once,
        // without a full-size 32-bit copy in between.
        const QRgb colours[2] = {kept.color(0) | 0xFF000000u, kept.color(1) | 0xFF000000u};
        std::vector<std::array<uint32_t, 8>> words(256);
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                words[b][i] = colours[(b >> (7 - i)) & 1];
        m_pageBits.resize(static_cast<size_t>(w) * h);
        const int nWhole = w / 8;
        for (int y = 0; y < h; ++y) {
            const uchar* pBits = kept.constScanLine(y);
            uint32_t* pRow = m_pageBits.data() + static_cast<size_t>(y) * w;
            for (int i = 0; i < nWhole; ++i)
                std::memcpy(pRow + i * 8, words[pBits[i]].data(), sizeof(words[0]));
            for (int x = nWhole * 8; x < w; ++x)
                pRow[x] = colours[(pBits[x >> 3] >> (7 - (x & 7))) & 1];
        }
    } else if (kept.hasAlphaChannel()) {
        // A picture with see-through pixels lies on opaque black: premultiplied, each colour is
        // already what it is over black.
        const QImage bits = kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto* pWords = reinterpret_cast<const uint32_t*>(bits.constBits());
        m_pageBits.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < m_pageBits.size(); ++i)
            m_pageBits[i] = pWords[i] | 0xFF000000u;
    } else {
        // 32-bit rows have no padding: the picture is one run of words.
        const QImage bits = pImage->MakeBitmap();
        const auto* pWords = reinterpret_cast<const uint32_t*>(bits.constBits());
        m_pageBits.assign(pWords, pWords + static_cast<size_t>(w) * h);
    }
    m_pPage = std::make_unique<CMemBitmap>(reinterpret_cast<uint8_t*>(m_pageBits.data()), w, h, 32);
    m_nXDpi = pImage->GetXDPI();
    m_nYDpi = pImage->GetYDPI();
    return true;
}

void CShownPages::Free()
{
    m_pPage.reset();
    m_pageBits.clear();
}

void CShownPages::Clear()
{
    Free();
    std::vector<uint32_t>().swap(m_pageBits);
    m_showBytes.clear();
    m_pFirstPage.reset();
}
