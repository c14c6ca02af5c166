/*
 * Moves the header between its stored bytes and the struct one field at a time, so struct padding
 * plays no part. ReadFrom and WriteTo use the same offsets and must change together; both need 40
 * bytes at p and check no values.
 */
#include "DibInfoHeader.h"

#include "LittleEndian.h"

using namespace LittleEndian;

DibInfoHeader DibInfoHeader::ReadFrom(const uint8_t* p)
{
    DibInfoHeader h;
    h.nSize = Get32(p);
    h.nWidth = static_cast<int32_t>(Get32(p + 4));
    // The cast keeps the sign of a top-down bitmap: 0xFFFFFFF6 becomes -10.
    h.nHeight = static_cast<int32_t>(Get32(p + 8));
    h.nPlanes = Get16(p + 12);
    h.nBitCount = Get16(p + 14);
    h.nCompression = Get32(p + 16);
    h.nSizeImage = Get32(p + 20);
    h.nXPelsPerMeter = static_cast<int32_t>(Get32(p + 24));
    h.nYPelsPerMeter = static_cast<int32_t>(Get32(p + 28));
    h.nClrUsed = Get32(p + 32);
    h.nClrImportant = Get32(p + 36);
    return h;
}

void DibInfoHeader::WriteTo(uint8_t* p) const
{
    Put32(p, nSize);
    Put32(p + 4, static_cast<uint32_t>(nWidth));
    Put32(p + 8, static_cast<uint32_t>(nHeight));
    Put16(p + 12, nPlanes);
    Put16(p + 14, nBitCount);
    Put32(p + 16, nCompression);
    Put32(p + 20, nSizeImage);
    Put32(p + 24, static_cast<uint32_t>(nXPelsPerMeter));
    Put32(p + 28, static_cast<uint32_t>(nYPelsPerMeter));
    Put32(p + 32, nClrUsed);
    Put32(p + 36, nClrImportant);
}
