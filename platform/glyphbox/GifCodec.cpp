#include "GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace GifCodec {

namespace {

struct MemoryRead {
    const uint8_t* pData;
    size_t nSize;
    size_t nPos;
};

int ReadBytes(GifFileType* pGif, GifByteType* pOut, int nCount)
{
    auto* pSrc = static_cast<MemoryRead*>(pGif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(nCount, 0)), pSrc->nSize - pSrc->nPos);
    std::memcpy(pOut, pSrc->pData + pSrc->nPos, n);
    pSrc->nPos += n;
    return static_cast<int>(n);
}

int WriteBytes(GifFileType* pGif, const GifByteType* pData, int nCount)
{
    static_cast<QByteArray*>(pGif->UserData)->append(reinterpret_cast<const char*>(pData), nCount);
    return nCount;
}

struct GifCloser {
    void operator()(GifFileType* pGif) const
    {
        int nError = 0;
        DGifCloseFile(pGif, &nError);
    }
};

// Larger than any picture a fax page is made of; damaged headers claiming more are refused.
constexpr int kMaxSide = 16384;

} // namespace

bool IsGif(const uint8_t* pData, size_t nSize)
{
    return nSize >= 6 && std::memcmp(pData, "GIF8", 4) == 0;
}

bool Read(const uint8_t* pData, size_t nSize, int nFrame, QImage& image, int& nFrames, QString& error)
{
    MemoryRead src{pData, nSize, 0};
    int nError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, ReadBytes, &nError));
    if (!gif) {
        error = QStringLiteral("not a GIF file: %1").arg(QString::fromLatin1(GifErrorString(nError)));
        return false;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > kMaxSide || gif->SHeight > kMaxSide) {
        error = QStringLiteral("GIF size refused");
        return false;
    }
    if (DGifSlurp(gif.get()) != GIF_OK && gif->ImageCount == 0) {
        error = QStringLiteral("damaged GIF file: %1").arg(QString::fromLatin1(GifErrorString(gif->Error)));
        return false;
    }
    nFrames = gif->ImageCount;
    if (nFrame < 0 || nFrame >= gif->ImageCount) {
        error = QStringLiteral("the file has no page %1").arg(nFrame + 1);
        return false;
    }
    const SavedImage& frame = gif->SavedImages[nFrame];
    const ColorMapObject* pMap = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    if (!pMap || !frame.RasterBits) {
        error = QStringLiteral("GIF frame without colours");
        return false;
    }
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), nFrame, &control);
    const bool bAlpha = control.TransparentColor != NO_TRANSPARENT_COLOR;
    QImage canvas(gif->SWidth, gif->SHeight, bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (canvas.isNull()) {
        error = QStringLiteral("out of memory");
        return false;
    }
    canvas.fill(bAlpha ? Qt::transparent : Qt::white);
    const GifImageDesc& desc = frame.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
        const int cy = desc.Top + y;
        if (cy < 0 || cy >= canvas.height())
            continue;
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
        for (int x = 0; x < desc.Width; ++x) {
            const int cx = desc.Left + x;
            const int index = frame.RasterBits[static_cast<size_t>(y) * static_cast<size_t>(desc.Width) + x];
            if (cx < 0 || cx >= canvas.width() || index == control.TransparentColor || index >= pMap->ColorCount)
                continue;
            const GifColorType& c = pMap->Colors[index];
            line[cx] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    image = canvas;
    return true;
}

bool Write(QByteArray& out, const std::vector<QImage>& pages)
{
    if (pages.empty())
        return false;
    int nWidth = 0, nHeight = 0;
    for (const QImage& page : pages) {
        if (page.isNull())
            return false;
        nWidth = std::max(nWidth, page.width());
        nHeight = std::max(nHeight, page.height());
    }
    QByteArray bytes;
    int nError = 0;
    GifFileType* pGif = EGifOpen(&bytes, WriteBytes, &nError);
    if (!pGif)
        return false;
    bool bOk = EGifPutScreenDesc(pGif, nWidth, nHeight, 8, 0, nullptr) == GIF_OK;
    for (const QImage& page : pages) {
        if (!bOk)
            break;
        // Qt chooses the colour table (two entries for a bilevel page).
        const QImage indexed = page.format() == QImage::Format_Mono || page.format() == QImage::Format_MonoLSB
                                   ? page.convertToFormat(QImage::Format_Indexed8)
                                   : page.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
        const QVector<QRgb> table = indexed.colorTable();
        int nBits = 1;
        while ((1 << nBits) < table.size())
            ++nBits;
        ColorMapObject* pMap = GifMakeMapObject(1 << nBits, nullptr);
        if (!pMap) {
            bOk = false;
            break;
        }
        for (int i = 0; i < table.size(); ++i)
            pMap->Colors[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                           GifByteType(qBlue(table[i]))};
        bOk = EGifPutImageDesc(pGif, 0, 0, indexed.width(), indexed.height(), false, pMap) == GIF_OK;
        GifFreeMapObject(pMap);
        for (int y = 0; bOk && y < indexed.height(); ++y)
            bOk = EGifPutLine(pGif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    }
    if (EGifCloseFile(pGif, &nError) != GIF_OK)
        bOk = false;
    if (bOk)
        out = bytes;
    return bOk;
}

} // namespace GifCodec
