#include "TiffHandle.h"

#include "LazyTiff.h"

#include <QFile>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Fax pages and scanned documents decode in far less; a damaged header asking for more is refused.
constexpr tmsize_t kMaxSingleAlloc = 256 * 1024 * 1024;

tmsize_t MemRead(thandle_t h, void* pBuf, tmsize_t nSize)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    const uint8_t* pData = s->pRead ? s->pRead : reinterpret_cast<const uint8_t*>(s->pWrite->constData());
    if (nSize < 0 || s->nPos >= s->nSize)
        return 0;
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(nSize), s->nSize - s->nPos);
    std::memcpy(pBuf, pData + s->nPos, n);
    s->nPos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t MemWrite(thandle_t h, void* pBuf, tmsize_t nSize)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    if (!s->pWrite || nSize < 0)
        return -1;
    uint64_t nEnd = s->nPos + static_cast<uint64_t>(nSize);
    if (nEnd > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return -1;
    if (nEnd > static_cast<uint64_t>(s->pWrite->size()))
        s->pWrite->resize(static_cast<int>(nEnd));
    std::memcpy(s->pWrite->data() + s->nPos, pBuf, static_cast<size_t>(nSize));
    s->nPos = nEnd;
    s->nSize = std::max(s->nSize, nEnd);
    return nSize;
}

