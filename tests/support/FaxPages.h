#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Fax page fixtures written and read with libtiff directly, not through the page image library, so
// that a fault in the library's reader and writer cannot cancel out.
namespace FaxPages {

// A bilevel page (index 0 white, 1 black) with lines, blocks and a bar whose place tells the seed.
QImage MakePage(int nWidth, int nHeight, int nSeed);

struct TiffOptions
{
    uint16_t nCompression = 4; // COMPRESSION_CCITTFAX4; 3 for G3
    float fXRes = 204;
    float fYRes = 196;
    uint16_t nResUnit = 2; // inch; 3 centimetre
    bool bResolution = true; // false: no resolution tags at all
    uint32_t nRowsPerStrip = 0; // 0: each page is one strip
    // Each page's directory written before its data, as some writers do: a file cut inside a page's
    // data then still names that page.
    bool bDirectoryFirst = false;
};

// Writes bilevel pages as one multi-page TIFF; false when libtiff refuses.
bool WriteTiff(const QString& path, const std::vector<QImage>& pages, const TiffOptions& options = {});

struct PageInfo
{
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint16_t nBits = 0;
    uint16_t nSamples = 0;
    uint16_t nCompression = 0;
    float fXRes = 0;
    float fYRes = 0;
    // The page-number tag: the page's number from 0 and the file's page total (0xFFFF without the tag).
    uint16_t nPageNumber = 0xFFFF;
    uint16_t nPageTotal = 0xFFFF;
    QImage pixels; // RGB32
    QByteArray coded; // the page's strips as stored, compressed
};

// Every page of the TIFF; empty when it cannot be read.
std::vector<PageInfo> ReadTiff(const QString& path);

// The bilevel page as 0xffRRGGBB words, for comparing with what was read.
QImage ToRgb(const QImage& page);

} // namespace FaxPages
