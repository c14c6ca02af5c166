/*
 * Reads page images from memory, edits their pixels and writes them out again, and rebuilds
 * multi-page TIFFs page by page. Decode tells the format from the leading bytes and hands the data
 * to the matching reader, which leaves the pixels in m_image, with resolution, page count and fax
 * coding kept beside them; a failed decode goes through Fail, which empties the image and keeps
 * the reason. Bilevel pages hold 0 for white and 1 for black, and the bilevel branches of scaling,
 * mixing, drawing and writing rely on it. SetFrame has to come before Decode to reach a later
 * page, and after Compress the pixels are gone until Decompress brings them back.
 */
#include "CxImage.h"

#include "BgrColor.h"
#include "CheckedSaveFile.h"
#include "GifCodec.h"
#include "Jp2Codec.h"
#include "PageSizeBound.h"
#include "TiffHandle.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// Images made here (a fax page scaled to square pixels for drawing on it is twice as long as the
// page read) may grow past what the readers take (PageSizeBound), up to this.
constexpr uint64_t kMaxPixels = 64u * 1024 * 1024;
// Works beside kMaxPixels: a page 65535 wide may have 1024 rows at most, since 65535 x 1024 =
// 67107840 is just under the limit of 67108864.
constexpr int kMaxSide = 65535;

// What a compressed strip of a colour or grey page holds before compression, about.
constexpr size_t kStripBytes = 256 * 1024;

// Handed to ReadResolution along with the resolution tags of a TIFF page; the other formats start
// from 96 dpi. With 204 across and 98 down, a pixel is about twice as tall as it is wide.
constexpr int32_t kFaxDefaultXDpi = 204;
constexpr int32_t kFaxDefaultYDpi = 98;

// qRgb sets the alpha byte to 0xFF, so white is 0xFFFFFFFF and black 0xFF000000. Comparing them
// with a colour kept without alpha needs the high byte masked off first.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// The sides are checked before they are multiplied, so the product cannot overflow. Callers raise
// negative sizes to 0 before the cast to unsigned, and 0 is refused here.
bool SizeAllowed(uint64_t nWidth, uint64_t nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= kMaxSide && nHeight <= kMaxSide && nWidth * nHeight <= kMaxPixels;
}

// Works on whole bytes, so the unused bits behind the last pixel of a bilevel row flip as well: a
// row of 10 pixels has 2 bytes and 6 such bits.
void InvertBytes(uchar* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uchar>(~p[i]);
}

// Bilevel pages are kept with index 0 white and index 1 black, the fax convention, whatever table
// the source came with.
QImage NormaliseMono(QImage image)
{
    QVector<QRgb> table = image.colorTable();
    // Bits and table have to turn together, or the page would show as a negative. With the table
    // black, white the grey values 0 < 255 ask for a flip, so a black pixel stored as 0 becomes 1;
    // with white, black the bits stay as they are.
    if (table.size() == 2 && qGray(table[0]) < qGray(table[1])) {
        const size_t nBytes = static_cast<size_t>((image.width() + 7) / 8);
        for (int y = 0; y < image.height(); ++y)
            InvertBytes(image.scanLine(y), nBytes);
    }
    // Set in either case, so a bilevel picture in two other colours, say yellow and dark blue,
    // ends as plain white and black.
    image.setColorTable({kWhite, kBlack});
    return image;
}