toff_t MemSeek(thandle_t h, toff_t nOffset, int nWhence)
{
    auto* s = static_cast<TiffHandle::MemoryStream*>(h);
    uint64_t nBase = nWhence == SEEK_CUR ? s->nPos : nWhence == SEEK_END ? s->nSize : 0;
    uint64_t nPos = nBase + nOffset;
    // Reading may seek anywhere (reads past the end return nothing); writing fills gaps with zeros.
    if (s->pWrite && nPos > s->nSize) {
        if (nPos > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return static_cast<toff_t>(-1);
        s->pWrite->resize(static_cast<int>(nPos));
        s->nSize = nPos;
    }
    s->nPos = nPos;
    return s->nPos;
}

int MemClose(thandle_t)
{
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<TiffHandle::MemoryStream*>(h)->nSize;
}

// A tag of one value, copied when the page has it.
template <typename T>
bool CopyTag(TIFF* pIn, TIFF* pOut, ttag_t tag)
{
    T value{};
    return !TIFFGetField(pIn, tag, &value) || TIFFSetField(pOut, tag, value);
}

// How much of the current page's directory lies in the file.
enum class DirectoryFit {
    Whole,   // its entries, every value they name outside themselves, and the link to the next one
    LinkCut, // all but the link to the next directory: the page is whole, what follows it is not
    Cut,     // an entry, or a value one names, runs past the end: the page would read otherwise
};

// The unsigned number of nBytes bytes at p, in the file's byte order.
uint64_t FileNumber(const uint8_t* p, size_t nBytes, bool bBigEndian)
{
    uint64_t n = 0;
    for (size_t i = 0; i < nBytes; ++i)
        n |= uint64_t(p[bBigEndian ? i : nBytes - 1 - i]) << (8 * (nBytes - 1 - i));
    return n;
}

// The nBytes bytes at nAt, read through the handle's own procedures; false when they do not all
// lie within the file's nFileSize bytes.
bool ReadAt(TIFF* pTiff, uint64_t nFileSize, uint64_t nAt, uint8_t* pTo, uint64_t nBytes)
{
    if (nAt > nFileSize || nBytes > nFileSize - nAt)
        return false;
    const thandle_t handle = TIFFClientdata(pTiff);
    return TIFFGetSeekProc(pTiff)(handle, nAt, SEEK_SET) == nAt &&
           TIFFGetReadProc(pTiff)(handle, pTo, static_cast<tmsize_t>(nBytes)) == static_cast<tmsize_t>(nBytes);
}

// The bytes of one value of a directory entry's type as libtiff counts them (TIFFDataWidth), 0 for
// a type it does not know. The type is the file's 16-bit number and stays a number here: most of
// its values name no TIFFDataType, and turning one of them into that enum is undefined.
int TypeWidth(uint64_t nType)
{
    switch (nType) {
    case TIFF_NOTYPE:
    case TIFF_BYTE:
    case TIFF_ASCII:
    case TIFF_SBYTE:
    case TIFF_UNDEFINED:
        return 1;
    case TIFF_SHORT:
    case TIFF_SSHORT:
        return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD:
        return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
    case TIFF_LONG8:
    case TIFF_SLONG8:
    case TIFF_IFD8:
        return 8;
    default:
        return 0;
    }
}

// libtiff reads a directory whose values lie past the end of the file without a word: it drops
// the tag (the resolution of a fine page then reads as the default, standard one) or takes the
// link to the next directory for the end of the chain. The directory's own bytes tell.
DirectoryFit FitOfDirectory(TIFF* pTiff, uint64_t nFileSize)
{
    const bool bBig = TIFFIsBigTIFF(pTiff) != 0;
    const bool bBigEndian = TIFFIsBigEndian(pTiff) != 0;
    // Entry count, entry, and value held in the entry (also the link's size).
    const uint64_t nCountBytes = bBig ? 8 : 2, nEntryBytes = bBig ? 20 : 12, nInline = bBig ? 8 : 4;
    const uint64_t nAt = TIFFCurrentDirOffset(pTiff);
    uint8_t count[8];
    if (!ReadAt(pTiff, nFileSize, nAt, count, nCountBytes))
        return DirectoryFit::Cut;
    const uint64_t nEntries = FileNumber(count, size_t(nCountBytes), bBigEndian);
    const uint64_t nEntriesAt = nAt + nCountBytes;
    if (nEntries > (nFileSize - nEntriesAt) / nEntryBytes)
        return DirectoryFit::Cut;
    std::vector<uint8_t> entries(size_t(nEntries * nEntryBytes));
    if (!ReadAt(pTiff, nFileSize, nEntriesAt, entries.data(), entries.size()))
        return DirectoryFit::Cut;
    for (uint64_t i = 0; i < nEntries; ++i) {
        const uint8_t* pEntry = entries.data() + i * nEntryBytes;
        // A type libtiff does not know it passes over, and so does this.
        const int nWidth = TypeWidth(FileNumber(pEntry + 2, 2, bBigEndian));
        if (nWidth <= 0)
            continue;
        const uint64_t nValues = FileNumber(pEntry + 4, size_t(nInline), bBigEndian);
        if (nValues > nFileSize / uint64_t(nWidth))
            return DirectoryFit::Cut;
        const uint64_t nBytes = nValues * uint64_t(nWidth);
        if (nBytes <= nInline)
            continue;
        const uint64_t nValueAt = FileNumber(pEntry + 4 + nInline, size_t(nInline), bBigEndian);
        if (nValueAt > nFileSize || nBytes > nFileSize - nValueAt)
            return DirectoryFit::Cut;
    }
    const uint64_t nLinkAt = nEntriesAt + nEntries * nEntryBytes;
    return nInline <= nFileSize - nLinkAt ? DirectoryFit::Whole : DirectoryFit::LinkCut;
}

// The stored bytes of strip (or tile) s of the current page, in nBytes, when all the page's
// directory declares of them lies within the file's nFileSize bytes; false when they run past its
// end. A buffer for a strip is sized from this, never from the declared count alone: a damaged or
// hostile file may declare any size for bytes it does not hold.
bool StrileInFile(TIFF* pTiff, uint32_t s, uint64_t nFileSize, uint64_t& nBytes)
{
    const uint64_t nOffset = TIFFGetStrileOffset(pTiff, s);
    nBytes = TIFFGetStrileByteCount(pTiff, s);
    return nOffset <= nFileSize && nBytes <= nFileSize - nOffset;
}

// The size of the file a handle reads.
uint64_t FileSizeOf(TIFF* pTiff)
{
    return TIFFGetSizeProc(pTiff)(TIFFClientdata(pTiff));
}

// Whether the current page's stored strips (or tiles) lie in the file.
bool StrilesInFile(TIFF* pTiff, uint64_t nFileSize)
{
    const uint32_t nStriles = TIFFIsTiled(pTiff) ? TIFFNumberOfTiles(pTiff) : TIFFNumberOfStrips(pTiff);
    uint64_t nBytes = 0;
    for (uint32_t s = 0; s < nStriles; ++s) {
        if (!StrileInFile(pTiff, s, nFileSize, nBytes))
            return false;
    }
    return true;
}

// Whether the current page lies in the file: its directory, the values it names and its strips.
bool PageFits(TIFF* pTiff, uint64_t nFileSize)
{
    return FitOfDirectory(pTiff, nFileSize) != DirectoryFit::Cut && StrilesInFile(pTiff, nFileSize);
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t)
{
}

} // namespace

