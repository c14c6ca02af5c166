#include "CAsyncSocketEx.h"

#include "CodePage.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace {
thread_local int t_lastError = 0;

int Fail(int error)
{
    t_lastError = error;
    return -1;
}

bool Refuse(int error)
{
    t_lastError = error;
    return false;
}
} // namespace

const int CAsyncSocketEx::WOULDBLOCK = EWOULDBLOCK;

CAsyncSocketEx::CAsyncSocketEx() = default;

CAsyncSocketEx::~CAsyncSocketEx()
{
    CAsyncSocketEx::Close();
    m_hangupNotifier.reset();
    if (m_hangupFd >= 0)
        ::close(m_hangupFd);
}

int CAsyncSocketEx::GetLastError()
{
    return t_lastError;
}

void CAsyncSocketEx::EnsureNotifiers()
{
    if (m_readNotifier)
        return;
    // Made once and pointed at each new descriptor, so that none is ever deleted from inside one
    // of its own notifications (a handler may close the socket).
    m_context = std::make_unique<QObject>();
    m_readNotifier = std::make_unique<QSocketNotifier>(QSocketNotifier::Read);
    m_writeNotifier = std::make_unique<QSocketNotifier>(QSocketNotifier::Write);
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, m_context.get(),
                     [this] { ReadActivated(); });
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, m_context.get(),
                     [this] { WriteActivated(); });
    m_hangupFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_hangupFd >= 0) {
        m_hangupNotifier = std::make_unique<QSocketNotifier>(m_hangupFd, QSocketNotifier::Read);
        m_hangupNotifier->setEnabled(false);
        QObject::connect(m_hangupNotifier.get(), &QSocketNotifier::activated, m_context.get(),
                         [this] { HangupActivated(); });
    }
}

bool CAsyncSocketEx::Create(unsigned int port, int type, long events, const char* address)
{
    Close();
    if (type != SOCKTYPE_STREAM)
        return Refuse(EINVAL);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Refuse(errno);
    if ((address && *address) || port != 0) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        if (address && *address && ::inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
            ::close(fd);
            return Refuse(EINVAL);
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            const int error = errno;
            ::close(fd);
            return Refuse(error);
        }
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    EnsureNotifiers();
    m_readNotifier->setSocket(fd);
    m_writeNotifier->setSocket(fd);
    if (m_hangupFd >= 0) {
        // Closing the descriptor takes it out of the set again.
        epoll_event hangup{};
        hangup.events = EPOLLRDHUP;   // errors and hang-ups are always reported
        hangup.data.fd = fd;
        ::epoll_ctl(m_hangupFd, EPOLL_CTL_ADD, fd, &hangup);
    }
    m_events = events;
    ++m_generation;
    m_fd.store(fd);
    return true;
}

bool CAsyncSocketEx::Connect(const char* host, unsigned int port)
{
    if (!IsOpen() || !host || !*host || port == 0 || port > 65535 || m_connecting || m_lookup.IsRunning())
        return Refuse(IsOpen() ? EINVAL : EBADF);
    in_addr numeric{};
    if (::inet_pton(AF_INET, host, &numeric) == 1)
        return StartConnect(numeric.s_addr, port);

    // A name: resolved on a thread of its own, so that the event loop never waits for it. The name
    // is multibyte text in the wire code page, as the callers convert it; a name in other letters
    // reaches the name service in its ASCII form.
    QString name;
    CodePage::toWideReplacing(host, std::strlen(host), CodePage::wireCodePage(), name);
    const QByteArray ascii = QUrl::toAce(name);
    if (ascii.isEmpty()) {
        ConnectFailed(EHOSTUNREACH);
        return true;
    }
    // Create and Close abort the look-up, so an answer that arrives is for this socket as it now
    // is; a socket made anew while its name is still being looked up takes that look-up's answer.
    m_lookup.Start(ascii, m_context.get(), [this, port](const std::vector<uint32_t>& addresses) {
        if (addresses.empty())
            ConnectFailed(EHOSTUNREACH);
        else if (!StartConnect(addresses.front(), port))
            ConnectFailed(GetLastError());
    });
    return true;
}

