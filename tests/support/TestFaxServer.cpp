/*
 * Runs a scripted fax peer on one background thread, which alone accepts, reads, decodes, writes
 * and closes connections. Calls from a test only change state under m_mutex: senders append to
 * m_out and wake the thread through an eventfd, while the getters return copies or plain values.
 * Run polls, turns received bytes into frames through m_pending, writes the queued pieces that are
 * due, then hands new frames to the hook with the mutex released. The queue outlives a connection,
 * so what is queued without a client waits for the next one.
 */
#include "TestFaxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
constexpr uint32_t kMaxBody = 2000000;
}

// Everything the thread uses is set up before it starts on the last line, so Run needs no check
// for a half-built server, and Port can read m_port without the mutex.
TestFaxServer::TestFaxServer(int receiveBuffer)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("test fax server: socket failed");
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (receiveBuffer > 0)   // inherited by accepted sockets; must be set before listen
        ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // getsockname replaces the zero port in addr with the one the kernel picked, which m_port is
    // read from. The socket is closed by hand before the throw because a destructor does not run
    // for an object whose constructor threw.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(m_listenFd, 8) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("test fax server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_thread = std::thread(&TestFaxServer::Run, this);
}

// The order matters: the flag is set under the mutex, the wake ends a poll that may have no
// timeout, and the descriptors are closed only after join, when Run can no longer use them. Pieces
// still queued are not sent.
TestFaxServer::~TestFaxServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    Wake();
    m_thread.join();
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    ::close(m_listenFd);
    ::close(m_wakeFd);
}

TestFaxServer::Bytes TestFaxServer::EncodeHeader(uint8_t protocol, uint32_t length, uint8_t opcode)
{
    Bytes out{protocol};
    PutUInt32(out, length);
    out.push_back(opcode);
    return out;
}

TestFaxServer::Bytes TestFaxServer::EncodeFrame(uint8_t opcode, const Bytes& body, uint8_t protocol)
{
    // The length counts the opcode as well as the body, so an empty body gives length 1 and a
    // frame of 6 bytes.
    Bytes out = EncodeHeader(protocol, static_cast<uint32_t>(body.size() + 1), opcode);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void TestFaxServer::PutUInt8(Bytes& out, uint8_t value)
{
    out.push_back(value);
}

void TestFaxServer::PutUInt16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void TestFaxServer::PutBytes(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void TestFaxServer::PutString(Bytes& out, const std::string& text)
{
    PutUInt16(out, static_cast<uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void TestFaxServer::PutUInt32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void TestFaxServer::PutUInt64(Bytes& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void TestFaxServer::Wake()
{
    // An eventfd takes 8-byte writes and adds them up. A wake sent before the thread reaches poll
    // is therefore not lost, and several wakes in a row are cleared by one read.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TestFaxServer::Enqueue(Outgoing item)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_out.push_back(std::move(item));
    }
    Wake();
}

void TestFaxServer::SendFrame(uint8_t opcode, const Bytes& body)
{
    Enqueue({EncodeFrame(opcode, body), std::chrono::milliseconds(0), false});
}

void TestFaxServer::SendRaw(const Bytes& bytes)
{
    Enqueue({bytes, std::chrono::milliseconds(0), false});
}

void TestFaxServer::SendSplit(const Bytes& bytes, const std::vector<size_t>& offsets,
                              std::chrono::milliseconds pause)
{
    // For 10 bytes and the offsets 3, 3, 12, 7 the pieces are 0 to 3, 3 to 7 and 7 to 10: the
    // second 3 would make an empty piece and 12 lies outside, so both are skipped. The last piece
    // carries no pause.
    size_t from = 0;
    for (size_t cut : offsets) {
        if (cut <= from || cut >= bytes.size())
            continue;
        Enqueue({Bytes(bytes.begin() + from, bytes.begin() + cut), pause, false});
        from = cut;
    }
    Enqueue({Bytes(bytes.begin() + from, bytes.end()), std::chrono::milliseconds(0), false});
}

void TestFaxServer::CloseClient()
{
    // The close is an item of the queue like any other, so it takes effect after the pieces before
    // it. Queued while no client is connected, it closes the next connection.
    Enqueue({{}, std::chrono::milliseconds(0), true});
}

void TestFaxServer::SetReading(bool reading)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reading = reading;
    }
    // A poll already under way still has the old event mask; the wake makes Run build a new one
    // from m_reading.
    Wake();
}

void TestFaxServer::SetFrameHook(FrameHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

std::vector<TestFaxServer::Frame> TestFaxServer::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<uint8_t> TestFaxServer::Opcodes() const
{
    // Takes no lock here, because Frames takes it and std::mutex must not be locked twice by one
    // thread.
    std::vector<uint8_t> opcodes;
    for (const Frame& frame : Frames())
        opcodes.push_back(frame.opcode);
    return opcodes;
}

size_t TestFaxServer::FrameCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

TestFaxServer::Bytes TestFaxServer::ReceivedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

uint64_t TestFaxServer::ReceivedByteCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receivedCount;
}

std::vector<std::string> TestFaxServer::PeerAddresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peers;
}

int TestFaxServer::AcceptCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepts;
}

bool TestFaxServer::IsClientConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A client that hung up still counts as connected until Run has seen the end of its stream.
    return m_clientFd >= 0;
}

int TestFaxServer::DecodeErrors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decodeErrors;
}

void TestFaxServer::ClearReceived()
{
    // Leaves m_pending alone, so a frame half received at this moment is still completed and
    // recorded later. The connection, peer and decode error records stay too.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
    m_received.clear();
    m_receivedCount = 0;
}

