/*
 * Runs a small UDT server on a thread of its own, which accepts one connection at a time and
 * answers each from the same stored reply. Stop, called from another thread, shares the stop flag
 * and the current socket with it through atomics; the request bytes are guarded by the mutex.
 */
#include "TestUpdateService.h"

#include <udt/udt.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>

namespace {

bool SendAll(UDTSOCKET socket, const char* data, qint64 size)
{
    while (size > 0) {
        // UDT may take less than offered, so the loop goes on from what was sent; the cap of 1 MiB
        // keeps the length within an int.
        const int sent = UDT::send(socket, data, int(qMin<qint64>(size, 1 << 20)), 0);
        if (sent == UDT::ERROR)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

TestUpdateService::TestUpdateService(Reply reply) : m_reply(std::move(reply))
{
    UDT::startup();
    m_listener = UDT::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (UDT::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == UDT::ERROR || UDT::listen(m_listener, 4) == UDT::ERROR)
        return;
    // Port 0 let the system choose, so the real number is read back before the thread starts.
    int length = sizeof(address);
    UDT::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

TestUpdateService::~TestUpdateService()
{
    Stop();
    UDT::cleanup();
}

QByteArray TestUpdateService::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

void TestUpdateService::Stop()
{
    if (m_stop.exchange(true))
        return;
    // Closing the listener makes a waiting accept fail, which ends Serve; the join must come after
    // the closes.
    UDT::close(m_listener);
    const int current = m_current.exchange(-1);
    if (current >= 0)
        UDT::close(current);
    if (m_thread.joinable())
        m_thread.join();
}

void TestUpdateService::Serve()
{
    while (!m_stop) {
        sockaddr_in peer{};
        int length = sizeof(peer);
        const UDTSOCKET socket = UDT::accept(m_listener, reinterpret_cast<sockaddr*>(&peer), &length);
        if (socket == UDT::INVALID_SOCK)
            return;
        m_connections++;
        m_current = socket;
        Answer(socket);
        // Whichever of Stop and this thread swaps the socket out first closes it, so the other
        // leaves it alone.
        if (m_current.exchange(-1) == socket)
            UDT::close(socket);
    }
}

void TestUpdateService::Answer(int socket)
{
    char request = 0;
    if (UDT::recv(socket, &request, 1, 0) != 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.append(request);
    }
    const uint32_t size = uint32_t(m_reply.size);
    // The size is the reply's own figure, not the payload's length: 300 goes out as 2C 01 00 00.
    const char header[5] = {char(size & 0xFF), char(size >> 8 & 0xFF), char(size >> 16 & 0xFF), char(size >> 24 & 0xFF), char(m_reply.kind)};
    if (!SendAll(socket, header, m_reply.sendKind ? 5 : 4) || !m_reply.sendKind)
        return;
    const qint64 count = m_reply.cutAfter >= 0 ? qMin<qint64>(m_reply.cutAfter, m_reply.payload.size()) : m_reply.payload.size();
    if (!SendAll(socket, m_reply.payload.constData(), count))
        return;
    if (m_reply.cutAfter >= 0 && m_reply.stallAfterCut)
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
