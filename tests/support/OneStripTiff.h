#pragma once

#include <QByteArray>

#include <cstdint>

namespace FaxPages {

// The bytes of a one-page, uncompressed 1728 x 100 fax TIFF (little-endian), written byte by byte:
// the header, the directory at offset 8 (width, length, 1 bit, no compression, white is zero, one
// strip at nStripAt of 21,600 bytes, 100 rows per strip), and, with bStrip, the strip's white
// bytes at offset 110 right after the directory. Without them, and with nStripAt at 110 or past
// it, the file ends before its only strip.
QByteArray OneStripTiff(uint32_t nStripAt, bool bStrip);

} // namespace FaxPages