// Brings a picture into one of the four forms the rest of the class handles: Mono, Grayscale8,
// RGB32 or ARGB32. Bits stored lowest first are reordered on the way, since the code here finds
// pixel x of a bilevel row with 0x80 >> (x & 7).
QImage ToKeptForm(const QImage& image)
{
    if (image.isNull())
        return image;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return NormaliseMono(image.convertToFormat(QImage::Format_Mono));
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        // The choice rests on hasAlphaChannel and not on a scan of the pixels, so a fully opaque
        // picture in a format with alpha still becomes ARGB32.
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

// Bilevel from 8-bit grey: darker than the middle is black.
QImage ThresholdToMono(const QImage& grey)
{
    QImage mono(grey.size(), QImage::Format_Mono);
    if (mono.isNull())
        return mono;
    mono.setColorTable({kWhite, kBlack});
    // A new QImage holds whatever its memory held. The loop below only sets black bits, so white
    // has to be laid down first.
    mono.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* pSrc = grey.constScanLine(y);
        uchar* pDst = mono.scanLine(y);
        // Pixel x lives in byte x >> 3 with the leftmost pixel in the highest bit: x = 10 is byte
        // 1, bit 0x80 >> 2 = 0x20.
        for (int x = 0; x < grey.width(); ++x)
            if (pSrc[x] < 128)
                pDst[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    return mono;
}

// Nearest pixel by pixel centres: position i of nTo takes the source position under its centre, so
// a page scaled up and back down by the same sizes comes back exactly.
int NearestSource(int i, int nFrom, int nTo)
{
    // Growing 100 rows to 200, rows 2 and 3 give 1.25 and 1.75 and both take source row 1;
    // shrinking back, row 1 gives 1.5 x 200 / 100 = 3 and so finds a row made from itself. As i +
    // 0.5 stays below nTo, the result stays below nFrom.
    return static_cast<int>((i + 0.5) * nFrom / nTo);
}

QImage ScaleNearest(const QImage& src, int nWidth, int nHeight)
{
    QImage dst(nWidth, nHeight, src.format());
    if (dst.isNull())
        return dst;
    dst.setColorTable(src.colorTable());
    // The source column is the same for every row, so the division is done once per column here
    // and looked up afterwards.
    std::vector<int> columns(static_cast<size_t>(nWidth));
    for (int x = 0; x < nWidth; ++x)
        columns[static_cast<size_t>(x)] = NearestSource(x, src.width(), nWidth);
    const int nBytes = src.depth() / 8;
    // Scaled in height only (a fax page to square pixels and back), each row is a source row whole.
    const bool bSameWidth = nWidth == src.width();
    // For a bilevel row only the full bytes count here. A width of 1730 gives 216 of them, and the
    // last 2 pixels go through the mask 0xFF00 >> 2, whose low byte is 0xC0.
    const auto nWholeBytes = static_cast<size_t>(src.depth() == 1 ? nWidth / 8 : nWidth * nBytes);
    for (int y = 0; y < nHeight; ++y) {
        const uchar* pSrc = src.constScanLine(NearestSource(y, src.height(), nHeight));
        uchar* pDst = dst.scanLine(y);
        if (bSameWidth) {
            std::memcpy(pDst, pSrc, nWholeBytes);
            // The bits of a last part byte beyond the width stay clear.
            if (src.depth() == 1 && nWidth % 8 != 0)
                pDst[nWholeBytes] = static_cast<uchar>(pSrc[nWholeBytes] & (0xFF00 >> (nWidth % 8)));
        } else if (src.depth() == 1) {
            // The loop only sets the bits of black pixels, so the row has to be cleared before it.
            std::memset(pDst, 0, static_cast<size_t>((nWidth + 7) / 8));
            for (int x = 0; x < nWidth; ++x) {
                const int c = columns[static_cast<size_t>(x)];
                if (pSrc[c >> 3] & (0x80 >> (c & 7)))
                    pDst[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
            }
        } else {
            for (int x = 0; x < nWidth; ++x)
                std::memcpy(pDst + x * nBytes, pSrc + columns[static_cast<size_t>(x)] * nBytes, static_cast<size_t>(nBytes));
        }
    }
    return dst;
}

// A page back to the original it was enlarged from by ScaleNearest (each row and column of the
// enlarged page was made from the one under its centre): a pixel of the original changes only
// where a pixel made from it differs from it, and then takes that pixel's colour (the one under
// its centre when that one differs, else the first that does). So a line one pixel thin drawn in
// any colour survives, and what was not drawn on comes back exactly as it was read.
QImage ScaleBackKept(const QImage& src, const QImage& original)
{
    const int nWidth = original.width(), nHeight = original.height();
    const int W = src.width(), H = src.height();
    // Maps an enlarged column to the original column it was made from: with 100 columns grown to
    // 200, columns 6 and 7 both lead to 3. It must use the same rounding as ScaleNearest, or
    // pixels nobody drew on would count as changed.
    std::vector<int> columns(static_cast<size_t>(W));
    for (int c = 0; c < W; ++c)
        columns[static_cast<size_t>(c)] = NearestSource(c, nWidth, W);
    if (src.format() == QImage::Format_Mono && original.format() == QImage::Format_Mono) {
        // Bilevel: a pixel turns when any pixel made from it has the other colour.
        const auto nRowBytes = static_cast<size_t>((nWidth + 7) / 8);
        // One bit per original pixel, set once any pixel made from it differs. The differences are
        // gathered with OR and applied in one go at the end; flipping the page at once would turn
        // a pixel twice, and so not at all, when two enlarged rows made from the same original row
        // both differ.
        std::vector<uchar> turned(nRowBytes * static_cast<size_t>(nHeight), 0);
        const auto isBlack = [](const uchar* pRow, int x) { return (pRow[x >> 3] & (0x80 >> (x & 7))) != 0; };
        for (int y = 0; y < H; ++y) {
            const int r = NearestSource(y, nHeight, H);
            const uchar* pSrc = src.constScanLine(y);
            const uchar* pOriginal = original.constScanLine(r);
            uchar* pTurned = turned.data() + nRowBytes * static_cast<size_t>(r);
            // With the width unchanged the bits of both rows line up, so an XOR finds the
            // differences of eight pixels at a time without the column table.
            if (W == nWidth) {
                for (size_t i = 0; i < nRowBytes; ++i)
                    pTurned[i] |= static_cast<uchar>(pSrc[i] ^ pOriginal[i]);
                continue;
            }
            for (int c = 0; c < W; ++c) {
                const int x = columns[static_cast<size_t>(c)];
                if (isBlack(pSrc, c) != isBlack(pOriginal, x))
                    pTurned[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
            }
        }
        QImage dst = original.copy();
        if (dst.isNull())
            return dst;
        // The bits of a last part byte beyond the width stay as the original has them.
        const uchar last = nWidth % 8 != 0 ? static_cast<uchar>(0xFF00 >> (nWidth % 8)) : 0xFF;
        for (int r = 0; r < nHeight; ++r) {
            uchar* pDst = dst.scanLine(r);
            const uchar* pTurned = turned.data() + nRowBytes * static_cast<size_t>(r);
            // XOR with the gathered bits gives the changed pixels the other colour and leaves the
            // rest as read.
            for (size_t i = 0; i < nRowBytes; ++i)
                pDst[i] ^= static_cast<uchar>(pTurned[i] & (i + 1 == nRowBytes ? last : 0xFF));
        }
        return dst;
    }
    // Compared in the page's form when it holds whole bytes per pixel (a bilevel original drawn on
    // in colour is a colour page now), else both in colour.
    const bool bBytes = src.depth() == 8 || src.depth() == 32;
    const QImage::Format format = bBytes ? src.format() : QImage::Format_ARGB32;
    const QImage page = src.format() == format ? src : src.convertToFormat(format);
    const QImage base = original.format() == format ? original : original.convertToFormat(format);
    // The result starts as the original, so a pixel with no changed copy in the enlarged page is
    // never written. The loop also relies on this to tell whether a pixel has been taken already.
    QImage dst = base.copy();
    if (page.isNull() || dst.isNull())
        return QImage();
    const auto nBytes = static_cast<size_t>(page.depth() / 8);
    std::vector<int> centres(static_cast<size_t>(nWidth));
    // The opposite direction to columns: for each original column, the one enlarged column under
    // its centre, which has the first say on the colour.
    for (int x = 0; x < nWidth; ++x)
        centres[static_cast<size_t>(x)] = NearestSource(x, W, nWidth);
    for (int y = 0; y < H; ++y) {
        const int r = NearestSource(y, nHeight, H);
        const bool bCentreRow = NearestSource(r, H, nHeight) == y;
        const uchar* pSrc = page.constScanLine(y);
        const uchar* pBase = base.constScanLine(r);
        uchar* pDst = dst.scanLine(r);
        for (int c = 0; c < W; ++c) {
            const auto x = static_cast<size_t>(columns[static_cast<size_t>(c)]);
            const uchar* pNew = pSrc + static_cast<size_t>(c) * nBytes;
            if (std::memcmp(pNew, pBase + x * nBytes, nBytes) == 0)
                continue;
            // Not yet taken from another pixel, or this is the one under its centre.
            const bool bCentre = bCentreRow && centres[x] == c;
            // A result pixel still equal to the base has taken nothing yet. Take an original row
            // grown to rows 0 and 1, whose centre is row 1: red drawn on row 0 alone is kept, but
            // with blue on row 1 blue replaces it. When the centre comes first, the later pixels
            // find the result changed and leave it.
            if (bCentre || std::memcmp(pDst + x * nBytes, pBase + x * nBytes, nBytes) == 0)
                std::memcpy(pDst + x * nBytes, pNew, nBytes);
        }
    }
    return dst;
}

// ---- PNG --------------------------------------------------------------------------------------

struct PngReadSource
{
    const uint8_t* pData;
    size_t nSize;
    // Starts at 0 and moves on only after PngRead has checked what is left, so it never passes
    // nSize and the subtraction there cannot wrap.
    size_t nPos;
};

struct PngJob
{
    // Carries the message out of libpng: PngError fills it through the error pointer, and the
    // caller reads it after the jump.
    QString strError;
};

// libpng expects its error handler not to return. The text is saved first, then the jump lands at
// the setjmp in ReadPng or WritePng, which frees the libpng structures.
void PngError(png_structp png, png_const_charp pszMessage)
{
    static_cast<PngJob*>(png_get_error_ptr(png))->strError = QStringLiteral("PNG: ") + QString::fromUtf8(pszMessage);
    png_longjmp(png, 1);
}

// Left empty so that libpng does not print its warnings to stderr.
void PngWarning(png_structp, png_const_charp)
{
}

void PngRead(png_structp png, png_bytep pOut, size_t nCount)
{
    auto* pSrc = static_cast<PngReadSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding nCount to the position, which could overflow.
    // png_error does not return, so the copy below is never reached with too few bytes.
    if (nCount > pSrc->nSize - pSrc->nPos)
        png_error(png, "file is cut short");
    std::memcpy(pOut, pSrc->pData + pSrc->nPos, nCount);
    pSrc->nPos += nCount;
}

void PngWrite(png_structp png, png_bytep pData, size_t nCount)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(pData), static_cast<int>(nCount));
}

// The byte array has nothing to flush, yet a function has to be passed: given a null pointer,
// libpng falls back to its own flush, which takes the output pointer for a FILE.
void PngFlush(png_structp)
{
}

int32_t DpiFromPerMetre(double dPerMetre, int32_t nDefault)
{
    // The added half rounds to the nearest whole number once the cast cuts the fraction: 3780 per
    // metre gives 96.012 + 0.5 and so 96. The range is tested on the double, because casting a
    // value too large for the integer is undefined; 0 gives 0.5 and falls to the default.
    double dDpi = dPerMetre * 0.0254 + 0.5;
    return dDpi >= 1 && dDpi <= 1000000 ? static_cast<int32_t>(dDpi) : nDefault;
}

// The libpng work, kept apart so that nothing of this frame lives across its long jumps; only the
// objects behind the pointers are touched.
bool ReadPng(PngReadSource* pSrc, PngJob* pJob, QImage* pImage, std::vector<png_bytep>* pRows, int32_t* pXDpi,
             int32_t* pYDpi)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, pJob, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Any png_error below, including those raised by this function's own checks, comes back here
    // as a second return. Both pointers are set before the setjmp and not changed until the final
    // clean-up, so they still hold good after a jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, pSrc, PngRead);
    png_read_info(png, info);
    png_uint_32 nWidth = 0, nHeight = 0;
    int nDepth = 0, nColour = 0;
    png_get_IHDR(png, info, &nWidth, &nHeight, &nDepth, &nColour, nullptr, nullptr, nullptr);
    // Checked on the header alone, before the picture is allocated, so a small file cannot claim
    // huge memory.
    if (!PageSizeBound::Allowed(nWidth, nHeight))
        png_error(png, "image size refused");
    const bool bTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    QImage::Format format;
    // Only plain 1-bit grey stays bilevel. A 1-bit palette picture is widened to colour, and 1-bit
    // grey with a transparent value goes through 8-bit grey to colour with alpha.
    if (nDepth == 1 && nColour == PNG_COLOR_TYPE_GRAY && !bTrns) {
        format = QImage::Format_Mono;
    } else {
        if (nDepth == 16)
            png_set_strip_16(png);
        if (nColour == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (nColour == PNG_COLOR_TYPE_GRAY && nDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (bTrns)
            png_set_tRNS_to_alpha(png);
        const bool bGrey = (nColour == PNG_COLOR_TYPE_GRAY || nColour == PNG_COLOR_TYPE_GRAY_ALPHA);
        const bool bAlpha = bTrns || (nColour & PNG_COLOR_MASK_ALPHA);
        if (bGrey && !bAlpha) {
            format = QImage::Format_Grayscale8;
        } else {
            if (bGrey)
                png_set_gray_to_rgb(png);
            // On a little-endian machine Qt's 32-bit pixel lies in memory as blue, green, red,
            // alpha. With the order swapped and a 0xFF byte added after opaque pixels, libpng can
            // write straight into the image rows.
            png_set_bgr(png);
            if (!bAlpha)
                png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            format = bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        }
    }
    png_set_interlace_handling(png);
    // Applies the conversions asked for above to info, so that the row size read below is that of
    // the converted row: 100 pixels of a 1-bit palette picture count as 400 bytes and no longer as
    // 13.
    png_read_update_info(png, info);
    *pImage = QImage(static_cast<int>(nWidth), static_cast<int>(nHeight), format);
    if (pImage->isNull())
        png_error(png, "out of memory");
    // libpng writes through bare row pointers, so a row longer than the image's own would run over
    // into the next one or past the end.
    if (png_get_rowbytes(png, info) > static_cast<size_t>(pImage->bytesPerLine()))
        png_error(png, "unexpected row size");
    pRows->resize(nHeight);
    for (png_uint_32 y = 0; y < nHeight; ++y)
        (*pRows)[y] = pImage->scanLine(static_cast<int>(y));
    png_read_image(png, pRows->data());
    png_uint_32 nResX = 0, nResY = 0;
    int nUnit = 0;
    // A pHYs chunk without a unit gives only the shape of a pixel, so it is passed over and the
    // values the caller set beforehand stay.
    if (png_get_pHYs(png, info, &nResX, &nResY, &nUnit) && nUnit == PNG_RESOLUTION_METER) {
        *pXDpi = DpiFromPerMetre(nResX, *pXDpi);
        *pYDpi = DpiFromPerMetre(nResY, *pYDpi);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool WritePng(QByteArray* pOut, PngJob* pJob, const QImage* pImage, std::vector<uchar>* pRow, int32_t nXDpi,
              int32_t nYDpi)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, pJob, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, pOut, PngWrite, PngFlush);
    const QImage::Format format = pImage->format();
    int nColour = PNG_COLOR_TYPE_RGB;
    int nDepth = 8;
    if (format == QImage::Format_Mono) {
        nColour = PNG_COLOR_TYPE_GRAY;
        nDepth = 1;
    } else if (format == QImage::Format_Grayscale8) {
        nColour = PNG_COLOR_TYPE_GRAY;
    } else if (format == QImage::Format_ARGB32) {
        nColour = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(pImage->width()), static_cast<png_uint_32>(pImage->height()),
                 nDepth, nColour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG counts in whole pixels per metre: 204 dpi becomes 8031.496 + 0.5, cut to 8031, and
    // reading it back gives 203.987 + 0.5, cut to 204.
    png_set_pHYs(png, info, static_cast<png_uint_32>(nXDpi / 0.0254 + 0.5),
                 static_cast<png_uint_32>(nYDpi / 0.0254 + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        png_set_bgr(png);
    // For a writer this means dropping a byte: the fourth byte of an RGB32 pixel is skipped, so
    // four bytes in memory become three in the file. It is set after png_write_info, when the
    // header with its three channels is already out.
    if (format == QImage::Format_RGB32)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t nMonoBytes = static_cast<size_t>((pImage->width() + 7) / 8);
    pRow->resize(nMonoBytes);
    for (int y = 0; y < pImage->height(); ++y) {
        if (format == QImage::Format_Mono) {
            // PNG grey 0 is black; the page keeps black as 1.
            std::memcpy(pRow->data(), pImage->constScanLine(y), nMonoBytes);
            InvertBytes(pRow->data(), nMonoBytes);
            png_write_row(png, pRow->data());
        } else {
            png_write_row(png, const_cast<png_bytep>(pImage->constScanLine(y)));
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- JPEG -------------------------------------------------------------------------------------

struct JpegError
{
    // Has to stay the first member: libjpeg only knows the jpeg_error_mgr, and JpegErrorExit casts
    // its address back to the whole JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char szMessage[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's own handler, which ends the process. The message is formatted
// before the jump, while the decoder it describes still exists.
void JpegErrorExit(j_common_ptr pInfo)
{
    auto* pError = reinterpret_cast<JpegError*>(pInfo->err);
    pInfo->err->format_message(pInfo, pError->szMessage);
    longjmp(pError->jump, 1);
}

// libjpeg would print its warnings to stderr otherwise.
void JpegNoMessage(j_common_ptr)
{
}

bool ReadJpeg(const uint8_t* pData, size_t nSize, jpeg_decompress_struct* pInfo, JpegError* pError, QImage* pImage,
              int32_t* pXDpi, int32_t* pYDpi)
{
    // The error handlers and the jump target have to stand before jpeg_create_decompress, since
    // that call already reports its failures through them.
    pInfo->err = jpeg_std_error(&pError->mgr);
    pError->mgr.error_exit = JpegErrorExit;
    pError->mgr.output_message = JpegNoMessage;
    pError->szMessage[0] = 0;
    if (setjmp(pError->jump)) {
        jpeg_destroy_decompress(pInfo);
        return false;
    }
    jpeg_create_decompress(pInfo);
    jpeg_mem_src(pInfo, pData, static_cast<unsigned long>(nSize));
    jpeg_read_header(pInfo, TRUE);
    // The header gives the size before any pixel memory is taken. This refusal and those below
    // write into the buffer libjpeg's own errors use, so DecodeJpeg has one place to look for the
    // reason.
    if (!PageSizeBound::Allowed(pInfo->image_width, pInfo->image_height)) {
        std::snprintf(pError->szMessage, sizeof pError->szMessage, "image size refused");
        jpeg_destroy_decompress(pInfo);
        return false;
    }
    QImage::Format format;
    if (pInfo->jpeg_color_space == JCS_GRAYSCALE) {
        pInfo->out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else if (pInfo->jpeg_color_space == JCS_YCbCr || pInfo->jpeg_color_space == JCS_RGB) {
        // A colour space of libjpeg-turbo: blue, green, red and a filler byte, which is the memory
        // order of RGB32 on a little-endian machine, so the rows are decoded straight into the
        // image. CMYK and YCCK files fall to the refusal below.
        pInfo->out_color_space = JCS_EXT_BGRX;
        format = QImage::Format_RGB32;
    } else {
        std::snprintf(pError->szMessage, sizeof pError->szMessage, "unsupported colour space");
        jpeg_destroy_decompress(pInfo);
        return false;
    }
    jpeg_start_decompress(pInfo);
    *pImage = QImage(static_cast<int>(pInfo->output_width), static_cast<int>(pInfo->output_height), format);
    if (pImage->isNull()) {
        std::snprintf(pError->szMessage, sizeof pError->szMessage, "out of memory");
        jpeg_destroy_decompress(pInfo);
        return false;
    }
    while (pInfo->output_scanline < pInfo->output_height) {
        JSAMPROW pRow = pImage->scanLine(static_cast<int>(pInfo->output_scanline));
        jpeg_read_scanlines(pInfo, &pRow, 1);
    }
    // Unit 1 is dots per inch and unit 2 dots per centimetre: 80 per centimetre is 8000 per metre,
    // 203.2 + 0.5, and so 203 dpi. Any other unit leaves the resolution as the caller set it, as
    // does a density of 0.
    if (pInfo->density_unit == 1) {
        *pXDpi = pInfo->X_density ? pInfo->X_density : *pXDpi;
        *pYDpi = pInfo->Y_density ? pInfo->Y_density : *pYDpi;
    } else if (pInfo->density_unit == 2) {
        *pXDpi = DpiFromPerMetre(pInfo->X_density * 100.0, *pXDpi);
        *pYDpi = DpiFromPerMetre(pInfo->Y_density * 100.0, *pYDpi);
    }
    jpeg_finish_decompress(pInfo);
    jpeg_destroy_decompress(pInfo);
    return true;
}

// ---- TIFF -------------------------------------------------------------------------------------

bool IsTiff(const uint8_t* p, size_t n)
{
    // II stands for low byte first and MM for high byte first; the number after it, 42 for a
    // classic TIFF or 43 for a BigTIFF, is stored in that same order.
    return n >= 4 && ((p[0] == 'I' && p[1] == 'I' && (p[2] == 42 || p[2] == 43) && p[3] == 0) ||
                      (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && (p[3] == 42 || p[3] == 43)));
}

bool IsPng(const uint8_t* p, size_t n)
{
    return n >= 8 && png_sig_cmp(p, 0, 8) == 0;
}

bool IsJpeg(const uint8_t* p, size_t n)
{
    return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

bool IsBmp(const uint8_t* p, size_t n)
{
    return n >= 2 && p[0] == 'B' && p[1] == 'M';
}

// ---- BMP --------------------------------------------------------------------------------------

// The bytes of a BMP file for Qt's reader, noting a read that asks for more than is left: the
// reader takes a file cut inside its pixels for whole and leaves the rows it could not read
// holding what the memory held before. Opened unbuffered, so that every read is one the reader
// asked for and none reaches ahead.
class BmpSource : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool ReadPastEnd() const { return m_bPastEnd; }

protected:
    qint64 readData(char* pData, qint64 nMax) override
    {
        const qint64 nRead = QBuffer::readData(pData, nMax);
        // With 100 bytes left, a request for 4096 returns 100 and sets the flag. It is never
        // cleared again, so one short read marks the whole file even when later reads succeed.
        m_bPastEnd = m_bPastEnd || nRead < nMax;
        return nRead;
    }

private:
    bool m_bPastEnd = false;
};

} // namespace

// The argument is not used: the type comes from Decode, which finds it in the data, or from
// Create.
CxImage::CxImage(uint32_t)
{
}

// Answers false so that callers can return its result directly. The image is emptied so that
// pixels of an earlier load are not taken for the new ones; page count, type and resolution stay
// as they stand.
bool CxImage::Fail(const QString& text)
{
    m_strError = text;
    m_image = QImage();
    return false;
}

bool CxImage::Load(const QString& path, uint32_t nImageType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    return Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), nImageType);
}

// The list is emptied first, so a file that cannot be opened leaves no pages from an earlier call
// in it.
bool CxImage::LoadFrames(const QString& path, uint32_t nImageType, std::vector<std::unique_ptr<CxImage>>& pages)
{
    pages.clear();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && DecodeFrames(file.readAll(), nImageType, pages);
}

bool CxImage::DecodeFrames(const QByteArray& bytes, uint32_t nImageType, std::vector<std::unique_ptr<CxImage>>& pages,
                           int32_t nKept)
{
    pages.clear();
    const auto* pData = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto nSize = static_cast<size_t>(bytes.size());
    auto first = std::make_unique<CxImage>();
    if (!first->Decode(pData, nSize, nImageType))
        return false;
    // A negative nKept asks for all pages, otherwise it is an upper limit: of 10 pages, 3 gives 3
    // and 20 gives 10. The cut page counts from 0, so with page index 4 cut, asking for 4 pages
    // still works while 5 pages, or all of them, fail.
    const int32_t nCount = nKept >= 0 ? std::min(nKept, first->GetNumFrames()) : first->GetNumFrames();
    // Every page asked for is read whole, and a file cut short has a page that is not.
    if (first->GetCutPage() >= 0 && (nKept < 0 || nCount > first->GetCutPage()))
        return false;
    const uint32_t nType = first->GetType();
    pages.push_back(std::move(first));
    if (nType == IMAGE_FORMAT_TIF) {
        // One handle reads the directories in order, each found from the one before it, where a
        // page read on its own would walk the file from its first directory.
        TiffHandle handle;
        // The first page is already decoded, so one page needs no second opening of the data.
        bool bRead = nCount == 1 || handle.OpenMemory(pData, nSize);
        for (int32_t i = 1; i < nCount && bRead; ++i) {
            auto page = std::make_unique<CxImage>();
            // Set by hand because ReadTiffPage skips Decode, which would otherwise fill them in.
            // The frame number is what its error messages show.
            page->m_nFrame = i;
            page->m_nNumFrames = nCount;
            page->m_nType = nType;
            // libtiff loads the first directory when it opens a file, so the first step here
            // arrives at the second page. The steps must follow the page order without a gap.
            bRead = TIFFReadDirectory(handle.Get()) && page->ReadTiffPage(handle);
            pages.push_back(std::move(page));
        }
        if (!bRead)
            pages.clear();
        return bRead;
    }
    // Reached with more than one page only for GIF, as the other formats here report a single one.
    // Each frame is decoded from the start of the data, and a failed frame empties the whole list.
    for (int32_t i = 1; i < nCount; ++i) {
        auto page = std::make_unique<CxImage>();
        page->SetFrame(i);
        if (!page->Decode(pData, nSize, nImageType)) {
            pages.clear();
            return false;
        }
        pages.push_back(std::move(page));
    }
    return true;
}

bool CxImage::Decode(const uint8_t* pData, size_t nSize, uint32_t nImageType)
{
    m_strError.clear();
    // An object may be decoded into more than once. Fax coding left from an earlier page would
    // otherwise be used by WriteTiffPage for the new one. The frame number is not reset, so a
    // choice made with SetFrame holds for later decodes too.
    m_nNumFrames = 0;
    m_nCutPage = -1;
    m_nFaxCompression = 0;
    m_nT4Options = 0;
    uint32_t nFound = IsTiff(pData, nSize)                  ? IMAGE_FORMAT_TIF
                      : IsPng(pData, nSize)                 ? IMAGE_FORMAT_PNG
                      : IsJpeg(pData, nSize)                ? IMAGE_FORMAT_JPG
                      : IsBmp(pData, nSize)                 ? IMAGE_FORMAT_BMP
                      : GifCodec::IsGif(pData, nSize)       ? IMAGE_FORMAT_GIF
                      : Jp2Codec::IsJp2(pData, nSize)       ? IMAGE_FORMAT_JP2
                      : Jp2Codec::IsCodeStream(pData, nSize) ? IMAGE_FORMAT_JPC
                                                            : IMAGE_FORMAT_ANY;
    // Files named .j2k hold either JPEG 2000 form, so both numbers take both.
    const auto jpeg2000 = [](uint32_t type) { return type == IMAGE_FORMAT_JP2 || type == IMAGE_FORMAT_JPC; };
    // IMAGE_FORMAT_ANY has two meanings: as nFound it says that nothing was recognised, as
    // nImageType that the caller takes any format. A PNG asked for as JPEG is refused, whatever
    // the file is called.
    if (nFound == IMAGE_FORMAT_ANY ||
        (nImageType != IMAGE_FORMAT_ANY && nImageType != nFound && !(jpeg2000(nImageType) && jpeg2000(nFound))))
        return Fail(QStringLiteral("not an image of the expected format"));
    m_nType = nFound;
    if (nFound == IMAGE_FORMAT_TIF)
        return DecodeTiff(pData, nSize);
    if (nFound == IMAGE_FORMAT_GIF) {
        QImage image;
        int nFrames = 0;
        if (!GifCodec::Read(pData, nSize, m_nFrame, image, nFrames, m_strError))
            return Fail(m_strError);
        m_nNumFrames = nFrames;
        // GIF has no field for a resolution, so a fixed one is set.
        m_nXDpi = m_nYDpi = 96;
        m_image = ToKeptForm(image);
        return true;
    }
    m_nNumFrames = 1;
    // Refused rather than answered with the first page, so that a caller stepping through frames
    // notices the end.
    if (m_nFrame != 0)
        return Fail(QStringLiteral("the file has one page only"));
    // Set before the readers run, since they replace the values only when the file states a usable
    // resolution; JPEG 2000 pages keep them.
    m_nXDpi = 96;
    m_nYDpi = 96;
    switch (nFound) {
    case IMAGE_FORMAT_JP2:
    case IMAGE_FORMAT_JPC: {
        QImage image;
        if (!Jp2Codec::Read(pData, nSize, image, m_strError))
            return Fail(m_strError);
        m_image = ToKeptForm(image);
        return true;
    }
    case IMAGE_FORMAT_PNG:
        return DecodePng(pData, nSize);
    case IMAGE_FORMAT_JPG:
        return DecodeJpeg(pData, nSize);
    default:
        return DecodeBmp(pData, nSize);
    }
}

bool CxImage::DecodeTiff(const uint8_t* pData, size_t nSize)
{
    TiffHandle handle;
    if (!handle.OpenMemory(pData, nSize))
        return Fail(handle.GetLastError());
    TIFF* pTiff = handle.Get();
    // Counts the pages before one is chosen and notes the first that is cut short, which callers
    // ask for through GetCutPage. TIFFSetDirectory then has to select the wanted page, because
    // counting is not tied to m_nFrame.
    m_nNumFrames = handle.CountPages(m_nCutPage);
    if (m_nFrame < 0 || m_nFrame >= m_nNumFrames || !TIFFSetDirectory(pTiff, static_cast<tdir_t>(m_nFrame)))
        return Fail(QStringLiteral("the file has no page %1").arg(m_nFrame + 1));
    // Read anyway, a page cut short would lack what the file lost: its strips, or tags libtiff
    // drops without a word, a fine page then reading as a standard one.
    if (!handle.PageInFile())
        return Fail(QStringLiteral("page %1 is cut short").arg(m_nFrame + 1));
    return ReadTiffPage(handle);
}

// Reads the page the handle stands on; m_nFrame serves only the messages. There are three ways,
// tried in order: bilevel strips go row by row into a Mono image, plain 8-bit RGB row by row into
// RGB32, and what is left through libtiff's general RGBA reader.
bool CxImage::ReadTiffPage(const TiffHandle& handle)
{
    TIFF* pTiff = handle.Get();
    uint32_t nWidth = 0, nHeight = 0;
    TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &nHeight);
    if (!PageSizeBound::Allowed(nWidth, nHeight))
        return Fail(QStringLiteral("TIFF: page %1 size refused (%2 x %3)").arg(m_nFrame + 1).arg(nWidth).arg(nHeight));
    // TIFFGetField leaves its variable alone when a tag is missing, so the values set here count
    // as the defaults: a page without a photometric tag is read with 0 as white.
    uint16_t nBits = 1, nSamples = 1, nPhotometric = PHOTOMETRIC_MINISWHITE, nCompression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &nPhotometric);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    m_nXDpi = handle.ReadResolution(TIFFTAG_XRESOLUTION, kFaxDefaultXDpi);
    m_nYDpi = handle.ReadResolution(TIFFTAG_YRESOLUTION, kFaxDefaultYDpi);
    const bool bGrey = nPhotometric == PHOTOMETRIC_MINISWHITE || nPhotometric == PHOTOMETRIC_MINISBLACK;

    if (nBits == 1 && nSamples == 1 && bGrey && !TIFFIsTiled(pTiff)) {
        QImage image(static_cast<int>(nWidth), static_cast<int>(nHeight), QImage::Format_Mono);
        const size_t nRowBytes = (nWidth + 7) / 8;
        const tmsize_t nLine = TIFFScanlineSize(pTiff);
        // Each row copy takes nRowBytes from the line buffer, so a scanline shorter than that
        // would be read past its end.
        if (image.isNull() || nLine < static_cast<tmsize_t>(nRowBytes))
            return Fail(QStringLiteral("page %1 cannot be read").arg(m_nFrame + 1));
        std::vector<uint8_t> line(static_cast<size_t>(nLine));
        for (uint32_t y = 0; y < nHeight; ++y) {
            if (TIFFReadScanline(pTiff, line.data(), y, 0) < 0)
                return Fail(handle.GetLastError());
            uchar* pDst = image.scanLine(static_cast<int>(y));
            std::memcpy(pDst, line.data(), nRowBytes);
            // The page is kept with 0 as white, so a file that stores 0 as black has its rows
            // turned while they are read.
            if (nPhotometric == PHOTOMETRIC_MINISBLACK)
                InvertBytes(pDst, nRowBytes);
        }
        image.setColorTable({kWhite, kBlack});
        m_image = image;
        // Remembered so that WriteTiffPage can code the page as it came, with its Group 3 options.
        // Any other compression leaves 0, and such a page is written as Group 4.
        if (nCompression == COMPRESSION_CCITTFAX3 || nCompression == COMPRESSION_CCITTFAX4)
            m_nFaxCompression = nCompression;
        if (nCompression == COMPRESSION_CCITTFAX3)
            TIFFGetFieldDefaulted(pTiff, TIFFTAG_GROUP3OPTIONS, &m_nT4Options);
        return true;
    }

    uint16_t nPlanar = PLANARCONFIG_CONTIG, nOrientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_ORIENTATION, &nOrientation);
    // The loop copies triples from left to right and top to bottom, so samples in separate planes,
    // tiles and any other orientation have to take the general way below.
    if (nBits == 8 && nSamples == 3 && nPhotometric == PHOTOMETRIC_RGB && nPlanar == PLANARCONFIG_CONTIG &&
        nOrientation == ORIENTATION_TOPLEFT && !TIFFIsTiled(pTiff)) {
        // Plain colour (a page that took a colour seal) is read row by row straight into the
        // pixel words, without the general reader's full-size raster and conversions.
        QImage image(static_cast<int>(nWidth), static_cast<int>(nHeight), QImage::Format_RGB32);
        const tmsize_t nLine = TIFFScanlineSize(pTiff);
        if (image.isNull() || nLine < static_cast<tmsize_t>(nWidth) * 3)
            return Fail(QStringLiteral("page %1 cannot be read").arg(m_nFrame + 1));
        std::vector<uint8_t> line(static_cast<size_t>(nLine));
        for (uint32_t y = 0; y < nHeight; ++y) {
            if (TIFFReadScanline(pTiff, line.data(), y, 0) < 0)
                return Fail(handle.GetLastError());
            auto* pDst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
            const uint8_t* pSrc = line.data();
            for (uint32_t x = 0; x < nWidth; ++x, pSrc += 3)
                pDst[x] = qRgb(pSrc[0], pSrc[1], pSrc[2]);
        }
        m_image = image;
        return true;
    }

    // Palette, tiled and other pages end here. TIFFRGBAImageOK tells beforehand whether libtiff
    // can convert the page and writes the reason if not, into a buffer it expects to be 1024 bytes
    // long.
    char szMessage[1024] = {0};
    if (!TIFFRGBAImageOK(pTiff, szMessage))
        return Fail(QStringLiteral("TIFF: ") + QString::fromUtf8(szMessage));
    QImage image(static_cast<int>(nWidth), static_cast<int>(nHeight), QImage::Format_ARGB32);
    if (image.isNull())
        return Fail(QStringLiteral("out of memory"));
    // The raster is read straight into the image's words and turned from libtiff's byte order in place.
    static_assert(sizeof(QRgb) == sizeof(uint32_t), "32-bit pixels");
    auto* pRaster = reinterpret_cast<uint32_t*>(image.bits());
    // libtiff fills the raster as one unbroken run of words, so the image rows must have no
    // padding between them. The last argument makes it stop at the first error instead of going on
    // with a damaged page.
    if (image.bytesPerLine() != static_cast<qsizetype>(nWidth) * 4 ||
        !TIFFReadRGBAImageOriented(pTiff, nWidth, nHeight, pRaster, ORIENTATION_TOPLEFT, 1))
        return Fail(handle.GetLastError().isEmpty() ? QStringLiteral("page cannot be read") : handle.GetLastError());
    bool bOpaque = true;
    const size_t nCount = static_cast<size_t>(nWidth) * nHeight;
    for (size_t i = 0; i < nCount; ++i) {
        // libtiff keeps red in the low byte and Qt in the third: opaque red is 0xFF0000FF here and
        // becomes 0xFFFF0000.
        uint32_t p = pRaster[i];
        pRaster[i] = qRgba(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)), static_cast<int>(TIFFGetB(p)),
                           static_cast<int>(TIFFGetA(p)));
        bOpaque = bOpaque && TIFFGetA(p) == 255;
    }
    // Single-sample grey goes back to one byte per pixel. That covers tiled 1-bit pages too, which
    // come out as 8-bit grey and not as bilevel.
    if (bGrey && nSamples == 1) {
        m_image = image.convertToFormat(QImage::Format_Grayscale8);
    } else if (bOpaque) {
        m_image = image.convertToFormat(QImage::Format_RGB32);
    } else {
        // libtiff hands out colours weighed by their alpha, whichever alpha the file holds.
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        // Divides the alpha back out: red at half strength arrives as red 128 with alpha 128 and
        // becomes red 255 with alpha 128.
        m_image = image.convertToFormat(QImage::Format_ARGB32);
    }
    return true;
}

bool CxImage::DecodePng(const uint8_t* pData, size_t nSize)
{
    PngReadSource source{pData, nSize, 0};
    PngJob job;
    QImage image;
    std::vector<png_bytep> rows;
    // A long jump skips destructors, so the source, the message, the image and the row list belong
    // to this function and are cleaned up here however ReadPng ends.
    if (!ReadPng(&source, &job, &image, &rows, &m_nXDpi, &m_nYDpi))
        return Fail(job.strError.isEmpty() ? QStringLiteral("PNG cannot be read") : job.strError);
    if (image.format() == QImage::Format_Mono) {
        // PNG grey 0 is black.
        image.setColorTable({kBlack, kWhite});
        image = NormaliseMono(image);
    }
    m_image = image;
    return true;
}

bool CxImage::DecodeJpeg(const uint8_t* pData, size_t nSize)
{
    jpeg_decompress_struct info;
    JpegError error;
    QImage image;
    if (!ReadJpeg(pData, nSize, &info, &error, &image, &m_nXDpi, &m_nYDpi))
        return Fail(QStringLiteral("JPEG: ") + QString::fromUtf8(error.szMessage));
    m_image = image;
    return true;
}

bool CxImage::DecodeBmp(const uint8_t* pData, size_t nSize)
{
    if (nSize > static_cast<size_t>(std::numeric_limits<int>::max()))
        return Fail(QStringLiteral("BMP cannot be read"));
    // Wraps the caller's bytes without copying them, so pData has to stay in place until the
    // reader is done; the buffer is opened for reading only, and nothing writes to them.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    BmpSource buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&buffer, "BMP");
    // The size comes from the header alone, before the reader allocates the picture; a page stored
    // top-down declares a negative height.
    const QSize size = reader.size();
    const auto nWidth = static_cast<uint64_t>(std::llabs(static_cast<long long>(size.width())));
    const auto nHeight = static_cast<uint64_t>(std::llabs(static_cast<long long>(size.height())));
    // QSize(-1, -1) is the reader's answer when it cannot tell the size beforehand. The check then
    // waits for the picture itself, which is measured again after the read.
    if (size != QSize(-1, -1) && !PageSizeBound::Allowed(nWidth, nHeight))
        return Fail(QStringLiteral("BMP size refused (%1 x %2)").arg(nWidth).arg(nHeight));
    QImage image;
    if (!reader.read(&image) || !PageSizeBound::Allowed(static_cast<uint64_t>(image.width()), static_cast<uint64_t>(image.height())))
        return Fail(QStringLiteral("BMP cannot be read"));
    // Can only be asked after the read, since a cut file shows itself when the pixels are fetched.
    if (buffer.ReadPastEnd())
        return Fail(QStringLiteral("BMP cut short: its pixels run past the end of the file"));
    if (image.dotsPerMeterX() > 0)
        m_nXDpi = DpiFromPerMetre(image.dotsPerMeterX(), m_nXDpi);
    if (image.dotsPerMeterY() > 0)
        m_nYDpi = DpiFromPerMetre(image.dotsPerMeterY(), m_nYDpi);
    m_image = ToKeptForm(image);
    return true;
}

// Mode 1 picks the nearest pixel, any other mode averages. The resolution is not adapted, so a
// caller that changes the proportions has to set it.
bool CxImage::Resample(int32_t nNewWidth, int32_t nNewHeight, int32_t nMode)
{
    // Negative sizes are raised to 0 before the cast, as -1 would turn into a huge unsigned
    // number; SizeAllowed then refuses the 0.
    if (!IsValid() || !SizeAllowed(static_cast<uint64_t>(std::max(nNewWidth, 0)), static_cast<uint64_t>(std::max(nNewHeight, 0))))
        return false;
    if (nNewWidth == m_image.width() && nNewHeight == m_image.height())
        return true;
    if (nMode == 1) {
        m_image = ScaleNearest(m_image, nNewWidth, nNewHeight);
    } else if (m_image.format() == QImage::Format_Mono) {
        // Averaging needs levels between black and white, so the page goes through grey and is cut
        // at 128 again to stay bilevel. scaled may answer in another format, and ThresholdToMono
        // reads one byte per pixel, hence the second conversion.
        QImage grey = m_image.convertToFormat(QImage::Format_Grayscale8)
                          .scaled(nNewWidth, nNewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
        m_image = ThresholdToMono(grey);
    } else {
        const QImage::Format format = m_image.format();
        m_image = m_image.scaled(nNewWidth, nNewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(format);
    }
    return IsValid();
}

// Called on the enlarged page, with the page as it was before enlarging as the argument.
// Afterwards this page has the original's size and only the pixels drawn on differ; the resolution
// fields are not touched.
bool CxImage::ResampleBack(const CxImage& original)
{
    if (!IsValid() || !original.IsValid())
        return false;
    m_image = ScaleBackKept(m_image, original.m_image);
    return IsValid();
}

bool CxImage::Rotate(float fAngle)
{
    if (!IsValid() || !std::isfinite(fAngle))
        return false;
    // Brings the angle into 0 to 360: 450 becomes 90, and -90 becomes 270 once 360 is added. A
    // full turn comes out as 0 and leaves the page as it is.
    double dAngle = std::fmod(static_cast<double>(fAngle), 360.0);
    if (dAngle < 0)
        dAngle += 360.0;
    if (dAngle == 0)
        return true;
    QTransform transform;
    transform.rotate(dAngle);
    // Quarter turns move whole pixels, so the page keeps its form. Any other angle needs smoothing
    // and see-through corners, and the page becomes a larger ARGB32 image, a bilevel one included.
    if (dAngle == 90 || dAngle == 180 || dAngle == 270) {
        const QImage::Format format = m_image.format();
        QImage turned = m_image.transformed(transform);
        m_image = format == QImage::Format_Mono ? NormaliseMono(turned.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither))
                                                : turned.convertToFormat(format);
        // Rows and columns have changed places, so a page of 204 x 98 dpi is now 98 x 204. Without
        // the swap it would be shown stretched.
        if (dAngle != 180)
            std::swap(m_nXDpi, m_nYDpi);
        return IsValid();
    }
    m_image = m_image.convertToFormat(QImage::Format_ARGB32)
                  .transformed(transform, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
    return IsValid();
}

bool CxImage::MixFrom(const CxImage& picture, int32_t x, int32_t y)
{
    if (!IsValid() || !picture.IsValid())
        return false;
    const QImage& pic = picture.m_image;
    const int nLeft = x;
    // y counts upwards from the bottom edge: on a page 1000 high, a picture 100 high at y = 50
    // gets its top at row 850.
    const int nTop = m_image.height() - y - pic.height();
    const int x0 = std::max(0, nLeft), y0 = std::max(0, nTop);
    const int x1 = std::min(m_image.width(), nLeft + pic.width());
    const int y1 = std::min(m_image.height(), nTop + pic.height());
    // A picture wholly outside the page is no error; the page simply stays as it is and keeps its
    // form.
    if (x0 >= x1 || y0 >= y1)
        return true;
    // A transparent colour applies only with an index of 0 or more. Pixels are compared with their
    // alpha masked off, so m_transColor has to have a zero high byte to match.
    const bool bTrans = picture.m_nTransIndex >= 0;
    const QRgb trans = picture.m_transColor;

    if (m_image.format() == QImage::Format_Mono && pic.format() == QImage::Format_Mono) {
        // Bilevel into bilevel stays bilevel: the page remains a fax page.
        const bool bSkipWhite = bTrans && trans == (kWhite & 0xFFFFFF);
        const bool bSkipBlack = bTrans && trans == 0;
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                const int nIndex = pic.pixelIndex(px - nLeft, py - nTop);
                if ((nIndex == 0 && bSkipWhite) || (nIndex == 1 && bSkipBlack))
                    continue;
                m_image.setPixel(px, py, static_cast<uint>(nIndex));
            }
        }
        return true;
    }

    // Reached unless both pictures are bilevel, so a grey page turns to colour even under a
    // bilevel picture.
    if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32)
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    const QImage src = pic.format() == QImage::Format_ARGB32 ? pic : pic.convertToFormat(QImage::Format_ARGB32);
    const bool bKeepAlpha = m_image.format() == QImage::Format_ARGB32;
    for (int py = y0; py < y1; ++py) {
        const auto* pSrc = reinterpret_cast<const QRgb*>(src.constScanLine(py - nTop));
        auto* pDst = reinterpret_cast<QRgb*>(m_image.scanLine(py));
        for (int px = x0; px < x1; ++px) {
            const QRgb s = pSrc[px - nLeft];
            const int a = qAlpha(s);
            if (a == 0 || (bTrans && (s & 0xFFFFFF) == trans))
                continue;
            const QRgb d = pDst[px];
            // A page with alpha ends at least as opaque as the stronger of the two pixels; a page
            // without it stays fully opaque.
            const int nAlpha = bKeepAlpha ? std::max(a, qAlpha(d)) : 255;
            if (a == 255) {
                pDst[px] = (s & 0xFFFFFF) | (static_cast<QRgb>(nAlpha) << 24);
                continue;
            }
            // The 127 rounds the division by 255 to the nearest: 200 over 100 with a = 128 gives
            // (25600 + 12700 + 127) / 255 = 150.
            auto blend = [a](int cs, int cd) { return (cs * a + cd * (255 - a) + 127) / 255; };
            pDst[px] = qRgba(blend(qRed(s), qRed(d)), blend(qGreen(s), qGreen(d)), blend(qBlue(s), qBlue(d)), nAlpha);
        }
    }
    return true;
}

bool CxImage::MixFromScaled(const CxImage& picture, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight)
{
    if (!IsValid() || !picture.IsValid())
        return false;
    const int w = m_image.width(), h = m_image.height();
    // The band below relies on whole rows being repeated. A changed width or a smaller height
    // breaks that, so such a page is scaled, mixed and scaled back in full.
    if (nWidth != w || nHeight < h || !SizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(nHeight)))
        return Resample(nWidth, nHeight, 1) && MixFrom(picture, x, y) && Resample(w, h, 1);
    // Scaled up in height only, every row comes back as it was; only the rows of the scaled page
    // the picture covers (the band) are made, mixed and taken back.
    const int ph = picture.m_image.height();
    // x and y count in pixels of the scaled page. For a page of 1146 rows scaled to 2292, a
    // picture 100 high at y = 0 has its top at row 2192, and the band is rows 2192 to 2291.
    const int nTop = nHeight - y - ph;
    const int b0 = std::max(0, nTop), b1 = std::min(nHeight, nTop + ph);
    if (b0 >= b1)
        return true;
    CxImage band;
    band.m_image = QImage(w, b1 - b0, m_image.format());
    if (band.m_image.isNull())
        return false;
    band.m_image.setColorTable(m_image.colorTable());
    // Builds exactly the rows ScaleNearest would have made, but only those of the band.
    for (int r = b0; r < b1; ++r)
        std::memcpy(band.m_image.scanLine(r - b0), m_image.constScanLine(NearestSource(r, h, nHeight)),
                    static_cast<size_t>(m_image.bytesPerLine()));
    // MixFrom turns this y into a top of nTop - b0 within the band: 0 when the picture starts
    // inside the page, and negative when its upper part is cut off.
    if (!band.MixFrom(picture, x, b1 - nTop - ph))
        return false;
    // A colour picture turns the whole page colour, as it would the scaled page.
    if (band.m_image.format() != m_image.format()) {
        // Has to happen before the rows are copied back, because a colour row is longer than the
        // bilevel or grey one it replaces.
        m_image = m_image.convertToFormat(band.m_image.format());
        if (m_image.isNull())
            return false;
    }
    const auto nRowBytes = static_cast<size_t>(m_image.bytesPerLine());
    // Each page row takes the scaled row under its centre: with 1146 rows scaled to 2292, row 1100
    // takes row 2201, which is band row 9 when the band starts at 2192. Rows whose centre lies
    // outside the band would come back unchanged, so they are skipped.
    for (int i = 0; i < h; ++i) {
        const int r = NearestSource(i, nHeight, h);
        if (r >= b0 && r < b1)
            std::memcpy(m_image.scanLine(i), band.m_image.constScanLine(r - b0), nRowBytes);
    }
    return true;
}

bool CxImage::EncodePng(QByteArray& out) const
{
    PngJob job;
    std::vector<uchar> row;
    out.clear();
    // Rows are appended while libpng works, so a failure can leave half a file in out, which is
    // thrown away.
    if (!WritePng(&out, &job, &m_image, &row, m_nXDpi, m_nYDpi)) {
        out.clear();
        return false;
    }
    return true;
}

// Sets the tags, then writes the rows in order, then closes the directory; libtiff needs the size
// and coding before the first row. nPage counts from 0.
bool CxImage::WriteTiffPage(struct tiff* pTiff, uint16_t nPage, uint16_t nPages) const
{
    const uint32_t nWidth = GetWidth(), nHeight = GetHeight();
    TIFFSetField(pTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(pTiff, TIFFTAG_PAGENUMBER, nPage, nPages);
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, nWidth);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, nHeight);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, static_cast<float>(m_nXDpi));
    TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, static_cast<float>(m_nYDpi));
    TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);

    QImage rows;
    size_t nRowBytes = 0;
    switch (m_image.format()) {
    case QImage::Format_Mono: {
        // A page read from a fax TIFF keeps its coding; 0 stands for none known and gives Group 4.
        const uint16_t nCompression = m_nFaxCompression ? m_nFaxCompression : COMPRESSION_CCITTFAX4;
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // White is 0 in the page too, so the rows go out without being turned.
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(pTiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, nCompression);
        if (nCompression == COMPRESSION_CCITTFAX3)
            TIFFSetField(pTiff, TIFFTAG_GROUP3OPTIONS, m_nT4Options);
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, nHeight);
        rows = m_image;
        nRowBytes = (nWidth + 7) / 8;
        break;
    }
    case QImage::Format_Grayscale8:
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        rows = m_image;
        nRowBytes = nWidth;
        break;
    case QImage::Format_ARGB32: {
        // Stored weighed by alpha, the form readers hand out, so that a page reads back as written.
        const uint16_t nExtra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(pTiff, TIFFTAG_EXTRASAMPLES, 1, &nExtra);
        // This format has its bytes in the order red, green, blue, alpha, which is the order of
        // the four samples, so the rows can be copied as they are.
        rows = m_image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        nRowBytes = static_cast<size_t>(nWidth) * 4;
        break;
    }
    default:
        TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // Turned into three bytes a row at a time below, without a full-size copy of the page.
        rows = m_image.format() == QImage::Format_RGB32 ? m_image : m_image.convertToFormat(QImage::Format_RGB32);
        nRowBytes = static_cast<size_t>(nWidth) * 3;
        break;
    }
    if (m_image.format() != QImage::Format_Mono) {
        // A colour row of 1728 pixels has 5184 bytes, so a strip takes 262144 / 5184 = 50 rows. A
        // row longer than a strip would give 0 and is raised to one row.
        TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        // Strips of about 256 KB: the library's 8 KB makes a strip of every row of a colour fax
        // page, each compressed on its own, which is larger and slower to write, read and copy.
        TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP,
                     static_cast<uint32_t>(std::max<size_t>(1, kStripBytes / std::max<size_t>(1, nRowBytes))));
    }
    if (rows.isNull())
        return false;
    const bool bWords = rows.format() == QImage::Format_RGB32;
    std::vector<uint8_t> line(nRowBytes);
    for (uint32_t y = 0; y < nHeight; ++y) {
        if (bWords) {
            const auto* pSrc = reinterpret_cast<const QRgb*>(rows.constScanLine(static_cast<int>(y)));
            uint8_t* pDst = line.data();
            for (uint32_t x = 0; x < nWidth; ++x, pDst += 3) {
                pDst[0] = static_cast<uint8_t>(qRed(pSrc[x]));
                pDst[1] = static_cast<uint8_t>(qGreen(pSrc[x]));
                pDst[2] = static_cast<uint8_t>(qBlue(pSrc[x]));
            }
        } else {
            // Copied first because libtiff may alter the buffer it is given while coding it, and
            // rows can share its memory with m_image.
            std::memcpy(line.data(), rows.constScanLine(static_cast<int>(y)), nRowBytes);
        }
        if (TIFFWriteScanline(pTiff, line.data(), y, 0) < 0)
            return false;
    }
    // Ends this page; the next tags set on the same handle belong to a new one.
    return TIFFWriteDirectory(pTiff) != 0;
}

