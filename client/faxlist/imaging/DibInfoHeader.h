#pragma once

#include <cstdint>

// The 40-byte information header of a device-independent bitmap, as stored in BMP files
// (little-endian, in this field order).
struct DibInfoHeader
{
    static constexpr uint32_t kSize = 40;

    uint32_t nSize = kSize;
    int32_t nWidth = 0;
    int32_t nHeight = 0; // positive: rows stored bottom-up
    uint16_t nPlanes = 1;
    uint16_t nBitCount = 0;
    uint32_t nCompression = 0;
    uint32_t nSizeImage = 0;
    int32_t nXPelsPerMeter = 0;
    int32_t nYPelsPerMeter = 0;
    uint32_t nClrUsed = 0;
    uint32_t nClrImportant = 0;

    static DibInfoHeader ReadFrom(const uint8_t* p);
    void WriteTo(uint8_t* p) const;
};
