#pragma once
// A fax server for tests: listens on 127.0.0.1 on a port the kernel picks, serves one client
// connection at a time and accepts the next one after a drop. It records every frame it receives,
// in order, and sends whatever a test scripts: whole frames, raw or malformed bytes, bytes split at
// chosen offsets. It runs on a thread of its own, so a test keeps its own thread free to run the
// event loop of the code under test (see TestPump.h).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestFaxServer {
public:
    using Bytes = std::vector<uint8_t>;

    struct Frame {
        int connection;     // 1 for the first accepted connection, 2 for the next, ...
        uint8_t protocol;
        uint8_t opcode;
        Bytes body;
    };
    // Called on the server's thread for each frame received; it may send replies.
    using FrameHook = std::function<void(TestFaxServer& server, const Frame& frame)>;

    // receiveBuffer > 0 sets the kernel's receive buffer of accepted connections (bytes), so that
    // a client writing to a server that stopped reading blocks early.
    explicit TestFaxServer(int receiveBuffer = 0);
    ~TestFaxServer();
    TestFaxServer(const TestFaxServer&) = delete;
    TestFaxServer& operator=(const TestFaxServer&) = delete;

    uint16_t Port() const { return m_port; }

    // The wire, written out here independently of the library: protocol byte, uint32
    // little-endian length (body + 1), opcode, body.
    static Bytes EncodeFrame(uint8_t opcode, const Bytes& body = {}, uint8_t protocol = 0xF3);
    static Bytes EncodeHeader(uint8_t protocol, uint32_t length, uint8_t opcode);
    static void PutUInt8(Bytes& out, uint8_t value);
    static void PutUInt16(Bytes& out, uint16_t value);
    static void PutUInt32(Bytes& out, uint32_t value);
    static void PutUInt64(Bytes& out, uint64_t value);
    static void PutBytes(Bytes& out, const Bytes& bytes);
    // uint16 byte count, then the bytes.
    static void PutString(Bytes& out, const std::string& text);

    // Sending: queued and written by the server's thread while a client is connected, in order.
    void SendFrame(uint8_t opcode, const Bytes& body = {});
    void SendRaw(const Bytes& bytes);
    // Writes bytes in pieces cut at the given offsets (ascending, inside the bytes), with a pause
    // after each piece so that the client receives the pieces in separate reads.
    void SendSplit(const Bytes& bytes, const std::vector<size_t>& offsets,
                   std::chrono::milliseconds pause = std::chrono::milliseconds(30));
    // Closes the current connection once everything queued before has been written.
    void CloseClient();
    // false: stop reading from the client (its writes back up); true: read again.
    void SetReading(bool reading);
    void SetFrameHook(FrameHook hook);

    // What arrived.
    std::vector<Frame> Frames() const;
    std::vector<uint8_t> Opcodes() const;  // of every frame, in the order they arrived
    size_t FrameCount() const;
    Bytes ReceivedBytes() const;          // every byte received, all connections
    uint64_t ReceivedByteCount() const;
    int AcceptCount() const;              // connections accepted so far
    std::vector<std::string> PeerAddresses() const;   // dotted client address of each connection
    bool IsClientConnected() const;
    int DecodeErrors() const;             // frames that did not parse (the connection's rest is ignored)
    void ClearReceived();

private:
    struct Outgoing {
        Bytes bytes;
        std::chrono::milliseconds pauseAfter;
        bool close;
    };

    void Run();
    void Wake();
    void Enqueue(Outgoing item);
    void DropClient();
    void Decode();

    int m_listenFd = -1;
    int m_wakeFd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    bool m_stop = false;
    bool m_reading = true;
    int m_clientFd = -1;
    int m_accepts = 0;
    std::vector<std::string> m_peers;
    int m_decodeErrors = 0;
    bool m_broken = false;            // this connection sent something unparsable
    std::deque<Outgoing> m_out;
    size_t m_outOffset = 0;
    std::chrono::steady_clock::time_point m_nextSend;
    Bytes m_pending;                  // received bytes of a frame not yet complete
    Bytes m_received;
    uint64_t m_receivedCount = 0;
    std::vector<Frame> m_frames;
    std::vector<Frame> m_newFrames;   // decoded, not yet shown to the hook
    FrameHook m_hook;
};
