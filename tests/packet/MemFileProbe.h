#pragma once
// Test views into a memory file: its buffer fields, the data as bytes, and a typed reader/writer
// made only of the generic CFileDataIO operations, so that both the generic and the direct
// versions of every typed value are checked against the same tables.
#include "CFileDataIO.h"
#include "CToviMemFile.h"

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

template <class Base> class Probe : public Base {
public:
    using Base::Base;
    uint32_t bufferSize() const { return this->m_nBufferSize; }
    uint32_t growBytes() const { return this->m_nGrowBytes; }
    const uint8_t* buffer() const { return this->m_lpBuffer; }
    Bytes data() const
    {
        return this->m_lpBuffer ? Bytes(this->m_lpBuffer, this->m_lpBuffer + this->m_nFileSize) : Bytes();
    }
};

// CFileDataIO over a CToviMemFile with none of the direct buffer shortcuts.
class GenericDataFile : public CToviMemFile, public CFileDataIO {
public:
    using CToviMemFile::CToviMemFile;
    unsigned int Read(void* dst, unsigned int n) override { return CToviMemFile::Read(dst, n); }
    void Write(const void* src, unsigned int n) override { CToviMemFile::Write(src, n); }
    unsigned int Seek(long offset, unsigned int from) override { return CToviMemFile::Seek(offset, from); }
    unsigned int GetPosition() const override { return CToviMemFile::GetPosition(); }
    unsigned int GetLength() const override { return CToviMemFile::GetLength(); }
};
