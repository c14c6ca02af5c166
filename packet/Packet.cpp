/*
 * Converts between packet fields and the framed bytes, keeping the body either inside a complete
 * buffer or in a separate allocation set by the receiver. With a complete buffer, GetFrame writes
 * the header into the slot before the body and returns that buffer without copying the body.
 * Otherwise it assembles a copy in tempBuffer. DetachFrame builds on GetFrame and gives up
 * whichever buffer came back, so the destructor does not free it too.
 */
#include "Packet.h"

#include "CMemFileException.h"
#include "CToviMemFile.h"

#include <cstring>
#include <limits>

namespace {
constexpr size_t kHeaderSize = 6;
// The complete buffer keeps a few bytes beyond the frame.
constexpr size_t kBufferSlack = 10;
}

Packet::Packet(const char* header)
    : pBuffer(nullptr)
    , size(0)
    , opcode(static_cast<uint8_t>(header[5]))
    , prot(static_cast<uint8_t>(header[0]))
    , headerWritten(false)
    , fromPartFile(false)
    , completeBuffer(nullptr)
    , tempBuffer(nullptr)
    , head{}
{
    uint32_t length = 0;
    // Header bytes 05 00 00 00 give length 5 and so a body of 4. The cast to uint8_t stops a char
    // above 0x7F from sign-extending into the higher bytes.
    for (int i = 4; i >= 1; --i)
        length = (length << 8) | static_cast<uint8_t>(header[i]);
    size = length - 1u;
}

Packet::Packet(unsigned char opcode_, unsigned int size_, unsigned char protocol, bool fromPartFile_)
    : pBuffer(nullptr)
    , size(size_)
    , opcode(opcode_)
    , prot(protocol)
    , headerWritten(false)
    , fromPartFile(fromPartFile_)
    , completeBuffer(nullptr)
    , tempBuffer(nullptr)
    , head{}
{
    if (size)
        AllocComplete(true);
}

Packet::Packet(CToviMemFile* file, unsigned char protocol, unsigned char opcode_)
    : pBuffer(nullptr)
    , size(file->GetLength())
    , opcode(opcode_)
    , prot(protocol)
    , headerWritten(false)
    , fromPartFile(false)
    , completeBuffer(nullptr)
    , tempBuffer(nullptr)
    , head{}
{
    // Allocated before the data is moved, so a failure here leaves the file untouched. No zero
    // fill is needed, as the move overwrites the whole body.
    AllocComplete(false);
    file->MoveDataTo(reinterpret_cast<unsigned char*>(pBuffer));
}

Packet::~Packet()
{
    // Here pBuffer points into completeBuffer, so only the start of that block may be deleted.
    if (completeBuffer)
        delete[] completeBuffer;
    else
        delete[] pBuffer;
    delete[] tempBuffer;
}

void Packet::AllocComplete(bool zeroFill)
{
    // The frame size is a 32-bit count: a body it cannot describe is refused, never wrapped.
    if (size > std::numeric_limits<uint32_t>::max() - kHeaderSize)
        throw CMemFileException(kAllocMemoryError);
    const size_t bytes = size_t(size) + kBufferSlack;
    completeBuffer = zeroFill ? new char[bytes]() : new char[bytes];
    pBuffer = completeBuffer + kHeaderSize;
}

char* Packet::FillHeader()
{
    const uint32_t length = size + 1u;
    head[0] = static_cast<char>(prot);
    for (int i = 0; i < 4; ++i)
        head[1 + i] = static_cast<char>(length >> (8 * i));
    head[5] = static_cast<char>(opcode);
    return head;
}

char* Packet::GetFrame()
{
    if (completeBuffer) {
        if (!headerWritten)
            std::memcpy(completeBuffer, FillHeader(), kHeaderSize);
        return completeBuffer;
    }
    delete[] tempBuffer;
    // Cleared before the allocation: if new throws, the destructor must not delete the old block a
    // second time.
    tempBuffer = nullptr;
    tempBuffer = new char[size_t(size) + kBufferSlack];
    std::memcpy(tempBuffer, FillHeader(), kHeaderSize);
    // A packet made from a header alone has no body yet: its frame carries zero bytes.
    if (pBuffer)
        std::memcpy(tempBuffer + kHeaderSize, pBuffer, size);
    else
        std::memset(tempBuffer + kHeaderSize, 0, size);
    return tempBuffer;
}

char* Packet::DetachFrame()
{
    char* frame = GetFrame();
    // A complete buffer takes the body with it, so both pointers are cleared. An assembled frame
    // is a copy, and the separate body stays with the packet, which still deletes it.
    if (frame == completeBuffer) {
        completeBuffer = nullptr;
        pBuffer = nullptr;
    } else {
        tempBuffer = nullptr;
    }
    return frame;
}

unsigned int Packet::GetFrameSize()
{
    return size + static_cast<unsigned int>(kHeaderSize);
}