bool CxImage::EncodeTiff(QByteArray& out, const CxImage* const* ppImages, int32_t nCount)
{
    // Page number and total are stored as 16-bit values, which sets the limit of 65535.
    if (nCount <= 0 || nCount > 65535)
        return false;
    TiffHandle handle;
    if (!handle.CreateInMemory(out))
        return false;
    for (int32_t i = 0; i < nCount; ++i) {
        if (!ppImages[i] || !ppImages[i]->IsValid() ||
            !ppImages[i]->WriteTiffPage(handle.Get(), static_cast<uint16_t>(i), static_cast<uint16_t>(nCount)))
            return false;
    }
    handle.Close();
    return true;
}

// Walks the pages in order and writes each into a new file: a page not chosen is copied as stored
// where possible, a chosen one is decoded, passed to change and coded anew. When the answer is
// false, out may already hold some of the pages and must not be used.
bool CxImage::ChangeTiffPages(const QByteArray& tiff, const std::function<bool(int32_t, int32_t)>& chosen,
                              const std::function<bool(CxImage&)>& change, QByteArray& out, QString* pError,
                              int32_t nKept)
{
    const auto fail = [pError](const QString& text) {
        if (pError)
            *pError = text;
        return false;
    };
    const auto* pData = reinterpret_cast<const uint8_t*>(tiff.constData());
    const auto nSize = static_cast<size_t>(tiff.size());
    TiffHandle reader;
    if (!reader.OpenMemory(pData, nSize))
        return fail(reader.GetLastError());
    int32_t nCut = -1;
    const int32_t nFound = reader.CountPages(nCut);
    // As in DecodeFrames, a negative nKept means all pages and any other value is an upper limit,
    // so later pages can be dropped.
    const int32_t nCount = nKept >= 0 ? std::min(nKept, nFound) : nFound;
    if (nCount <= 0 || nCount > 65535)
        return fail(QStringLiteral("%1 pages").arg(nCount));
    // A page the file does not hold whole would be copied without what it lost, or left out.
    if (nCut >= 0 && (nKept < 0 || nCount > nCut))
        return fail(QStringLiteral("the file is cut short at page %1").arg(nCut + 1));
    // Written in the byte order it was read in, so that pages of samples wider than a byte are
    // copied as stored too.
    TiffHandle writer;
    if (!writer.CreateInMemory(out, TIFFIsBigEndian(reader.Get()) != 0))
        return fail(writer.GetLastError());
    const auto nPages = static_cast<uint16_t>(nCount);
    for (int i = 0; i < nCount; ++i) {
        const auto nPage = static_cast<uint16_t>(i);
        const bool bChosen = chosen(i, nCount);
        // A page that is not chosen but cannot be copied falls through: it is decoded and written
        // again without change being called. Its pixels are then kept, though its coding may
        // differ.
        if (!bChosen && TIFFSetDirectory(reader.Get(), static_cast<tdir_t>(i)) && reader.CanCopyPageTo(writer)) {
            if (!writer.CopyPageFrom(reader, nPage, nPages))
                return fail(QStringLiteral("page %1 cannot be copied: %2")
                                .arg(i + 1)
                                .arg(writer.GetLastError().isEmpty() ? reader.GetLastError() : writer.GetLastError()));
            continue;
        }
        CxImage page;
        page.SetFrame(i);
        if (!page.Decode(pData, nSize, IMAGE_FORMAT_TIF))
            return fail(QStringLiteral("page %1 cannot be read: %2").arg(i + 1).arg(page.GetLastError()));
        // One refusal from change ends the whole run, which also lets a caller break off between
        // pages.
        if (bChosen && !change(page))
            return fail(QStringLiteral("page %1 cannot be changed").arg(i + 1));
        if (!page.WriteTiffPage(writer.Get(), nPage, nPages))
            return fail(QStringLiteral("page %1 cannot be written: %2").arg(i + 1).arg(writer.GetLastError()));
    }
    writer.Close();
    return true;
}

