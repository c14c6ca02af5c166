/*
 * Decodes one frame of an in-memory GIF into a QImage and encodes a list of images as a
 * multi-frame GIF, both through giflib. Reading opens the bytes with a callback and walks the
 * records in file order: a graphics control block is remembered until the image it precedes, the
 * wanted frame is drawn on a screen-sized canvas, and the others are skipped and counted. Frames
 * are not composed over one another, so a frame smaller than the screen shows nothing of its
 * predecessors. Writing gives each page a colour table of its own and hands over the bytes once
 * the file is closed without error.
 */
#include "GifCodec.h"

#include "PageSizeBound.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace GifCodec {

namespace {

// The bytes are borrowed, so they must outlive the decoder. ReadBytes keeps nPos at or below
// nSize, which its unsigned subtraction relies on.
struct MemoryRead {
    const uint8_t* pData;
    size_t nSize;
    size_t nPos;
};

// Near the end it hands out what is left: asked for 10 bytes with 3 remaining it returns 3, then
// 0. giflib takes the short count as a failed read, which is how a truncated file shows up.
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

// Lets Read return from any point without leaking the handle. The close error is dropped because
// the result is already decided by then.
struct GifCloser {
    void operator()(GifFileType* pGif) const
    {
        int nError = 0;
        DGifCloseFile(pGif, &nError);
    }
};

// The frame whose description was just read, drawn at its place on a canvas of the screen's size
// (transparent where the frame leaves it out when the frame has a transparent colour, else white).
bool ReadFrame(GifFileType* pGif, const GraphicsControlBlock& control, QImage& canvas, QString& error)
{
    const GifImageDesc& desc = pGif->Image;
    // A frame's own colour table takes precedence over the screen's.
    const ColorMapObject* pMap = desc.ColorMap ? desc.ColorMap : pGif->SColorMap;
    if (!pMap) {
        error = QStringLiteral("GIF frame without colours");
        return false;
    }
    const bool bAlpha = control.TransparentColor != NO_TRANSPARENT_COLOR;
    canvas = QImage(pGif->SWidth, pGif->SHeight, bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    if (canvas.isNull()) {
        error = QStringLiteral("out of memory");
        return false;
    }
    canvas.fill(bAlpha ? Qt::transparent : Qt::white);
    // Interlaced frames store every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static const int kStart[] = {0, 4, 2, 1};
    // With 10 rows the passes deliver rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const int kStep[] = {8, 8, 4, 2};
    const int nPasses = desc.Interlace ? 4 : 1;
    for (int nPass = 0; nPass < nPasses; ++nPass) {
        const int nFirst = desc.Interlace ? kStart[nPass] : 0;
        const int nStep = desc.Interlace ? kStep[nPass] : 1;
        for (int y = nFirst; y < desc.Height; y += nStep) {
            if (DGifGetLine(pGif, line.data(), desc.Width) != GIF_OK) {
                error = QStringLiteral("damaged GIF file: %1").arg(QString::fromLatin1(GifErrorString(pGif->Error)));
                return false;
            }
            // The line is decoded before this test because the pixel data is one sequential
            // stream: rows off the canvas must still be consumed to reach the next ones.
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= canvas.height())
                continue;
            auto* pDst = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                const int index = line[static_cast<size_t>(x)];
                // Skipped pixels keep the canvas fill. The index check also covers files whose
                // pixels point past the end of their colour table.
                if (cx < 0 || cx >= canvas.width() || index == control.TransparentColor || index >= pMap->ColorCount)
                    continue;
                const GifColorType& c = pMap->Colors[index];
                pDst[cx] = qRgb(c.Red, c.Green, c.Blue);
            }
        }
    }
    return true;
}

} // namespace

// Comparing four characters accepts both GIF87a and GIF89a; six bytes are the length of the full
// signature.
bool IsGif(const uint8_t* pData, size_t nSize)
{
    return nSize >= 6 && std::memcmp(pData, "GIF8", 4) == 0;
}

