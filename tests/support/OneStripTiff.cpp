#include "OneStripTiff.h"

namespace FaxPages {

QByteArray OneStripTiff(uint32_t nStripAt, bool bStrip)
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
    entry(259, 3, 1);      // Compression: none
    entry(262, 3, 0);      // PhotometricInterpretation: white is zero
    entry(273, 4, nStripAt); // StripOffsets
    entry(278, 3, 100);    // RowsPerStrip
    entry(279, 4, 21600);  // StripByteCounts: 100 rows of 216 bytes
    put32(0);              // no next directory
    if (bStrip)
        bytes.append(QByteArray(21600, '\0'));
    return bytes;
}

} // namespace FaxPages
