/*
 * Draws bilevel test pages, writes them as a multi-page fax TIFF and reads a TIFF back both as
 * stored strips and as decoded pixels. The pixels ReadTiff returns are RGB32, the format ToRgb
 * turns a drawn page into, so the two can be compared directly. Nothing is shared between calls
 * but the file at the path.
 */
#include "FaxPages.h"

#include <QFile>
#include <QRandomGenerator>

#include <tiffio.h>

namespace FaxPages {

QImage MakePage(int nWidth, int nHeight, int nSeed)
{
    QImage page(nWidth, nHeight, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    // The seed alone decides the random sequence, so equal arguments draw equal pages: seed 1
    // always starts from 7936.
    QRandomGenerator random(static_cast<quint32>(nSeed) * 7919u + 17u);
    // Lines of "text": short black runs on a regular pitch.
    for (int y = 40; y + 12 < nHeight; y += 30) {
        for (int x = 40; x + 20 < nWidth; x += 24) {
            // About a third of the places stay blank, like gaps between words.
            if (random.bounded(3) == 0)
                continue;
            // 4 to 19 pixels, less than the pitch of 24, so neighbouring runs never touch; the
            // loop bounds keep them inside the page.
            const int nRun = 4 + random.bounded(16);
            for (int dy = 0; dy < 10; ++dy)
                for (int dx = 0; dx < nRun; ++dx)
                    if (random.bounded(5) != 0)
                        page.setPixel(x + dx, y + dy, 1);
        }
    }
    // A solid bar whose height and place tell the pages apart at a glance.
    const int nBarTop = std::min(nHeight - 1, 10 + (nSeed % 10) * 5);
    // The seed's last digit sets the top row: seed 3 gives 25, and so does 13. A low page cuts the
    // bar short.
    for (int y = nBarTop; y < std::min(nHeight, nBarTop + 4); ++y)
        for (int x = 0; x < nWidth / 2; ++x)
            page.setPixel(x, y, 1);
    return page;
}

bool WriteTiff(const QString& path, const std::vector<QImage>& pages, const TiffOptions& options)
{
    TIFF* pTiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!pTiff)
        return false;
    // The first failure ends both loops, but the file is still closed; what was written until then
    // stays at the path.
    bool bOk = true;
    for (size_t i = 0; i < pages.size() && bOk; ++i) {
        const QImage& page = pages[i];
        TIFFSetField(pTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(pTiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(i), static_cast<uint16_t>(pages.size()));
        TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width()));
        TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height()));
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // In this photometric a 0 bit is white, which matches the colour table of MakePage, so
        // rows need no inverting.
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(pTiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, options.nCompression == 3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4);
        // Fill bits make each end-of-line code finish on a byte boundary. The option for
        // two-dimensional coding is not set, so G3 lines are coded one-dimensionally.
        if (options.nCompression == 3)
            TIFFSetField(pTiff, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, options.nRowsPerStrip ? options.nRowsPerStrip : static_cast<uint32_t>(page.height()));
        if (options.bResolution) {
            TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, options.fXRes);
            TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, options.fYRes);
            TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, options.nResUnit);
        }
        // A checkpoint writes the directory but keeps its fields in memory, so the scanlines below
        // still belong to this page and TIFFWriteDirectory can write it again with the strips
        // filled in.
        if (options.bDirectoryFirst)
            bOk = TIFFCheckpointDirectory(pTiff) != 0;
        for (int y = 0; y < page.height() && bOk; ++y) {
            // libtiff takes a non-const buffer, so it gets a copy. Only the bytes that hold pixels
            // are copied, not the padding of the QImage line: width 1728 needs 216 bytes, 1729
            // needs 217.
            std::vector<uint8_t> row(page.constScanLine(y), page.constScanLine(y) + (page.width() + 7) / 8);
            bOk = TIFFWriteScanline(pTiff, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        }
        bOk = bOk && TIFFWriteDirectory(pTiff);
    }
    TIFFClose(pTiff);
    return bOk;
}

std::vector<PageInfo> ReadTiff(const QString& path)
{
    std::vector<PageInfo> result;
    TIFF* pTiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!pTiff)
        return result;
    do {
        PageInfo info;
        TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &info.nWidth);
        TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &info.nHeight);
        // The defaulted getter supplies the TIFF default for an absent tag, whereas plain
        // TIFFGetField leaves the initial value of PageInfo in place.
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &info.nBits);
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &info.nSamples);
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &info.nCompression);
        TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &info.fXRes);
        TIFFGetField(pTiff, TIFFTAG_YRESOLUTION, &info.fYRes);
        TIFFGetField(pTiff, TIFFTAG_PAGENUMBER, &info.nPageNumber, &info.nPageTotal);
        // Raw reads skip the decoder, so coded holds the compressed bytes as they lie in the file.
        // A strip that cannot be read in full adds nothing.
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(pTiff); ++s) {
            QByteArray strip(static_cast<qsizetype>(TIFFRawStripSize(pTiff, s)), '\0');
            if (TIFFReadRawStrip(pTiff, s, strip.data(), strip.size()) != strip.size())
                strip.clear();
            info.coded += strip;
        }
        std::vector<uint32_t> raster(static_cast<size_t>(info.nWidth) * info.nHeight);
        // Top-left orientation puts the top row first, as QImage has it. The last argument stops
        // decoding at the first error, and one bad page discards the pages read before it.
        if (!TIFFReadRGBAImageOriented(pTiff, info.nWidth, info.nHeight, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            result.clear();
            break;
        }
        info.pixels = QImage(static_cast<int>(info.nWidth), static_cast<int>(info.nHeight), QImage::Format_RGB32);
        for (uint32_t y = 0; y < info.nHeight; ++y) {
            auto* pLine = reinterpret_cast<QRgb*>(info.pixels.scanLine(static_cast<int>(y)));
            for (uint32_t x = 0; x < info.nWidth; ++x) {
                // libtiff packs red in the lowest byte and QRgb packs blue there, so the channels
                // are taken apart and put together again.
                const uint32_t p = raster[static_cast<size_t>(y) * info.nWidth + x];
                pLine[x] = qRgb(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)), static_cast<int>(TIFFGetB(p)));
            }
        }
        result.push_back(info);
    } while (TIFFReadDirectory(pTiff));
    TIFFClose(pTiff);
    return result;
}

QImage ToRgb(const QImage& page)
{
    return page.convertToFormat(QImage::Format_RGB32);
}

} // namespace FaxPages