bool CxImage::Encode(QByteArray& out, uint32_t nImageType) const
{
    if (!IsValid())
        return false;
    if (nImageType == IMAGE_FORMAT_PNG)
        return EncodePng(out);
    if (nImageType == IMAGE_FORMAT_TIF) {
        // EncodeTiff takes an array of page pointers; the address of this one variable serves as
        // an array of length one.
        const CxImage* pSelf = this;
        return EncodeTiff(out, &pSelf, 1);
    }
    if (nImageType == IMAGE_FORMAT_GIF)
        return GifCodec::Write(out, {m_image});
    if (nImageType == IMAGE_FORMAT_JP2 || nImageType == IMAGE_FORMAT_JPC)
        return Jp2Codec::Write(out, m_image, nImageType == IMAGE_FORMAT_JPC);
    // Qt writes these two from an RGB32 copy, so alpha is lost and a bilevel page is saved as a
    // colour one.
    if (nImageType == IMAGE_FORMAT_BMP || nImageType == IMAGE_FORMAT_JPG) {
        QBuffer buffer(&out);
        return buffer.open(QIODevice::WriteOnly) &&
               MakeBitmap().save(&buffer, nImageType == IMAGE_FORMAT_BMP ? "BMP" : "JPG");
    }
    return false;
}

