/*
 * Turns a BMP file into one block in memory and paints that block. ReadDibHeader converts either
 * header form it accepts to the 40-byte form with four-byte colour entries, and LoadDibFile
 * appends the pixels, so StretchDibToDC has a single layout to handle. The print functions share
 * the one bitmap held by Loaded(): OpenDibForPrint fills it, DrawLoadedDib paints it and
 * FreeLoadedDib empties it, in the order PrintDibFile shows. Failures come back as an empty block,
 * zero or false.
 */
#include "DibFile.h"

#include "CPrintRegion.h"
#include "LittleEndian.h"
#include "PageSizeBound.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>

using namespace LittleEndian;

namespace {

constexpr qint64 kBlockBytes = 32768;
constexpr uint32_t kCoreHeaderSize = 12;
// No bitmap has more colour-table entries than 8-bit pixels can address.
constexpr uint32_t kMaxColours = 256;

// Rows are padded to whole 32-bit words: five 24-bit pixels need 15 bytes and are stored in 16,
// (120 + 31) / 32 * 4. The width must be positive, since a negative one would become a huge
// unsigned number.
uint64_t RowBytes(uint32_t nBitCount, int32_t nWidth)
{
    return ((static_cast<uint64_t>(nBitCount) * static_cast<uint64_t>(nWidth) + 31) / 32) * 4;
}

uint32_t ColourCountForBits(uint32_t nBitCount)
{
    switch (nBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// One bitmap at a time for the print path.
struct LoadedDib
{
    bool bLoaded = false;
    QByteArray header;
    QByteArray pixels;
};

LoadedDib& Loaded()
{
    static LoadedDib dib;
    return dib;
}

} // namespace

// A short block fails the whole read. 70,000 bytes are read as 32,768, 32,768 and 4,464. A count
// of zero returns 0, which equals the request, so callers compare the result with the count they
// asked for.
qint64 ReadFileBlocks(QIODevice& file, char* pBuffer, qint64 nCount)
{
    for (qint64 nDone = 0; nDone < nCount;) {
        const qint64 nBlock = std::min(kBlockBytes, nCount - nDone);
        if (file.read(pBuffer + nDone, nBlock) != nBlock)
            return 0;
        nDone += nBlock;
    }
    return nCount;
}

// The two header forms keep the bit count at different offsets, 10 and 14. A stored colour count
// of zero means the full table for the depth; any other value is returned unlimited, so callers
// apply kMaxColours themselves.
uint32_t DibColorCount(const uint8_t* pHeader)
{
    if (Get32(pHeader) == kCoreHeaderSize)
        return ColourCountForBits(Get16(pHeader + 10));
    const uint32_t nUsed = Get32(pHeader + 32);
    return nUsed != 0 ? nUsed : ColourCountForBits(Get16(pHeader + 14));
}

uint32_t DibPaletteBytes(const uint8_t* pHeader)
{
    return DibColorCount(pHeader) * (Get32(pHeader) == kCoreHeaderSize ? 3 : 4);
}

QByteArray ReadDibHeader(QIODevice& file)
{
    const qint64 nStart = file.pos();
    uint8_t fileHeader[14];
    qint64 nPixelOffset = 0;
    qint64 nHeaderStart = nStart + 14;
    // Without the BM mark the 14 bytes just read already belong to the information header, so the
    // file goes back to where it started. The pixel offset then stays 0, meaning that the pixels
    // follow the colour table.
    if (file.read(reinterpret_cast<char*>(fileHeader), 14) == 14 && fileHeader[0] == 'B' && fileHeader[1] == 'M') {
        nPixelOffset = Get32(fileHeader + 10);
    } else {
        nHeaderStart = nStart;
        if (!file.seek(nStart))
            return {};
    }
    uint8_t raw[DibInfoHeader::kSize] = {0};
    const qint64 nRead = file.read(reinterpret_cast<char*>(raw), DibInfoHeader::kSize);
    if (nRead < 4)
        return {};
    const uint32_t nSize = Get32(raw);
    DibInfoHeader info;
    // info.nSize keeps its default of 40 here, so the block never carries a core header. Core
    // sizes are unsigned 16-bit values, which makes the height positive and the rows bottom-up.
    if (nSize == kCoreHeaderSize && nRead >= kCoreHeaderSize) {
        info.nWidth = Get16(raw + 4);
        info.nHeight = Get16(raw + 6);
        info.nPlanes = Get16(raw + 8);
        info.nBitCount = Get16(raw + 10);
        info.nClrUsed = DibColorCount(raw);
        // The read above took up to 40 bytes, past the end of a 12-byte header, so the file is put
        // back to the first colour entry.
        if (!file.seek(nHeaderStart + kCoreHeaderSize))
            return {};
    } else if (nSize == DibInfoHeader::kSize && nRead == DibInfoHeader::kSize) {
        info = DibInfoHeader::ReadFrom(raw);
    } else {
        return {};
    }
    // INT32_MIN has no positive counterpart and std::abs of it is undefined, so it counts as zero
    // rows.
    const int32_t nRows = info.nHeight == INT32_MIN ? 0 : std::abs(info.nHeight);
    if (info.nWidth < 1 || !PageSizeBound::Allowed(static_cast<uint64_t>(info.nWidth), static_cast<uint64_t>(nRows)))
        return {};
    if (info.nSizeImage == 0) {
        const uint64_t nImage = RowBytes(info.nBitCount, info.nWidth) * static_cast<uint64_t>(nRows);
        if (nImage > UINT32_MAX)
            return {};
        info.nSizeImage = static_cast<uint32_t>(nImage);
    }
    uint8_t filled[DibInfoHeader::kSize];
    info.WriteTo(filled);
    // The header is written out so that DibColorCount can derive the count from its bytes: 16 for
    // a 4-bit bitmap, 0 for a 24-bit one.
    if (info.nClrUsed == 0)
        info.nClrUsed = DibColorCount(filled);
    if (info.nClrUsed > kMaxColours)
        return {};
    const uint32_t nColours = info.nClrUsed;
    QByteArray block(static_cast<int>(DibInfoHeader::kSize + nColours * 4), '\0');
    auto* pBlock = reinterpret_cast<uint8_t*>(block.data());
    // Written again now that the colour count is final, because StretchDibToDC finds the pixels
    // from this count: 16 colours put them at 40 + 64 = 104.
    info.WriteTo(pBlock);
    uint8_t* pTable = pBlock + DibInfoHeader::kSize;
    if (nSize == kCoreHeaderSize) {
        // Three-byte entries, widened in place from the last to the first.
        if (ReadFileBlocks(file, reinterpret_cast<char*>(pTable), nColours * 3) != nColours * 3)
            return {};
        // Going backwards keeps unread entries intact: entry i is written from byte 4i on, while
        // the entries still to move end before byte 3i. Forwards, entry 1 would fill bytes 4 to 7
        // and destroy entry 2, which starts at byte 6.
        for (uint32_t i = nColours; i-- > 0;) {
            const uint8_t b = pTable[i * 3], g = pTable[i * 3 + 1], r = pTable[i * 3 + 2];
            pTable[i * 4] = b;
            pTable[i * 4 + 1] = g;
            pTable[i * 4 + 2] = r;
            pTable[i * 4 + 3] = 0;
        }
    } else if (ReadFileBlocks(file, reinterpret_cast<char*>(pTable), nColours * 4) != nColours * 4) {
        return {};
    }
    // The stored offset counts from the file header and may leave a gap after the table, so it
    // takes precedence over the current position.
    if (nPixelOffset != 0 && !file.seek(nStart + nPixelOffset))
        return {};
    return block;
}

// On failure *pInfo is left untouched, so callers must test the result before using it.
int32_t GetDibInfo(const QByteArray& block, DibInfoHeader* pInfo)
{
    if (block.size() < static_cast<int>(DibInfoHeader::kSize))
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
    *pInfo = DibInfoHeader::ReadFrom(p);
    if (pInfo->nSize != kCoreHeaderSize) {
        if (pInfo->nSizeImage == 0)
            pInfo->nSizeImage =
                static_cast<uint32_t>(RowBytes(pInfo->nBitCount, pInfo->nWidth) * static_cast<uint32_t>(std::abs(pInfo->nHeight)));
        if (pInfo->nClrUsed == 0)
            pInfo->nClrUsed = DibColorCount(p);
    }
    return 1;
}

QByteArray LoadDibFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray block = ReadDibHeader(file);
    DibInfoHeader info;
    if (!GetDibInfo(block, &info))
        return {};
    // A header may claim any size; more pixels than the file holds is a damaged file.
    if (static_cast<qint64>(info.nSizeImage) > file.size() - file.pos())
        return {};
    const int nHeaderBytes = block.size();
    block.append(QByteArray(static_cast<int>(info.nSizeImage), '\0'));
    // data() is taken after the append, which may have moved the block to new memory.
    if (ReadFileBlocks(file, block.data() + nHeaderBytes, info.nSizeImage) != info.nSizeImage)
        return {};
    return block;
}

int32_t StretchDibToDC(QPainter* pDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const QByteArray& block,
                       int32_t nSrcX, int32_t nSrcY, int32_t nSrcWidth, int32_t nSrcHeight)
{
    DibInfoHeader info;
    if (!pDC || !GetDibInfo(block, &info) || info.nCompression != 0)
        return 0;
    const auto* pBlock = reinterpret_cast<const uint8_t*>(block.constData());
    const uint32_t nColours = std::min(DibColorCount(pBlock), kMaxColours);
    const int32_t nRows = std::abs(info.nHeight);
    const uint64_t nStride = RowBytes(info.nBitCount, info.nWidth);
    const uint64_t nPixelStart = DibInfoHeader::kSize + static_cast<uint64_t>(nColours) * 4;
    // The room needed is worked out from the dimensions, not from nSizeImage, so every row copied
    // below lies inside the block whatever size the header states.
    if (info.nWidth < 1 || nRows < 1 || nPixelStart + nStride * static_cast<uint64_t>(nRows) > static_cast<uint64_t>(block.size()))
        return 0;

    QImage::Format format;
    switch (info.nBitCount) {
    case 1:
        format = QImage::Format_Mono;
        break;
    // QImage has no 4-bit format, so those pixels are spread to one byte each and drawn as 8-bit
    // indices.
    case 4:
    case 8:
        format = QImage::Format_Indexed8;
        break;
    case 16:
        format = QImage::Format_RGB555;
        break;
    case 24:
        format = QImage::Format_BGR888;
        break;
    case 32:
        format = QImage::Format_RGB32;
        break;
    default:
        return 0;
    }
    QImage image(info.nWidth, nRows, format);
    if (image.isNull())
        return 0;
    if (info.nBitCount <= 8) {
        // Indices past the file's table draw black.
        QVector<QRgb> table(static_cast<int>(info.nBitCount == 1 ? 2 : 256), qRgb(0, 0, 0));
        const uint8_t* pTable = pBlock + DibInfoHeader::kSize;
        for (uint32_t i = 0; i < nColours && i < static_cast<uint32_t>(table.size()); ++i)
            table[static_cast<int>(i)] = qRgb(pTable[i * 4 + 2], pTable[i * 4 + 1], pTable[i * 4]);
        image.setColorTable(table);
    }
    // Only the bytes that hold pixels are copied, without the row padding, since QImage lays out
    // its scan lines by its own rules.
    const size_t nUsed = static_cast<size_t>((static_cast<uint64_t>(info.nBitCount) * info.nWidth + 7) / 8);
    for (int32_t row = 0; row < nRows; ++row) {
        // Positive heights store the bottom row first.
        const int32_t nStored = info.nHeight > 0 ? nRows - 1 - row : row;
        const uint8_t* pSrc = pBlock + nPixelStart + nStride * static_cast<uint64_t>(nStored);
        uchar* pDst = image.scanLine(row);
        // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
        if (info.nBitCount == 4) {
            for (int32_t px = 0; px < info.nWidth; ++px)
                pDst[px] = (px & 1) ? (pSrc[px / 2] & 0x0F) : (pSrc[px / 2] >> 4);
        } else {
            std::memcpy(pDst, pSrc, nUsed);
        }
    }
    pDC->drawImage(QRectF(x, y, nWidth, nHeight), image, QRectF(nSrcX, nSrcY, nSrcWidth, nSrcHeight));
    return nSrcHeight;
}

bool OpenDibForPrint(const CPrintRegion& region)
{
    // Dropping the previous bitmap first means that a failed open leaves nothing to draw.
    FreeLoadedDib();
    LoadedDib& dib = Loaded();
    QFile file(region.strFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header alone is tried before the pixels are read; LoadDibFile then opens the file again
    // and builds the complete block that gets drawn.
    dib.header = ReadDibHeader(file);
    file.close();
    DibInfoHeader info;
    if (!GetDibInfo(dib.header, &info))
        return false;
    dib.bLoaded = true;
    dib.pixels = LoadDibFile(region.strFileName);
    if (dib.pixels.isEmpty()) {
        FreeLoadedDib();
        return false;
    }
    return true;
}

int32_t DrawLoadedDib(const CPrintRegion& region, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    const LoadedDib& dib = Loaded();
    DibInfoHeader info;
    if (!dib.bLoaded || !GetDibInfo(dib.pixels, &info))
        return 0;
    return StretchDibToDC(region.pDC, x, y, nWidth, nHeight, dib.pixels, 0, 0, info.nWidth, std::abs(info.nHeight));
}

int32_t FreeLoadedDib()
{
    LoadedDib& dib = Loaded();
    dib.header.clear();
    dib.pixels.clear();
    dib.bLoaded = false;
    return 1;
}

int32_t PrintDibFile(const CPrintRegion& region)
{
    if (!OpenDibForPrint(region))
        return 0;
    const int32_t nDrawn =
        DrawLoadedDib(region, region.rect.left(), region.rect.top(), region.rect.width(), region.rect.height());
    // The bitmap is released whether or not the drawing succeeded.
    FreeLoadedDib();
    return nDrawn > 0 ? 1 : 0;
}
