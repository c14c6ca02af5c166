#pragma once
// Typed values in little-endian byte order over five byte operations: unsigned integers of 8 to 64
// bits, 16-byte hashes and multibyte strings with a 16-bit (WriteString) or 32-bit
// (WriteLongString) byte count and no terminator. Reading past the end never touches bytes
// beyond the data: missing bytes count as zero.
//
// Strings travel in the wire code page. The QString forms convert with it as the other clients
// do: a character the code page cannot hold is sent as '?', a bad received byte reads as U+FFFD,
// and the rest of the text is kept.
#include <QString>
#include <cstdint>
#include <string>

class CFileDataIO {
public:
    virtual unsigned int Read(void* dst, unsigned int n) = 0;
    virtual void Write(const void* src, unsigned int n) = 0;
    virtual unsigned int Seek(long offset, unsigned int from) = 0;
    virtual unsigned int GetPosition() const = 0;
    virtual unsigned int GetLength() const = 0;

    virtual uint8_t ReadUInt8();
    virtual uint16_t ReadUInt16();
    virtual uint32_t ReadUInt32();
    virtual uint64_t ReadUInt64();
    virtual void ReadHash16(unsigned char* out);
    // n bytes without a prefix; the text ends at the first zero byte among them.
    virtual std::string ReadString(unsigned int n);
    // A uint16 byte count, then the bytes.
    virtual std::string ReadString();

    virtual void WriteUInt8(unsigned char value);
    virtual void WriteUInt16(unsigned short value);
    virtual void WriteUInt32(unsigned int value);
    virtual void WriteUInt64(unsigned long long value);
    virtual void WriteHash16(const unsigned char* hash);
    // A text of more than 65,535 bytes would wrap the count and corrupt the rest of the body: it is
    // refused with "String too long" and nothing is written. A null text writes an empty one.
    virtual void WriteString(const char* text);
    virtual void WriteLongString(const char* text);

    // The same forms for UTF-16 text in the wire code page. Each returns true when the text
    // converted exactly, false when a character or byte was replaced (the text is written or read
    // all the same). A text that must be exact is checked before it is written.
    bool WriteString(const QString& text);
    bool WriteLongString(const QString& text);
    // A uint16 byte count and the bytes.
    bool ReadString(QString& out);
    // n bytes without a prefix (after a uint32 count read with ReadUInt32), converted.
    bool ReadString(unsigned int n, QString& out);

protected:
    CFileDataIO() = default;
    CFileDataIO(const CFileDataIO&) = default;
    CFileDataIO& operator=(const CFileDataIO&) = default;
    virtual ~CFileDataIO() = default;

private:
    template <typename T> T ReadLittleEndian();
    template <typename T> void WriteLittleEndian(T value);
};