TiffHandle::~TiffHandle()
{
    Close();
}

int TiffHandle::OnError(TIFF*, void* pUser, const char* pszModule, const char* pszFormat, va_list args)
{
    char szText[512];
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    auto* pSelf = static_cast<TiffHandle*>(pUser);
    pSelf->m_strError = QString::fromUtf8(pszModule ? pszModule : "TIFF") + QStringLiteral(": ") + QString::fromUtf8(szText);
    return 1;
}

int TiffHandle::OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

bool TiffHandle::LibraryUsable()
{
    return LazyTiffUsable();
}

bool TiffHandle::Open(const char* pszName, const char* pszMode, bool bMemory)
{
    // libtiff is bound at its first use: one that cannot be loaded fails this file, not the program.
    if (!LazyTiffUsable()) {
        m_strError = QStringLiteral("libtiff cannot be loaded");
        return false;
    }
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(pOptions, &TiffHandle::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(pOptions, &TiffHandle::OnWarning, this);
    m_pTiff = bMemory ? TIFFClientOpenExt(pszName, pszMode, &m_stream, MemRead, MemWrite, MemSeek, MemClose,
                                          MemSize, NoMap, NoUnmap, pOptions)
                      : TIFFOpenExt(pszName, pszMode, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (!m_pTiff && m_strError.isEmpty())
        m_strError = QStringLiteral("not a TIFF file");
    return m_pTiff != nullptr;
}

bool TiffHandle::OpenFile(const QString& path)
{
    Close();
    return Open(QFile::encodeName(path).constData(), "r", false);
}

bool TiffHandle::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    m_stream = MemoryStream{data, nullptr, size, 0};
    return Open("memory", "rm", true);
}

bool TiffHandle::CreateInMemory(QByteArray& out, bool bBigEndian)
{
    Close();
    out.clear();
    m_stream = MemoryStream{nullptr, &out, 0, 0};
    return Open("memory", bBigEndian ? "wmb" : "wml", true);
}

void TiffHandle::Close()
{
    if (m_pTiff)
        TIFFClose(m_pTiff);
    m_pTiff = nullptr;
}

int32_t TiffHandle::CountPages(int32_t& nCut)
{
    nCut = -1;
    if (!m_pTiff)
        return 0;
    // Counting stops, with an error, at a directory that the one before points to but that is not
    // there, or whose link to the next one is not.
    m_strError.clear();
    int32_t nCount = static_cast<int32_t>(TIFFNumberOfDirectories(m_pTiff));
    const bool bChainCut = !m_strError.isEmpty();
    const uint64_t nFileSize = FileSizeOf(m_pTiff);
    for (int32_t i = 0; i < nCount && nCut < 0; ++i) {
        // The directories in order, each found from the one before it.
        if (!(i == 0 ? TIFFSetDirectory(m_pTiff, 0) : TIFFReadDirectory(m_pTiff)) || !PageFits(m_pTiff, nFileSize))
            nCut = i;
    }
    if (nCut < 0 && bChainCut) {
        // The directory the chain stopped at: libtiff reads one whose link alone is cut, taking
        // the link for the end. That page is whole, and the file ends after it.
        const bool bRead = nCount == 0 ? TIFFSetDirectory(m_pTiff, 0) : TIFFReadDirectory(m_pTiff);
        if (bRead && FitOfDirectory(m_pTiff, nFileSize) == DirectoryFit::LinkCut && StrilesInFile(m_pTiff, nFileSize))
            ++nCount;
        nCut = nCount;
    }
    m_strError.clear();
    return nCount;
}

bool TiffHandle::PageInFile() const
{
    if (!m_pTiff)
        return false;
    return PageFits(m_pTiff, FileSizeOf(m_pTiff));
}

int32_t TiffHandle::ReadResolution(ttag_t tag, int32_t nDefault) const
{
    float fValue = 0;
    if (!m_pTiff || !TIFFGetField(m_pTiff, tag, &fValue))
        return nDefault;
    uint16_t nUnit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit);
    double dValue = fValue;
    if (nUnit == RESUNIT_CENTIMETER)
        dValue = dValue * 2.54 + 0.5;
    // A damaged tag may hold anything; only a value an int can carry is used.
    if (!std::isfinite(dValue) || dValue < 1 || dValue > 1000000)
        return nDefault;
    return static_cast<int32_t>(dValue);
}

