/*
 * Stores and fetches fixed-width little-endian values at the position of the base memory file.
 * Reads go through TakeBytes, so a body that ends early yields zero bytes instead of an error.
 * Writes place their bytes between PrepareWrite and FinishWrite, which may grow the buffer or
 * throw. Both directions share one position, so a caller seeks back before reading what it wrote.
 */
#include "CSafeMemFile.h"

#include <cstring>

CSafeMemFile::CSafeMemFile(unsigned int growBytes)
    : CToviMemFile(growBytes)
{
}

CSafeMemFile::CSafeMemFile(unsigned char* buffer, unsigned int size, unsigned int growBytes)
    : CToviMemFile(buffer, size, growBytes)
{
}

unsigned int CSafeMemFile::Read(void* dst, unsigned int n)
{
    return CToviMemFile::Read(dst, n);
}

void CSafeMemFile::Write(const void* src, unsigned int n)
{
    CToviMemFile::Write(src, n);
}

unsigned int CSafeMemFile::Seek(long offset, unsigned int from)
{
    return CToviMemFile::Seek(offset, from);
}

unsigned int CSafeMemFile::GetPosition() const
{
    return CToviMemFile::GetPosition();
}

unsigned int CSafeMemFile::GetLength() const
{
    return CToviMemFile::GetLength();
}

void CSafeMemFile::TakeBytes(unsigned char* out, unsigned int width)
{
    // A short or damaged body: the bytes that are there are used, the position stops at the end.
    if (m_nPosition >= m_nFileSize)
        return;
    // The check above keeps this subtraction from wrapping when a seek has gone past the length.
    const uint32_t left = m_nFileSize - m_nPosition;
    const uint32_t count = width < left ? width : left;
    std::memcpy(out, m_lpBuffer + m_nPosition, count);
    m_nPosition += count;
}

template <typename T> T CSafeMemFile::ReadDirect()
{
    // Zeroed first because TakeBytes may fill only part of it: with just 0x34 left, a 16-bit read
    // gives 0x0034.
    unsigned char bytes[sizeof(T)] = {};
    TakeBytes(bytes, sizeof(T));
    T value = 0;
    // Goes from the last byte down, so 34 12 becomes 0x12 and then 0x1234 on a host of either byte
    // order.
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}

template <typename T> void CSafeMemFile::WriteDirect(T value)
{
    unsigned char* at = PrepareWrite(sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    FinishWrite(sizeof(T));
}

uint8_t CSafeMemFile::ReadUInt8()
{
    return ReadDirect<uint8_t>();
}

uint16_t CSafeMemFile::ReadUInt16()
{
    return ReadDirect<uint16_t>();
}

uint32_t CSafeMemFile::ReadUInt32()
{
    return ReadDirect<uint32_t>();
}

uint64_t CSafeMemFile::ReadUInt64()
{
    return ReadDirect<uint64_t>();
}

void CSafeMemFile::ReadHash16(unsigned char* out)
{
    // TakeBytes leaves the bytes it cannot supply untouched; with 10 left, the last 6 stay zero.
    std::memset(out, 0, 16);
    TakeBytes(out, 16);
}

void CSafeMemFile::WriteUInt8(unsigned char value)
{
    WriteDirect<uint8_t>(value);
}

void CSafeMemFile::WriteUInt16(unsigned short value)
{
    WriteDirect<uint16_t>(value);
}

void CSafeMemFile::WriteUInt32(unsigned int value)
{
    WriteDirect<uint32_t>(value);
}

void CSafeMemFile::WriteUInt64(unsigned long long value)
{
    WriteDirect<uint64_t>(value);
}

void CSafeMemFile::WriteHash16(const unsigned char* hash)
{
    std::memcpy(PrepareWrite(16), hash, 16);
    FinishWrite(16);
}