// With m_mutex held.
void TestFaxServer::DropClient()
{
    // m_out is kept while the offset goes back to 0: a piece cut short by the drop is sent again
    // from its first byte to the next client.
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    m_clientFd = -1;
    m_pending.clear();
    m_broken = false;
    m_outOffset = 0;
}

// With m_mutex held: cuts every complete frame off m_pending.
void TestFaxServer::Decode()
{
    size_t at = 0;
    while (!m_broken && m_pending.size() - at >= 6) {
        const uint8_t* p = m_pending.data() + at;
        // The length is little-endian, so 2C 01 00 00 gives 44 + 256 = 300. Each byte is widened
        // before its shift, which keeps the top byte out of the sign bit of an int.
        const uint32_t length = uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 24;
        // Length 0 would leave no room for the opcode. After a bad header no later frame boundary
        // can be found, so decoding stops until DropClient resets m_broken.
        if (p[0] != 0xF3 || length == 0 || length - 1 > kMaxBody) {
            ++m_decodeErrors;
            m_broken = true;
            break;
        }
        // A whole frame takes 5 bytes of protocol and length plus the length itself: with length 3
        // that is 8 bytes, an opcode and a body of 2. An incomplete frame stays in m_pending for
        // the next read.
        if (m_pending.size() - at < 5 + size_t(length))
            break;
        Frame frame{m_accepts, p[0], p[5], Bytes(p + 6, p + 5 + length)};
        m_frames.push_back(frame);
        m_newFrames.push_back(std::move(frame));
        at += 5 + length;
    }
    if (m_broken)
        m_pending.clear();
    else
        m_pending.erase(m_pending.begin(), m_pending.begin() + at);
}

void TestFaxServer::Run()
{
    std::vector<uint8_t> buffer(256 * 1024);
    // The mutex is held for the whole loop except around poll and the hook.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const auto now = std::chrono::steady_clock::now();
        const bool sendDue = m_clientFd >= 0 && !m_out.empty() && now >= m_nextSend;
        int timeout = -1;
        // The cast drops fractions, so 29.6 ms left becomes 29, and the added 1 keeps poll from
        // returning just before the piece is due and spinning.
        if (m_clientFd >= 0 && !m_out.empty() && !sendDue)
            timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(m_nextSend - now).count()) + 1;

        // With a client connected the listening socket is not watched, so further connections wait
        // in the kernel's backlog.
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, 0, 0}, {m_clientFd, 0, 0}};
        if (m_clientFd < 0)
            fds[1].events = POLLIN;
        else
            fds[2].events = short((m_reading ? POLLIN : 0) | (sendDue ? POLLOUT : 0));
        // Other threads can queue and read while this one sleeps. m_clientFd may be read without
        // the mutex here because only this thread changes it.
        lock.unlock();
        ::poll(fds, m_clientFd >= 0 ? 3 : 2, timeout);
        lock.lock();

        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        if (m_clientFd < 0 && (fds[1].revents & POLLIN)) {
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLen,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
                m_peers.emplace_back(text);
                // Without this the kernel could hold back a small piece and join it to the next,
                // which would undo the cuts of SendSplit.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                m_clientFd = fd;
                ++m_accepts;
                m_nextSend = std::chrono::steady_clock::now();
            }
            // fds was filled before this client existed, so a new round must start before its
            // events are looked at.
            continue;
        }
        if (m_clientFd < 0)
            continue;

        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(m_clientFd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                // Bytes are recorded even after a decode error; only the decoding stops.
                m_received.insert(m_received.end(), buffer.begin(), buffer.begin() + n);
                m_receivedCount += uint64_t(n);
                if (!m_broken) {
                    m_pending.insert(m_pending.end(), buffer.begin(), buffer.begin() + n);
                    Decode();
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                DropClient();
                continue;
            }
        }

        // Write what is due: a piece with a pause behind it ends this round's writing.
        while (m_clientFd >= 0 && !m_out.empty() && std::chrono::steady_clock::now() >= m_nextSend) {
            Outgoing& item = m_out.front();
            if (item.close) {
                m_out.pop_front();
                DropClient();
                break;
            }
            if (m_outOffset < item.bytes.size()) {
                const ssize_t n = ::send(m_clientFd, item.bytes.data() + m_outOffset,
                                         item.bytes.size() - m_outOffset, MSG_NOSIGNAL);
                // A full socket buffer or an interrupted call is no failure: the offset stays, and
                // the next round waits for POLLOUT. Other errors drop the client.
                if (n < 0) {
                    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                        DropClient();
                    break;
                }
                m_outOffset += size_t(n);
                if (m_outOffset < item.bytes.size())
                    break;
            }
            // Read the pause before pop_front, since item refers to the front element. A pause of
            // 30 ms makes the loop condition false, and the next round turns it into the poll
            // timeout.
            m_nextSend = std::chrono::steady_clock::now() + item.pauseAfter;
            m_out.pop_front();
            m_outOffset = 0;
        }

        if (!m_newFrames.empty() && m_hook) {
            std::vector<Frame> frames;
            frames.swap(m_newFrames);
            // The hook may call SendFrame or the getters, which lock m_mutex, so it runs unlocked.
            // It runs from a copy, so SetFrameHook can replace m_hook meanwhile.
            FrameHook hook = m_hook;
            lock.unlock();
            for (const Frame& frame : frames)
                hook(*this, frame);
            lock.lock();
        }
        // Frames that arrive while no hook is set are dropped here, so a hook set later does not
        // see them; Frames still lists them.
        m_newFrames.clear();
    }
}