bool TiffHandle::CanCopyPageTo(const TiffHandle& to) const
{
    uint16_t nCompression = COMPRESSION_NONE, nPlanar = PLANARCONFIG_CONTIG, nPhotometric = 0, nBits = 1;
    uint32_t nHeight = 0;
    if (!m_pTiff || !to.m_pTiff || TIFFIsTiled(m_pTiff) || !TIFFGetField(m_pTiff, TIFFTAG_PHOTOMETRIC, &nPhotometric) ||
        !TIFFGetField(m_pTiff, TIFFTAG_IMAGELENGTH, &nHeight))
        return false;
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_COMPRESSION, &nCompression);
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetFieldDefaulted(m_pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
    // Samples of 16 bits and more are swapped by the reader of a file of the other byte order;
    // so is the data a predictor or a codec made of them.
    if (nBits > 8 && TIFFIsBigEndian(m_pTiff) != TIFFIsBigEndian(to.m_pTiff))
        return false;
    switch (nCompression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        break;
    default:
        return false;
    }
    // Only colour spaces whose every tag the copy carries: YCbCr, CIELab and the like need
    // subsampling, white point or ink tags that would be lost.
    switch (nPhotometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
        break;
    default:
        return false;
    }
    // The copy is written in one plane, its strips those of the rows per strip: a page whose
    // samples lie in planes of their own has a set of strips for each, which read as one plane
    // would give other pixels.
    return nPlanar == PLANARCONFIG_CONTIG && nHeight > 0;
}

