/*
 * Keeps a position, a length and a capacity over one buffer, with position and length free to
 * differ. Write runs PrepareWrite, which calls GrowFile if the capacity is too small, then copies,
 * then lets FinishWrite move the position and length. Read stops at the length, while Seek may go
 * beyond it without touching the buffer. Growth failures throw before any field changes, so the
 * file keeps its old contents.
 */
#include "CToviMemFile.h"

#include "CMemFileException.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();
}

CToviMemFile::CToviMemFile(unsigned int growBytes)
    : m_nGrowBytes(growBytes)
    , m_nPosition(0)
    , m_nBufferSize(0)
    , m_nFileSize(0)
    , m_lpBuffer(nullptr)
    , m_bAutoDelete(true)
{
}

CToviMemFile::CToviMemFile(unsigned char* buffer, unsigned int size, unsigned int growBytes)
    : m_nGrowBytes(growBytes)
    , m_nPosition(0)
    , m_nBufferSize(size)
    // Without a grow step the buffer holds data to read; with one it is room to write into.
    , m_nFileSize(growBytes == 0 ? size : 0)
    , m_lpBuffer(buffer)
    , m_bAutoDelete(false)
{
}

CToviMemFile::~CToviMemFile()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_nGrowBytes = 0;
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_lpBuffer = nullptr;
}

unsigned char* CToviMemFile::Alloc(unsigned long n)
{
    return static_cast<unsigned char*>(std::malloc(n));
}

unsigned char* CToviMemFile::Realloc(unsigned char* p, unsigned long n)
{
    return static_cast<unsigned char*>(std::realloc(p, n));
}

void CToviMemFile::Memcpy(unsigned char* dst, const unsigned char* src, unsigned int n)
{
    // An empty file has a null buffer, which std::memcpy must not be given even for zero bytes.
    if (n)
        std::memcpy(dst, src, n);
}

void CToviMemFile::Free(unsigned char* p)
{
    std::free(p);
}

void CToviMemFile::GrowFile(unsigned long newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    // A caller's buffer is not ours to reallocate, and the size must stay a 32-bit count.
    if (m_nGrowBytes == 0 || !m_bAutoDelete || newLength > kMaxSize)
        throw CMemFileException(kAllocMemoryError);
    const uint64_t missing = newLength - m_nBufferSize;
    // Rounds up to whole grow steps: with step 512 and an empty buffer, 513 bytes need (513 + 511)
    // / 512 = 2 steps, so 1024 bytes.
    const uint64_t steps = (missing + m_nGrowBytes - 1) / m_nGrowBytes;
    const uint64_t newSize = m_nBufferSize + steps * m_nGrowBytes;
    if (newSize > kMaxSize)
        throw CMemFileException(kAllocMemoryError);
    // Kept in a local until checked, because a failed realloc leaves the old block allocated and
    // m_lpBuffer must still own it.
    unsigned char* grown = m_lpBuffer ? Realloc(m_lpBuffer, newSize) : Alloc(newSize);
    if (!grown)
        throw CMemFileException(kAllocMemoryError);
    m_lpBuffer = grown;
    m_nBufferSize = static_cast<uint32_t>(newSize);
}

unsigned int CToviMemFile::GetPosition() const
{
    return m_nPosition;
}

unsigned int CToviMemFile::Seek(long offset, unsigned int from)
{
    // Signed and 64 bits wide, so that -base is a true negative: from position 10, an offset of
    // -10 reaches 0 and -11 throws.
    int64_t base;
    switch (from) {
    case 0: base = 0; break;
    case 1: base = m_nPosition; break;
    case 2: base = m_nFileSize; break;
    default: return std::numeric_limits<uint32_t>::max();
    }
    // Compared before adding, so that no offset can overflow the sum.
    if (offset < -base || (offset > 0 && static_cast<uint64_t>(offset) > kMaxSize - base))
        throw CMemFileException(kSeekError);
    m_nPosition = static_cast<uint32_t>(base + offset);
    return m_nPosition;
}

void CToviMemFile::SetLength(unsigned long n)
{
    if (n > m_nBufferSize)
        GrowFile(n);
    // Fits in 32 bits, as GrowFile has thrown for anything larger. A shorter length keeps the
    // capacity for later writes.
    const uint32_t newLength = static_cast<uint32_t>(n);
    // Bytes a longer file gains read as zero rather than whatever the heap held.
    if (newLength > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
    m_nFileSize = newLength;
    if (m_nPosition > newLength)
        m_nPosition = newLength;
}

unsigned int CToviMemFile::Read(void* dst, unsigned int n)
{
    if (n == 0 || m_nPosition >= m_nFileSize)
        return 0;
    const uint32_t count = n < m_nFileSize - m_nPosition ? n : m_nFileSize - m_nPosition;
    Memcpy(static_cast<unsigned char*>(dst), m_lpBuffer + m_nPosition, count);
    m_nPosition += count;
    return count;
}

unsigned char* CToviMemFile::PrepareWrite(unsigned int n)
{
    // Summed in 64 bits: 4 bytes at position 0xFFFFFFFE end at 0x100000002, which GrowFile
    // refuses, where a 32-bit sum would wrap to 2 and pass.
    const uint64_t end = uint64_t(m_nPosition) + n;
    if (end > m_nBufferSize)
        GrowFile(end);
    // With length 4 and position 10, bytes 4 to 9 are cleared here, before FinishWrite makes them
    // part of the file.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    return m_lpBuffer + m_nPosition;
}

void CToviMemFile::FinishWrite(unsigned int n)
{
    m_nPosition += n;
    // Overwriting inside the file leaves the length alone; only a write that ends past it extends
    // it.
    if (m_nFileSize < m_nPosition)
        m_nFileSize = m_nPosition;
}

void CToviMemFile::Write(const void* src, unsigned int n)
{
    if (n == 0)
        return;
    // The source must not lie in this file's own buffer, since growing may move that buffer before
    // the copy.
    Memcpy(PrepareWrite(n), static_cast<const unsigned char*>(src), n);
    FinishWrite(n);
}

void CToviMemFile::Abort()
{
    Close();
}

void CToviMemFile::Flush()
{
}

void CToviMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    // With no grow step and no capacity left, a later write of one or more bytes throws;
    // MoveDataTo keeps the step, so its file can be filled again.
    m_nGrowBytes = 0;
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
}

unsigned int CToviMemFile::GetLength() const
{
    return m_nFileSize;
}

void CToviMemFile::MoveDataTo(unsigned char* dst)
{
    Memcpy(dst, m_lpBuffer, m_nFileSize);
    if (m_bAutoDelete) {
        unsigned char* old = m_lpBuffer;
        m_lpBuffer = nullptr;
        m_nBufferSize = 0;
        if (old)
            Free(old);
    }
    m_nPosition = 0;
    m_nFileSize = 0;
}