bool Read(const uint8_t* pData, size_t nSize, int nFrame, QImage& image, int& nFrames, QString& error)
{
    // Declared before the handle so that it is destroyed after it, as giflib holds a pointer to
    // it.
    MemoryRead src{pData, nSize, 0};
    int nError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, ReadBytes, &nError));
    if (!gif) {
        error = QStringLiteral("not a GIF file: %1").arg(QString::fromLatin1(GifErrorString(nError)));
        return false;
    }
    if (!PageSizeBound::Allowed(static_cast<uint64_t>(std::max(gif->SWidth, 0)),
                                static_cast<uint64_t>(std::max(gif->SHeight, 0)))) {
        error = QStringLiteral("GIF size refused (%1 x %2)").arg(gif->SWidth).arg(gif->SHeight);
        return false;
    }
    // The records are walked one by one rather than read whole, so that each frame's declared size
    // is checked before its pixels are allocated, and only the wanted frame is decoded: the others
    // are only counted. A damaged record after the wanted frame ends the count.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    QImage canvas;
    int nIndex = 0;
    bool bDamaged = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
            bDamaged = true;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int nCode = 0;
            GifByteType* pBlock = nullptr;
            bDamaged = DGifGetExtension(gif.get(), &nCode, &pBlock) != GIF_OK;
            // The first byte of an extension block is its length and the payload follows; a
            // graphics control payload takes 4 bytes.
            if (!bDamaged && nCode == GRAPHICS_EXT_FUNC_CODE && pBlock && pBlock[0] >= 4)
                DGifExtensionToGCB(pBlock[0], pBlock + 1, &control);
            // The remaining sub-blocks are consumed so that the next read starts at a record
            // boundary.
            while (!bDamaged && pBlock)
                bDamaged = DGifGetExtensionNext(gif.get(), &pBlock) != GIF_OK;
            if (bDamaged)
                break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK) {
            bDamaged = true;
            break;
        }
        const GifImageDesc& desc = gif->Image;
        if (!PageSizeBound::Allowed(static_cast<uint64_t>(std::max(desc.Width, 0)),
                                    static_cast<uint64_t>(std::max(desc.Height, 0)))) {
            error = QStringLiteral("GIF frame %1 size refused (%2 x %3)").arg(nIndex + 1).arg(desc.Width).arg(desc.Height);
            return false;
        }
        if (nIndex == nFrame) {
            if (!ReadFrame(gif.get(), control, canvas, error))
                return false;
        } else {
            // Steps over the compressed blocks without unpacking them, up to the terminating empty
            // block, which giflib reports as a null pointer.
            int nCodeSize = 0;
            GifByteType* pCode = nullptr;
            bDamaged = DGifGetCode(gif.get(), &nCodeSize, &pCode) != GIF_OK;
            while (!bDamaged && pCode)
                bDamaged = DGifGetCodeNext(gif.get(), &pCode) != GIF_OK;
            if (bDamaged)
                break;
        }
        // A control block applies to the next image alone; kept longer, its transparent colour
        // would leak into later frames.
        control = GraphicsControlBlock{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        ++nIndex;
    }
    // nIndex counts the frames passed whole. With nFrame 1, damage inside the second frame leaves
    // nIndex at 1 and fails, while damage after it leaves 2 and the page is returned.
    if (bDamaged && nIndex <= nFrame) {
        error = QStringLiteral("damaged GIF file: %1").arg(QString::fromLatin1(GifErrorString(gif->Error)));
        return false;
    }
    // Set before the range check, so a caller asking for a missing page still learns the count.
    nFrames = nIndex;
    if (nFrame < 0 || nFrame >= nIndex) {
        error = QStringLiteral("the file has no page %1").arg(nFrame + 1);
        return false;
    }
    image = canvas;
    return true;
}

// Fails on an empty list or a null page, and leaves out untouched on failure.
bool Write(QByteArray& out, const std::vector<QImage>& pages)
{
    if (pages.empty())
        return false;
    // The screen must hold the largest page in each direction: 100 x 50 and 80 x 60 give 100 x 60.
    // Smaller pages sit at the top left.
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
        // GIF colour tables have a power of two entries, so the size is rounded up: 5 colours give
        // nBits 3 and 8 entries, 2 colours give 1 and 2.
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
        // giflib made its own copy for the image, so this one is released whether or not the call
        // succeeded.
        GifFreeMapObject(pMap);
        for (int y = 0; bOk && y < indexed.height(); ++y)
            bOk = EGifPutLine(pGif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    }
    // Closing writes the trailer and frees the handle, so it runs after a failed page too, while
    // bytes still exists to receive the output.
    if (EGifCloseFile(pGif, &nError) != GIF_OK)
        bOk = false;
    if (bOk)
        out = bytes;
    return bOk;
}

} // namespace GifCodec