bool TiffHandle::CopyPageFrom(const TiffHandle& from, uint16_t nPage, uint16_t nPages)
{
    TIFF* pIn = from.m_pTiff;
    TIFF* pOut = m_pTiff;
    if (!pOut || !from.CanCopyPageTo(*this))
        return false;
    uint16_t nCompression = COMPRESSION_NONE, nPhotometric = 0, nFill = FILLORDER_MSB2LSB, nOrientation = ORIENTATION_TOPLEFT;
    uint16_t nBits = 1, nSamples = 1;
    uint32_t nWidth = 0, nHeight = 0, nRows = 0;
    TIFFGetField(pIn, TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pIn, TIFFTAG_IMAGELENGTH, &nHeight);
    TIFFGetField(pIn, TIFFTAG_PHOTOMETRIC, &nPhotometric);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_COMPRESSION, &nCompression);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_BITSPERSAMPLE, &nBits);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_FILLORDER, &nFill);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_ORIENTATION, &nOrientation);
    TIFFGetFieldDefaulted(pIn, TIFFTAG_ROWSPERSTRIP, &nRows);
    // The scheme first: its own tags exist only once it is set.
    bool bOk = TIFFSetField(pOut, TIFFTAG_COMPRESSION, nCompression) && TIFFSetField(pOut, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
               TIFFSetField(pOut, TIFFTAG_PAGENUMBER, nPage, nPages) && TIFFSetField(pOut, TIFFTAG_IMAGEWIDTH, nWidth) &&
               TIFFSetField(pOut, TIFFTAG_IMAGELENGTH, nHeight) && TIFFSetField(pOut, TIFFTAG_BITSPERSAMPLE, nBits) &&
               TIFFSetField(pOut, TIFFTAG_SAMPLESPERPIXEL, nSamples) && TIFFSetField(pOut, TIFFTAG_PHOTOMETRIC, nPhotometric) &&
               TIFFSetField(pOut, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) && TIFFSetField(pOut, TIFFTAG_FILLORDER, nFill) &&
               TIFFSetField(pOut, TIFFTAG_ORIENTATION, nOrientation) && TIFFSetField(pOut, TIFFTAG_ROWSPERSTRIP, nRows) &&
               CopyTag<float>(pIn, pOut, TIFFTAG_XRESOLUTION) && CopyTag<float>(pIn, pOut, TIFFTAG_YRESOLUTION) &&
               CopyTag<uint16_t>(pIn, pOut, TIFFTAG_RESOLUTIONUNIT) && CopyTag<uint16_t>(pIn, pOut, TIFFTAG_SAMPLEFORMAT);
    if (nCompression == COMPRESSION_CCITTFAX3)
        bOk = bOk && CopyTag<uint32_t>(pIn, pOut, TIFFTAG_GROUP3OPTIONS);
    if (nCompression == COMPRESSION_CCITTFAX4)
        bOk = bOk && CopyTag<uint32_t>(pIn, pOut, TIFFTAG_GROUP4OPTIONS);
    if (nCompression == COMPRESSION_LZW || nCompression == COMPRESSION_DEFLATE || nCompression == COMPRESSION_ADOBE_DEFLATE)
        bOk = bOk && CopyTag<uint16_t>(pIn, pOut, TIFFTAG_PREDICTOR);
    uint16_t* pRed = nullptr;
    uint16_t* pGreen = nullptr;
    uint16_t* pBlue = nullptr;
    if (nPhotometric == PHOTOMETRIC_PALETTE && TIFFGetField(pIn, TIFFTAG_COLORMAP, &pRed, &pGreen, &pBlue))
        bOk = bOk && TIFFSetField(pOut, TIFFTAG_COLORMAP, pRed, pGreen, pBlue);
    uint16_t nExtra = 0;
    uint16_t* pExtra = nullptr;
    if (TIFFGetField(pIn, TIFFTAG_EXTRASAMPLES, &nExtra, &pExtra))
        bOk = bOk && TIFFSetField(pOut, TIFFTAG_EXTRASAMPLES, nExtra, pExtra);
    std::vector<uint8_t> strip;
    const uint32_t nStrips = TIFFNumberOfStrips(pIn);
    const uint64_t nFileSize = FileSizeOf(pIn);
    for (uint32_t i = 0; bOk && i < nStrips; ++i) {
        uint64_t nSize = 0;
        if (!StrileInFile(pIn, i, nFileSize, nSize)) {
            m_strError = QStringLiteral("strip %1 of the page runs past the end of the file (%2 bytes at %3, the file has %4)")
                             .arg(i + 1)
                             .arg(nSize)
                             .arg(TIFFGetStrileOffset(pIn, i))
                             .arg(nFileSize);
            return false;
        }
        if (nSize == 0 || nSize > static_cast<uint64_t>(kMaxSingleAlloc))
            return false;
        strip.resize(static_cast<size_t>(nSize));
        const auto nBytes = static_cast<tmsize_t>(nSize);
        bOk = TIFFReadRawStrip(pIn, i, strip.data(), nBytes) == nBytes && TIFFWriteRawStrip(pOut, i, strip.data(), nBytes) == nBytes;
    }
    return bOk && TIFFWriteDirectory(pOut) != 0;
}