// Codes all pages in memory before the device is touched, so a null or empty page, or a format
// other than GIF and TIFF, writes nothing.
bool CxImage::EncodeF(QIODevice& file, CxImage* const* ppImages, int32_t nCount, uint32_t nImageType)
{
    QByteArray bytes;
    if (nImageType == IMAGE_FORMAT_GIF) {
        std::vector<QImage> pages;
        for (int32_t i = 0; i < nCount; ++i) {
            if (!ppImages[i] || !ppImages[i]->IsValid())
                return false;
            pages.push_back(ppImages[i]->GetImage());
        }
        if (!GifCodec::Write(bytes, pages))
            return false;
    } else if (nImageType != IMAGE_FORMAT_TIF || !EncodeTiff(bytes, ppImages, nCount)) {
        return false;
    }
    return WriteWhole(file, bytes);
}

bool CxImage::WriteWhole(QIODevice& file, const QByteArray& bytes)
{
    // A disk that fills up takes part of a write without a word; the rest, written again, is
    // refused with the reason, which the device then keeps for the message.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // An answer of 0 counts as failure too, as the loop would otherwise never end. Of 100
        // bytes with 60 taken, the next round offers the remaining 40.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Has to name the same formats as Encode: Save asks here first, so a format added to only one of
// them is refused or fails later with a less exact message.
bool CxImage::CanWrite(uint32_t nImageType)
{
    switch (nImageType) {
    case IMAGE_FORMAT_BMP:
    case IMAGE_FORMAT_GIF:
    case IMAGE_FORMAT_JPG:
    case IMAGE_FORMAT_PNG:
    case IMAGE_FORMAT_TIF:
    case IMAGE_FORMAT_JP2:
    case IMAGE_FORMAT_JPC:
        return true;
    default:
        return false;
    }
}

bool CxImage::Save(const QString& path, uint32_t nImageType) const
{
    m_strError.clear();
    QByteArray bytes;
    if (!CanWrite(nImageType)) {
        m_strError = QStringLiteral("format %1 cannot be written").arg(nImageType);
        return false;
    }
    if (!Encode(bytes, nImageType)) {
        if (m_strError.isEmpty())
            m_strError = QStringLiteral("the image cannot be encoded in format %1").arg(nImageType);
        return false;
    }
    return WriteFileWhole(path, bytes, &m_strError);
}

// A null rectangle stands for the whole image. The result has no alpha, and see-through pixels are
// not blended with a background.
QImage CxImage::MakeBitmap(const QRect& area) const
{
    // Only the part asked for is converted: a view paints a window's worth of a large picture.
    return (area.isNull() ? m_image : m_image.copy(area)).convertToFormat(QImage::Format_RGB32);
}

void CxImage::SetImage(const QImage& image, int32_t nXDpi, int32_t nYDpi)
{
    m_image = ToKeptForm(image);
    m_nXDpi = nXDpi;
    m_nYDpi = nYDpi;
    m_nNumFrames = 1;
    m_nCutPage = -1;
    // The fax coding belonged to the replaced pixels; without it a bilevel page is written as
    // Group 4. The type found by an earlier Decode is left as it is.
    m_nFaxCompression = 0;
    m_nT4Options = 0;
}

// Drops the pixels only. Resolution and type stay, and so does a packed copy made by Compress.
void CxImage::Destroy()
{
    m_image = QImage();
}

bool CxImage::Create(int32_t nWidth, int32_t nHeight)
{
    if (!SizeAllowed(static_cast<uint64_t>(std::max(nWidth, 0)), static_cast<uint64_t>(std::max(nHeight, 0))))
        return Fail(QStringLiteral("image size refused"));
    m_image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    if (m_image.isNull())
        return Fail(QStringLiteral("out of memory"));
    // A new QImage is not cleared. The page starts opaque black, and its resolution remains
    // whatever it was before.
    m_image.fill(kBlack);
    m_nType = IMAGE_FORMAT_ANY;
    m_nNumFrames = 1;
    m_nCutPage = -1;
    m_nFaxCompression = 0;
    m_nT4Options = 0;
    return true;
}

// The byte goes into the pixel memory as it is, so its meaning depends on the form: 0xFF makes a
// bilevel page black, as 1 is black there, but a grey or colour page white.
void CxImage::Clear(uint8_t value)
{
    if (m_image.isNull())
        return;
    if (m_image.format() == QImage::Format_Mono) {
        // A bilevel page keeps its form: the byte's bits are the pixels.
        for (int y = 0; y < m_image.height(); ++y)
            std::memset(m_image.scanLine(y), value, static_cast<size_t>(m_image.bytesPerLine()));
        return;
    }
    std::memset(m_image.bits(), value, static_cast<size_t>(m_image.sizeInBytes()));
}

bool CxImage::Crop(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // right and bottom lie just outside the area, while a QRect built from two points includes
    // both: left 10 and right 20 give columns 10 to 19. The area is clipped to the page, and when
    // nothing is left the page stays untouched.
    const QRect rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(m_image.rect());
    if (rect.isEmpty())
        return false;
    QImage cropped = m_image.copy(rect);
    if (cropped.isNull())
        return false;
    m_image = m_image.format() == QImage::Format_Mono ? NormaliseMono(cropped) : cropped;
    return true;
}

uint32_t CxImage::GetPixelColor(int32_t x, int32_t row) const
{
    // Rows count from the bottom: on a page 100 high, row 0 is y = 99. A point outside the page
    // answers 0, which is also the answer for black.
    const int y = m_image.height() - row - 1;
    if (!m_image.valid(x, y))
        return 0;
    if (m_image.format() == QImage::Format_Mono)
        return m_image.pixelIndex(x, y) ? 0u : 0xFFFFFFu;
    return ColorOfRgb(m_image.pixel(x, y));
}

void CxImage::SetPixelColor(int32_t x, int32_t row, uint32_t color)
{
    const int y = m_image.height() - row - 1;
    if (!m_image.valid(x, y))
        return;
    color &= 0xFFFFFF;
    // The first colour a page cannot hold converts the whole page, not just this pixel, and it
    // stays RGB32 from then on.
    if (!SetKeepsForm(color))
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    if (m_image.format() == QImage::Format_Mono) {
        m_image.setPixel(x, y, color == 0 ? 1u : 0u);
        return;
    }
    const QRgb rgb = RgbOfColor(color);
    m_image.setPixel(x, y, m_image.format() == QImage::Format_ARGB32 ? rgb : rgb | 0xFF000000u);
}

// Tells beforehand whether SetPixelColor would convert the page. A bilevel page takes pure black
// and white only; an 8-bit grey page answers false for any colour, even a grey one.
bool CxImage::SetKeepsForm(uint32_t color) const
{
    color &= 0xFFFFFF;
    if (m_image.format() == QImage::Format_Mono)
        return color == 0 || color == 0xFFFFFF;
    return m_image.format() != QImage::Format_Grayscale8;
}

void CxImage::DrawString(int32_t x, int32_t y, const QString& text, uint32_t color, const QString& face, int32_t height,
                         int32_t weight, bool italic, bool underline)
{
    if (m_image.isNull() || text.isEmpty())
        return;
    color &= 0xFFFFFF;
    // Only black or white text leaves a bilevel page bilevel; another colour turns it into RGB32.
    // A grey page becomes RGB32 in any case, since the text is drawn on a 32-bit canvas.
    const bool bMono = m_image.format() == QImage::Format_Mono && (color == 0 || color == 0xFFFFFF);
    QImage canvas = m_image.format() == QImage::Format_RGB32 || m_image.format() == QImage::Format_ARGB32
                        ? m_image
                        : m_image.convertToFormat(QImage::Format_RGB32);
    {
        QFont font(face);
        // The sign of the height is ignored, and 0 is raised to 1 because Qt refuses a pixel size
        // of 0.
        font.setPixelSize(std::max(1, std::abs(height)));
        font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
        font.setItalic(italic);
        font.setUnderline(underline);
        // A bilevel page gets hard edges: no grey pixels to threshold away.
        font.setStyleStrategy(bMono ? QFont::NoAntialias : QFont::PreferDefault);
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(QColor(RgbOfColor(color)));
        // The lines stand one above the other with the last one's bottom on y.
        const QFontMetrics metrics(font);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Here y counts from the top, unlike in MixFrom. Three lines of height 20 with y = 100
        // start at 40, 60 and 80, so the last ends at 100. drawText wants the baseline, hence the
        // ascent added to each top.
        int top = y - int(lines.size()) * metrics.height();
        for (const QString& line : lines) {
            painter.drawText(QPoint(x, top + metrics.ascent()), line);
            top += metrics.height();
        }
    }
    m_image = bMono ? NormaliseMono(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)) : canvas;
}

