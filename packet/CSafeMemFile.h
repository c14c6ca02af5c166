#pragma once
// The memory file every packet body is written into and read from: requests are built in a
// growable file (grow step 512), received bodies read through a file over the packet's body
// (grow step 0). The fixed-width values go straight to and from the buffer.
#include "CFileDataIO.h"
#include "CToviMemFile.h"

class CSafeMemFile : public CToviMemFile, public CFileDataIO {
public:
    explicit CSafeMemFile(unsigned int growBytes);
    CSafeMemFile(unsigned char* buffer, unsigned int size, unsigned int growBytes);

    unsigned int Read(void* dst, unsigned int n) override;
    void Write(const void* src, unsigned int n) override;
    unsigned int Seek(long offset, unsigned int from) override;
    unsigned int GetPosition() const override;
    unsigned int GetLength() const override;

    uint8_t ReadUInt8() override;
    uint16_t ReadUInt16() override;
    uint32_t ReadUInt32() override;
    uint64_t ReadUInt64() override;
    void ReadHash16(unsigned char* out) override;

    void WriteUInt8(unsigned char value) override;
    void WriteUInt16(unsigned short value) override;
    void WriteUInt32(unsigned int value) override;
    void WriteUInt64(unsigned long long value) override;
    void WriteHash16(const unsigned char* hash) override;

private:
    // Copies up to width bytes at the position into out (the rest stays as the caller set it)
    // and moves the position past them, stopping at the length.
    void TakeBytes(unsigned char* out, unsigned int width);
    template <typename T> T ReadDirect();
    template <typename T> void WriteDirect(T value);
};
