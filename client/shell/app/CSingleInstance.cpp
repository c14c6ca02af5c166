#include "CSingleInstance.h"

#include "AppDirs.h"
#include "PrivateDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Larger messages are refused: no command line of the system comes near it.
constexpr quint32 kMaxMessageBytes = 1u << 20;

// The folder of the lock and the socket: the user's runtime folder when it is one of the user's
// own that nobody else may enter, else "ToviFaxC-runtime" in the user's cache folder, made for
// the user alone. Never a shared folder such as /tmp, where another local user could take the
// names first. Empty when neither can be had.
QString RuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateDir(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString dir = QDir(cache).filePath(QStringLiteral("ToviFaxC-runtime"));
    return CreatePrivateDir(dir) ? dir : QString();
}

QString RuntimePath(const QString& key, const char* suffix)
{
    const QString dir = RuntimeDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(key + QLatin1String(suffix));
}

// The address of the socket file at path; false when the path does not fit in one.
bool SocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.contains('\0') || size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// Gives the socket's next send or receive at most what is left until deadline; false when
// nothing is left.
bool LimitToDeadline(int fd, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    timeval limit{};
    limit.tv_sec = time_t(left.count() / 1000000);
    limit.tv_usec = suseconds_t(left.count() % 1000000);
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0
           && ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

void Answer(int fd, char answer)
{
    ::send(fd, &answer, 1, MSG_NOSIGNAL);
}

} // namespace

// One accepted connection: what it sent so far.
struct CSingleInstance::Peer {
    int fd = -1;
    QByteArray bytes;
    std::unique_ptr<QSocketNotifier> notifier;
    // A whole command line held back: it waits here, answered ANSWER_HELD, to be handed on.
    bool held = false;
};

CSingleInstance::CSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_lockPath(RuntimePath(key, ".lock"))
{
}

CSingleInstance::~CSingleInstance()
{
    Release();
}

QString CSingleInstance::SocketPath(const QString& key)
{
    return RuntimePath(key, ".sock");
}