// The colour is kept in Qt's order and turned into the callers' 0x00BBGGRR order here.
uint32_t CxImage::GetTransColor() const
{
    return ColorOfRgb(m_transColor);
}

void CxImage::Compress()
{
    // A second call changes nothing, so the packed copy is not replaced by an empty one.
    if (m_image.isNull() || !m_packed.isEmpty())
        return;
    // The fastest level: snapshots are taken while the user draws.
    QByteArray packed = qCompress(m_image.constBits(), qsizetype(m_image.sizeInBytes()), 1);
    if (packed.isEmpty())
        return; // no memory to pack into: the pixels stay as they are
    m_packed = std::move(packed);
    // Format, size and colour table have to be noted before the image is emptied: the packed bytes
    // are bare rows and say nothing about their shape.
    m_packedFormat = m_image.format();
    m_packedSize = m_image.size();
    m_packedTable = m_image.colorTable();
    m_image = QImage();
}

// A page that was never packed counts as success. On failure the packed bytes are kept, so nothing
// is lost and the call can be repeated.
bool CxImage::Decompress()
{
    if (m_packed.isEmpty())
        return true;
    const QByteArray bits = qUncompress(m_packed);
    QImage image(m_packedSize, m_packedFormat);
    // The size must match exactly, as the bytes are copied over the image in one go, row padding
    // included.
    if (image.isNull() || bits.size() != image.sizeInBytes())
        return false;
    std::memcpy(image.bits(), bits.constData(), size_t(bits.size()));
    image.setColorTable(m_packedTable);
    m_image = image;
    m_packed.clear();
    m_packedTable.clear();
    return true;
}

// Hands out m_image itself, so edits take effect at once and a later call that replaces the image
// shows through the same reference. With toColour a bilevel or grey page is first made RGB32, so
// that any colour can be drawn on it.
QImage& CxImage::EditPixels(bool toColour)
{
    if (toColour && (m_image.format() == QImage::Format_Mono || m_image.format() == QImage::Format_Grayscale8))
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    return m_image;
}
