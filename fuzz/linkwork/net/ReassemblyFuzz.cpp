// The input is a stream of received bytes and the sizes of the reads it arrives in. Every packet
// the socket dispatches must be exactly the next frame a plain reading of the whole stream
// gives, in order, and a framing error must come exactly where that reading finds one.
#include "CPacketSocket.h"
#include "Packet.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Frame {
    uint8_t opcode;
    std::vector<uint8_t> body;
};

// Frames of the stream up to its end or up to the first bad header (error code, else 0).
std::vector<Frame> ReadFrames(const std::vector<uint8_t>& s, int& error)
{
    std::vector<Frame> frames;
    size_t at = 0;
    error = 0;
    while (s.size() - at >= 6) {
        const uint32_t length = uint32_t(s[at + 1]) | uint32_t(s[at + 2]) << 8 | uint32_t(s[at + 3]) << 16
                                | uint32_t(s[at + 4]) << 24;
        if (s[at] != 0xF3) {
            error = CPacketSocket::ERR_PROTOCOL;
            break;
        }
        if (length == 0 || length - 1 > CPacketSocket::MAX_BODY) {
            error = CPacketSocket::ERR_TOO_LARGE;
            break;
        }
        if (s.size() - at - 5 < length)
            break;
        frames.push_back({s[at + 5], std::vector<uint8_t>(s.begin() + at + 6, s.begin() + at + 5 + length)});
        at += 5 + length;
    }
    return frames;
}

class FuzzSocket : public CPacketSocket {
public:
    std::vector<Frame> frames;
    int error = 0;
    const uint8_t* next = nullptr;
    size_t left = 0;

    // A new connection on the same socket, as after a reconnection: nothing of the last stream is
    // kept but the receive buffer, which a socket makes at its first receive (2,000,000 bytes)
    // and keeps. One socket serves every input, so that an input costs its own work only.
    void Reconnect()
    {
        Close();
        OnConnect(0);
        frames.clear();
        error = 0;
    }

    void Deliver(const uint8_t* data, size_t size)
    {
        next = data;
        left = size;
        OnReceive(0);
    }

    int Receive(void* buffer, int length, int) override
    {
        const size_t n = left < size_t(length) ? left : size_t(length);
        std::memcpy(buffer, next, n);
        next += n;
        left -= n;
        return n ? int(n) : -1;
    }

protected:
    void HandleConnected() override {}
    void OnError(int code) override
    {
        if (error == 0)
            error = code;
        Close();   // as the connection does: the stream cannot be read any further
    }
    bool PacketReceived(Packet* packet) override
    {
        frames.push_back({packet->opcode, std::vector<uint8_t>(packet->pBuffer, packet->pBuffer + packet->size)});
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<uint8_t> stream;
    static FuzzSocket socket;
    socket.Reconnect();
    while (input.remaining_bytes() > 0) {
        const size_t cut = input.ConsumeIntegralInRange<size_t>(1, 300);
        const std::vector<uint8_t> piece = input.ConsumeBytes<uint8_t>(cut);
        if (piece.empty())
            break;
        stream.insert(stream.end(), piece.begin(), piece.end());
        socket.Deliver(piece.data(), piece.size());
    }
    int error = 0;
    const std::vector<Frame> expected = ReadFrames(stream, error);
    if (socket.error != error || socket.frames.size() != expected.size())
        std::abort();
    for (size_t i = 0; i < expected.size(); ++i) {
        if (socket.frames[i].opcode != expected[i].opcode || socket.frames[i].body != expected[i].body)
            std::abort();
    }
    return 0;
}
