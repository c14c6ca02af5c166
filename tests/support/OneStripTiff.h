#pragma once

#include <QByteArray>

#include <cstdint>

namespace FaxPages {

// The bytes of a one-page 1728 x 100 fax TIFF (little-endian), written byte by byte: the header,
// the directory at offset 8 (width, length, 1 bit, nCompression, white is zero, one strip at
// nStripAt declared nStripBytes long, 100 rows per strip), then strip: whatever the file holds
// from offset 110, right after the directory.
QByteArray OneStripTiffOf(uint16_t nCompression, uint32_t nStripAt, uint32_t nStripBytes, const QByteArray& strip);

// An uncompressed one (21,600 bytes of strip) with, when bStrip, the strip's white bytes at offset
// 110. Without them, and with nStripAt at 110 or past it, the file ends before its only strip.
QByteArray OneStripTiff(uint32_t nStripAt, bool bStrip);

} // namespace FaxPages