QString CSingleInstance::DefaultKey()
{
    const QByteArray digest =
        QCryptographicHash::hash(AppDirs::dataDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("ToviFaxC-%1-%2").arg(uint(getuid())).arg(QString::fromLatin1(digest));
}

bool CSingleInstance::TryAcquire()
{
    // Without a folder of the user's own there is no place for the lock that others cannot take.
    if (m_lockPath.isEmpty())
        return false;
    if (m_lockFd >= 0)
        return true;
    // The kernel lets the lock go with its holder, so only a dead holder ever frees it. A holder
    // that ends in order removes the file while it still holds it; a lock taken on a file that was
    // removed meanwhile is no lock of this name, so the name is opened again.
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool CSingleInstance::Listen()
{
    if (m_listenFd >= 0)
        return true;
    const QString path = SocketPath(m_key);
    sockaddr_un address;
    if (path.isEmpty() || !SocketAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A socket file left by a process that died; the lock says no live one uses it.
    ::unlink(address.sun_path);
    // Only the user may connect: the folder is the user's alone, and so is the socket.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_socketPath = path;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, &CSingleInstance::OnNewConnection);
    return true;
}

void CSingleInstance::Release()
{
    // Starts still waiting for an answer are told that this process ends: they wait for the lock
    // this one gives up next, instead of taking the closed socket for nobody.
    while (!m_peers.empty()) {
        Answer(m_peers.back()->fd, ANSWER_ENDING);
        ClosePeer(m_peers.back().get());
    }
    if (m_listenFd >= 0) {
        for (int fd; (fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            Answer(fd, ANSWER_ENDING);
            ::close(fd);
        }
        m_listenNotifier.reset();
        ::close(m_listenFd);
        m_listenFd = -1;
        QFile::remove(m_socketPath);
        m_socketPath.clear();
    }
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void CSingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Peer* const raw = peer.get();
        connect(peer->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { OnPeerReadable(raw); });
        m_peers.push_back(std::move(peer));
    }
}

void CSingleInstance::OnPeerReadable(Peer* peer)
{
    char block[4096];
    const ssize_t n = ::recv(peer->fd, block, sizeof block, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        ClosePeer(peer);
        return;
    }
    peer->bytes.append(block, int(n));
    if (peer->bytes.size() < 8)
        return;
    const auto* head = reinterpret_cast<const uchar*>(peer->bytes.constData());
    const quint32 message = qFromLittleEndian<quint32>(head);
    const quint32 size = qFromLittleEndian<quint32>(head + 4);
    if (size > kMaxMessageBytes) {
        ClosePeer(peer);
        return;
    }
    if (peer->bytes.size() < qsizetype(8 + size))
        return;
    // Nothing more is read from this peer: a handler that runs a nested event loop is not entered
    // again for it.
    peer->notifier->setEnabled(false);
    if (m_bEnding) {
        Answer(peer->fd, ANSWER_ENDING);
        ClosePeer(peer);
    } else if (m_bHolding && message == MSG_COPYDATA) {
        // The later start learns at once that it is to wait, not that nobody answers.
        Answer(peer->fd, ANSWER_HELD);
        peer->held = true;
    } else {
        Handle(peer);
    }
}

void CSingleInstance::Handle(Peer* peer)
{
    const auto* head = reinterpret_cast<const uchar*>(peer->bytes.constData());
    if (Dispatch(qFromLittleEndian<quint32>(head), peer->bytes.mid(8)))
        Answer(peer->fd, ANSWER_HANDLED);
    ClosePeer(peer);
}

void CSingleInstance::SetEnding()
{
    m_bEnding = true;
    // What was held back is not taken any more: each later start waits for the lock instead.
    for (std::size_t i = m_peers.size(); i-- > 0;) {
        if (m_peers[i]->held) {
            Answer(m_peers[i]->fd, ANSWER_ENDING);
            ClosePeer(m_peers[i].get());
        }
    }
}

void CSingleInstance::Hold()
{
    m_bHolding = true;
}

void CSingleInstance::Resume()
{
    m_bHolding = false;
    // A command line handed on may run event loops in which holding begins again, or the end:
    // the rest then stay held, or are answered by the end.
    while (!m_bHolding && !m_bEnding) {
        const auto held = std::find_if(m_peers.begin(), m_peers.end(), [](const auto& peer) { return peer->held; });
        if (held == m_peers.end())
            return;
        (*held)->held = false;
        Handle(held->get());
    }
}

bool CSingleInstance::WaitForRelease()
{
    if (m_lockPath.isEmpty())
        return false;
    // The holder's lock on the file it opened; a file already gone was given up meanwhile.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT;
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_SH);
    while (locked != 0 && errno == EINTR);
    ::close(fd);
    return locked == 0;
}

void CSingleInstance::ClosePeer(Peer* peer)
{
    const auto it = std::find_if(m_peers.begin(), m_peers.end(), [peer](const auto& held) { return held.get() == peer; });
    if (it == m_peers.end())
        return;
    std::unique_ptr<Peer> closing = std::move(*it);
    m_peers.erase(it);
    // The notifier may be the one whose signal is being handled: it goes once that is over (or
    // with this object, whichever comes first).
    closing->notifier->setEnabled(false);
    QSocketNotifier* const notifier = closing->notifier.release();
    notifier->setParent(this);
    notifier->deleteLater();
    ::close(closing->fd);
}

bool CSingleInstance::Dispatch(quint32 message, const QByteArray& bytes)
{
    if (message == MSG_COPYDATA && bytes.size() % 2 == 0) {
        QString cmdLine(bytes.size() / 2, Qt::Uninitialized);
        for (int i = 0; i < cmdLine.size(); ++i)
            cmdLine[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
        emit CommandLineReceived(cmdLine);
        return true;
    }
    if (message == MSG_FAXIMAGE_SAVED && bytes.size() == 8) {
        emit ImageSaved(qFromLittleEndian<quint64>(bytes.constData()));
        return true;
    }
    return false;
}

char CSingleInstance::Send(const QString& key, quint32 message, const QByteArray& bytes, int timeoutMs, bool bWaitHeld)
{
    const QString path = SocketPath(key);
    sockaddr_un address;
    if (path.isEmpty() || !SocketAddress(path, address))
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(message, frame.data());
    qToLittleEndian<quint32>(quint32(bytes.size()), frame.data() + 4);
    frame += bytes;
    bool ok = LimitToDeadline(fd, deadline)
              && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    for (qsizetype sent = 0; ok && sent < frame.size();) {
        const ssize_t n = LimitToDeadline(fd, deadline)
                              ? ::send(fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL)
                              : -1;
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        sent += ok ? n : 0;
    }
    // The answer comes once the first process has handled the message.
    char answer = 0;
    ssize_t got = -1;
    while (ok) {
        got = LimitToDeadline(fd, deadline) ? ::recv(fd, &answer, 1, 0) : -1;
        if (got >= 0 || errno != EINTR)
            break;
    }
    if (ok && got == 1 && answer == ANSWER_HELD && bWaitHeld) {
        // Held back until the user has logged on, or has decided whether to end: that takes as
        // long as it takes.
        const timeval unlimited{};
        ok = ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &unlimited, sizeof unlimited) == 0;
        do
            got = ok ? ::recv(fd, &answer, 1, 0) : -1;
        while (ok && got < 0 && errno == EINTR);
        if (ok && got != 1)
            got = 0;
    }
    // A first process that went without an answer (it died, or was killed) ends the connection,
    // or resets it when it had not read all: its lock is free, or soon will be.
    if (ok && bWaitHeld && (got == 0 || (got < 0 && errno == ECONNRESET))) {
        got = 1;
        answer = ANSWER_ENDING;
    }
    ::close(fd);
    return ok && got == 1 ? answer : 0;
}

CSingleInstance::Handover CSingleInstance::ForwardCommandLine(const QString& key, const QString& cmdLine, int timeoutMs)
{
    QByteArray bytes(2 * cmdLine.size(), Qt::Uninitialized);
    for (int i = 0; i < cmdLine.size(); ++i)
        qToLittleEndian<quint16>(cmdLine[i].unicode(), bytes.data() + 2 * i);
    switch (Send(key, MSG_COPYDATA, bytes, timeoutMs, true)) {
    case ANSWER_HANDLED:
        return Handover::Handled;
    case ANSWER_ENDING:
        return Handover::Ending;
    default:
        return Handover::Nobody;
    }
}

bool CSingleInstance::NotifyImageSaved(const QString& key, quint64 token, int timeoutMs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(token, bytes.data());
    return Send(key, MSG_FAXIMAGE_SAVED, bytes, timeoutMs) == ANSWER_HANDLED;
}

QString CommandLineText(const QStringList& arguments)
{
    static const QRegularExpression option(QStringLiteral("^([-/][^: ]*:)(.*)$"));
    QStringList parts;
    for (const QString& argument : arguments) {
        if (!argument.contains(QLatin1Char(' ')) && !argument.isEmpty()) {
            parts.append(argument);
            continue;
        }
        const QRegularExpressionMatch match = option.match(argument);
        if (match.hasMatch() && match.captured(2).startsWith(QLatin1Char('"')))
            parts.append(argument); // the user's own quotes already hold the value together
        else if (match.hasMatch())
            parts.append(match.captured(1) + QLatin1Char('"') + match.captured(2) + QLatin1Char('"'));
        else
            parts.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}
