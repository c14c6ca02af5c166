#pragma once
// One message of the client/server protocol. On the wire a frame is the protocol byte 0xF3, a
// uint32 little-endian length (body size + 1: it counts the opcode), the opcode and the body,
// with nothing between frames. The client program and the library build and read packets with
// this one class, and the library reads the fields of a packet handed to it directly.
#include <cstdint>

class CToviMemFile;

class Packet {
public:
    // From the six header bytes of a received frame; the receiver allocates the body
    // (size + 1 bytes, freed with delete[]) and sets pBuffer itself. A length field of 0 gives
    // size 0xFFFFFFFF, which the receiver rejects as too large.
    explicit Packet(const char* header);
    // A zero-filled body of size bytes in a complete buffer (none for size 0).
    Packet(unsigned char opcode, unsigned int size, unsigned char protocol, bool fromPartFile);
    // Takes over the data of a request body written into file (note: protocol before opcode);
    // the file is left empty and usable.
    Packet(CToviMemFile* file, unsigned char protocol, unsigned char opcode);
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    virtual ~Packet();

    // The 6-byte header image, filled from the fields.
    virtual char* FillHeader();
    // The whole frame (GetFrameSize bytes); the packet keeps it until the next GetFrame or its end.
    virtual char* GetFrame();
    // The same frame, given to the caller to free with delete[]. The packet then holds no data
    // and may only be destroyed.
    virtual char* DetachFrame();
    virtual unsigned int GetFrameSize();

    char* pBuffer;          // the body: 6 bytes into completeBuffer when there is one
    uint32_t size;          // body size in bytes
    uint8_t opcode;
    uint8_t prot;           // the protocol byte, 0xF3 from every sender
    bool headerWritten;     // when set the first six bytes of completeBuffer are left as they are
    bool fromPartFile;      // kept with the packet for whoever copies it
    char* completeBuffer;   // header slot (6 bytes) followed by the body, size + 10 bytes
    char* tempBuffer;       // a frame GetFrame assembled when there is no complete buffer
    char head[6];           // where FillHeader writes the header

private:
    // Allocates the complete buffer for the current size and points the body into it.
    void AllocComplete(bool zeroFill);
};
