#pragma once
// A file in memory: a byte buffer with a position and a length. A file made empty owns its buffer
// and grows it in whole grow steps when written past its end; a file made over a caller's buffer
// only reads (grow step 0) or writes into it, and never grows or frees it.
#include <cstdint>

class CToviMemFile {
public:
    explicit CToviMemFile(unsigned int growBytes);
    CToviMemFile(unsigned char* buffer, unsigned int size, unsigned int growBytes);
    CToviMemFile(const CToviMemFile&) = delete;
    CToviMemFile& operator=(const CToviMemFile&) = delete;

    // The heap the buffer comes from; a derived class may replace it. Such a class releases its
    // buffer in its own destructor (Close), as the base destructor can only reach the base Free.
    virtual unsigned char* Alloc(unsigned long n);
    virtual unsigned char* Realloc(unsigned char* p, unsigned long n);
    virtual void Memcpy(unsigned char* dst, const unsigned char* src, unsigned int n);
    virtual void Free(unsigned char* p);
    // Makes the buffer hold at least newLength bytes; throws "Alloc memory error" when it cannot.
    virtual void GrowFile(unsigned long newLength);

    virtual ~CToviMemFile();

    virtual unsigned int GetPosition() const;
    // from: 0 the start, 1 the position, 2 the length. A result before the start or past the 32-bit
    // range throws "Seek error" and keeps the position; an unknown origin returns 0xFFFFFFFF.
    virtual unsigned int Seek(long offset, unsigned int from);
    virtual void SetLength(unsigned long n);
    virtual unsigned int Read(void* dst, unsigned int n);
    virtual void Write(const void* src, unsigned int n);
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    virtual unsigned int GetLength() const;

    // Moves the data into dst (which holds GetLength() bytes) and leaves the file empty: an owned
    // buffer is released, a caller's buffer stays the caller's and is only forgotten as data.
    void MoveDataTo(unsigned char* dst);

protected:
    // Makes room for a write of n bytes at the position (growing when needed), zero-fills the gap a
    // seek past the end left behind, and returns where the bytes go.
    unsigned char* PrepareWrite(unsigned int n);
    // Called after n bytes were stored at the position.
    void FinishWrite(unsigned int n);

    uint32_t m_nGrowBytes;
    uint32_t m_nPosition;
    uint32_t m_nBufferSize;
    uint32_t m_nFileSize;
    uint8_t* m_lpBuffer;
    bool m_bAutoDelete;
};
