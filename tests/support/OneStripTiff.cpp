#include "OneStripTiff.h"

namespace FaxPages {

QByteArray OneStripTiffOf(uint16_t nCompression, uint32_t nStripAt, uint32_t nStripBytes, const QByteArray& strip)
{
    QByteArray bytes;
    const auto put16 = [&bytes](uint16_t n) {
        bytes.append(char(n & 0xFF));
        bytes.append(char(n >> 8));
    };
    const auto put32 = [&put16](uint32_t n) {
        put16(uint16_t(n & 0xFFFF));
        put16(uint16_t(n >> 16));
    };
    // Tag, type (3 SHORT, 4 LONG), count 1, value held in the entry.
    const auto entry = [&](uint16_t nTag, uint16_t nType, uint32_t nValue) {
        put16(nTag);
        put16(nType);
        put32(1);
        if (nType == 3) {
            put16(uint16_t(nValue));
            put16(0);
        } else {
            put32(nValue);
        }
    };
    bytes.append("II*\0", 4);
    put32(8);
    put16(8);
    entry(256, 3, 1728);   // ImageWidth
    entry(257, 3, 100);    // ImageLength
    entry(258, 3, 1);      // BitsPerSample
    entry(259, 3, nCompression); // Compression
    entry(262, 3, 0);      // PhotometricInterpretation: white is zero
    entry(273, 4, nStripAt); // StripOffsets
    entry(278, 3, 100);    // RowsPerStrip
    entry(279, 4, nStripBytes); // StripByteCounts
    put32(0);              // no next directory
    return bytes + strip;
}

QByteArray OneStripTiff(uint32_t nStripAt, bool bStrip)
{
    // 100 rows of 216 bytes.
    constexpr uint32_t nBytes = 21600;
    return OneStripTiffOf(1, nStripAt, nBytes, bStrip ? QByteArray(nBytes, '\0') : QByteArray());
}

} // namespace FaxPages
