/*
 * Builds integers, hashes and counted strings on the Read, Write and position operations a derived
 * class supplies. Integers pass through two byte-order templates, so the format does not depend on
 * the host. Strings write their count first, then the bytes; the QString forms convert to or from
 * the wire code page and reuse the byte forms.
 */
#include "CFileDataIO.h"

#include "CMemFileException.h"
#include "CodePage.h"

#include <cstring>
#include <limits>

template <typename T> T CFileDataIO::ReadLittleEndian()
{
    // Zeroed first because Read may deliver fewer bytes than asked; the missing high bytes then
    // count as zero.
    unsigned char bytes[sizeof(T)] = {};
    Read(bytes, sizeof(T));
    T value = 0;
    // Starts at the most significant byte, which is stored last: 34 12 gives 0x12, then 0x1234.
    for (size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}

template <typename T> void CFileDataIO::WriteLittleEndian(T value)
{
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    Write(bytes, sizeof(T));
}

uint8_t CFileDataIO::ReadUInt8()
{
    return ReadLittleEndian<uint8_t>();
}

uint16_t CFileDataIO::ReadUInt16()
{
    return ReadLittleEndian<uint16_t>();
}

uint32_t CFileDataIO::ReadUInt32()
{
    return ReadLittleEndian<uint32_t>();
}

uint64_t CFileDataIO::ReadUInt64()
{
    return ReadLittleEndian<uint64_t>();
}

void CFileDataIO::ReadHash16(unsigned char* out)
{
    std::memset(out, 0, 16);
    Read(out, 16);
}

std::string CFileDataIO::ReadString(unsigned int n)
{
    // The count comes from the peer: never reserve more than the data that is actually there.
    const unsigned int position = GetPosition();
    const unsigned int length = GetLength();
    // The comparison keeps the unsigned subtraction from wrapping when the position is at or
    // behind the end. With 10 bytes left, a claimed count of 5000 reserves 10.
    const unsigned int available = position < length ? length - position : 0;
    std::string bytes(n < available ? n : available, '\0');
    // Cut to the number of bytes Read really returned.
    bytes.resize(Read(bytes.data(), static_cast<unsigned int>(bytes.size())));
    // Only the returned text ends at the zero; the position has already passed all bytes read, so
    // the next field is still found.
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

std::string CFileDataIO::ReadString()
{
    return ReadString(ReadUInt16());
}

void CFileDataIO::WriteUInt8(unsigned char value)
{
    WriteLittleEndian<uint8_t>(value);
}

void CFileDataIO::WriteUInt16(unsigned short value)
{
    WriteLittleEndian<uint16_t>(value);
}

void CFileDataIO::WriteUInt32(unsigned int value)
{
    WriteLittleEndian<uint32_t>(value);
}

void CFileDataIO::WriteUInt64(unsigned long long value)
{
    WriteLittleEndian<uint64_t>(value);
}

void CFileDataIO::WriteHash16(const unsigned char* hash)
{
    Write(hash, 16);
}

void CFileDataIO::WriteString(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    // Tested before the count goes out, so a refused text leaves the output untouched. 65535 bytes
    // still pass; 65536 would be written as count 0.
    if (n > std::numeric_limits<uint16_t>::max())
        throw CMemFileException(kStringTooLongError);
    WriteUInt16(static_cast<unsigned short>(n));
    Write(text, static_cast<unsigned int>(n));
}

void CFileDataIO::WriteLongString(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    if (n > std::numeric_limits<uint32_t>::max())
        throw CMemFileException(kStringTooLongError);
    WriteUInt32(static_cast<unsigned int>(n));
    Write(text, static_cast<unsigned int>(n));
}

bool CFileDataIO::WriteString(const QString& text)
{
    std::string bytes;
    const bool exact = CodePage::toMultiByteReplacing(text, CodePage::wireCodePage(), bytes);
    WriteString(bytes.c_str());
    return exact;
}

bool CFileDataIO::WriteLongString(const QString& text)
{
    std::string bytes;
    const bool exact = CodePage::toMultiByteReplacing(text, CodePage::wireCodePage(), bytes);
    WriteLongString(bytes.c_str());
    return exact;
}

bool CFileDataIO::ReadString(QString& out)
{
    return ReadString(ReadUInt16(), out);
}

bool CFileDataIO::ReadString(unsigned int n, QString& out)
{
    // The count is in bytes of the wire code page, not characters, so the bytes are taken first
    // and converted as a whole.
    const std::string bytes = ReadString(n);
    return CodePage::toWideReplacing(bytes.data(), bytes.size(), CodePage::wireCodePage(), out);
}