bool CAsyncSocketEx::StartConnect(uint32_t address, unsigned int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = address;
    m_connectAddress = address;
    if (::connect(m_fd.load(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int error = errno;
        if (error != EINPROGRESS) {
            if (error != ECONNREFUSED && error != ENETUNREACH && error != EHOSTUNREACH && error != ETIMEDOUT)
                return Refuse(error);
            // The attempt was made and failed at once: reported like a late failure.
            ConnectFailed(error);
            return true;
        }
    }
    // Success or not, the outcome is reported from the event loop, never from inside Connect.
    m_connecting = true;
    m_writeNotifier->setEnabled(true);
    return true;
}

void CAsyncSocketEx::ConnectFailed(int error)
{
    const uint64_t generation = m_generation;
    QTimer::singleShot(0, m_context.get(), [this, generation, error] {
        if (generation == m_generation && (m_events & FD_CONNECT))
            OnConnect(error);
    });
}

void CAsyncSocketEx::WriteActivated()
{
    m_writeNotifier->setEnabled(false);
    if (!m_connecting)
        return;
    m_connecting = false;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(m_fd.load(), SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    const uint64_t generation = m_generation;
    if (error == 0) {
        m_connected = true;
        if ((m_events & FD_READ) && !m_readHeld)
            m_readNotifier->setEnabled(true);
        else if (m_readHeld)
            WatchHangup();
    }
    if (m_events & FD_CONNECT)
        OnConnect(error);
    if (error == 0 && generation == m_generation && (m_events & FD_WRITE))
        OnSend(0);
}

void CAsyncSocketEx::ReadActivated()
{
    // No further read event until this one is handled and Receive was called: a handler that
    // runs a nested event loop is not entered again. The end of the connection is watched for
    // meanwhile, so that such a handler (a question to the user) learns that it came.
    m_readNotifier->setEnabled(false);
    const uint64_t generation = m_generation;
    const bool outerDispatching = m_dispatching;
    m_dispatching = true;
    WatchHangup();
    m_receiveCalled = false;
    OnReceive(0);
    m_dispatching = outerDispatching;
    if (generation != m_generation)
        return;
    if (m_hangupNotifier && !m_dispatching)
        m_hangupNotifier->setEnabled(false);
    // After a hang-up the socket is read on to the end of the stream, and only that end is
    // reported as the close: the peer's last messages come before it.
    if (m_peerClosed || (m_hangup && !(m_events & FD_READ))) {
        if (m_events & FD_CLOSE)
            ReportClose();
        return;
    }
    if (m_receiveCalled && (m_events & FD_READ) && !m_readHeld)
        m_readNotifier->setEnabled(true);
}

void CAsyncSocketEx::WatchHangup()
{
    if (m_hangupNotifier && m_connected && !m_peerClosed && !m_hangup && (m_events & FD_CLOSE))
        m_hangupNotifier->setEnabled(true);
}

void CAsyncSocketEx::HoldReading(bool hold)
{
    m_readHeld = hold;
    if (!m_readNotifier)
        return;
    // A connection that is not read does not find its end by reading: it is watched for instead,
    // so that one ending while held is not taken for up until the hold is let go.
    if (hold) {
        m_readNotifier->setEnabled(false);
        WatchHangup();
    } else if (IsOpen() && m_connected && !m_peerClosed && (m_events & FD_READ))
        m_readNotifier->setEnabled(true);
}

void CAsyncSocketEx::HangupActivated()
{
    m_hangupNotifier->setEnabled(false);
    // Outside a read handler, reading not held, the read notifier finds the end of the stream
    // itself.
    if ((!m_dispatching && !m_readHeld) || !m_connected || m_peerClosed || m_hangup)
        return;
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(m_fd.load(), SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    // Only noticed here: the bytes before the end are still in the socket, and the descriptor
    // stays open until they were read; the close itself is reported when the read finds the end.
    m_hangup = true;
    m_closeError = error;
    if (m_events & FD_CLOSE)
        OnHangup(error);
}

void CAsyncSocketEx::ReportClose()
{
    if (m_closeReported)
        return;
    m_closeReported = true;
    OnClose(m_closeError);
}

int CAsyncSocketEx::Send(const void* data, int length, int flags)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return Fail(ENOTCONN);
    if (length <= 0)
        return 0;
    const ssize_t n = ::send(fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (n < 0)
        return Fail(errno == EAGAIN ? EWOULDBLOCK : errno);
    return static_cast<int>(n);
}

int CAsyncSocketEx::SendV(const iovec* pieces, int count)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return Fail(ENOTCONN);
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(pieces);
    message.msg_iovlen = static_cast<size_t>(count);
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0)
        return Fail(errno == EAGAIN ? EWOULDBLOCK : errno);
    return static_cast<int>(n);
}

int CAsyncSocketEx::Receive(void* buffer, int length, int flags)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return Fail(ENOTCONN);
    m_receiveCalled = true;
    if (m_peerClosed)
        return 0;
    const ssize_t n = ::recv(fd, buffer, static_cast<size_t>(length > 0 ? length : 0), flags);
    if (n == 0 && length > 0) {
        m_peerClosed = true;
        m_closeError = 0;
    } else if (n < 0) {
        const int error = errno == EAGAIN ? EWOULDBLOCK : errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            m_peerClosed = true;
            m_closeError = error;
        }
        return Fail(error);
    }
    return static_cast<int>(n);
}

void CAsyncSocketEx::Close()
{
    ++m_generation;
    m_lookup.Abort();
    if (m_readNotifier) {
        m_readNotifier->setEnabled(false);
        m_writeNotifier->setEnabled(false);
    }
    if (m_hangupNotifier)
        m_hangupNotifier->setEnabled(false);
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    m_connecting = false;
    m_connected = false;
    m_peerClosed = false;
    m_hangup = false;
    m_closeReported = false;
    m_closeError = 0;
}

bool CAsyncSocketEx::AsyncSelect(long events)
{
    m_events = events;
    if (!m_readNotifier)
        return true;
    if (!(events & FD_CLOSE) && m_hangupNotifier)
        m_hangupNotifier->setEnabled(false);
    if (!(events & FD_READ))
        m_readNotifier->setEnabled(false);
    else if (m_connected && !m_peerClosed && !m_readHeld)
        m_readNotifier->setEnabled(true);
    if (!(events & (FD_CONNECT | FD_WRITE)))
        m_writeNotifier->setEnabled(false);
    return true;
}

bool CAsyncSocketEx::WaitWritable(int timeoutMs) const
{
    pollfd fd{m_fd.load(), POLLOUT, 0};
    if (fd.fd < 0)
        return false;
    return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLOUT);
}

bool CAsyncSocketEx::PeerHasClosed() const
{
    pollfd fd{m_fd.load(), POLLRDHUP, 0};
    if (fd.fd < 0)
        return true;
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

void CAsyncSocketEx::OnConnect(int) {}
void CAsyncSocketEx::OnReceive(int) {}
void CAsyncSocketEx::OnSend(int) {}
void CAsyncSocketEx::OnClose(int) {}
void CAsyncSocketEx::OnHangup(int) {}
