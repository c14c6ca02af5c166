#include "CSingleInstance.h"

#include "AppDirs.h"
#include "PrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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
// A lock file that names no listening holder yet belongs to a client between taking its lock and
// making its socket, a moment's work: a start looks again this often, this far apart, before it
// takes the holder for one that does not answer.
constexpr int kUnnamedRounds = 50;
constexpr auto kUnnamedPause = std::chrono::milliseconds(20);
// Holders met one after the other (each gone when its socket was tried) before a start gives up.
constexpr int kChangedHolders = 20;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder of the sockets: the user's runtime folder when it is one of the user's own that
// nobody else may enter, else "ToviFaxC-runtime" in the user's cache folder, made for the user
// alone. Never a shared folder such as /tmp, where another local user could take the names first.
// Empty when neither can be had.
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

// Whether path is a socket this program made in dir (a name of its own, nothing else).
bool IsOwnSocketName(const QString& path, const QString& dir)
{
    static const QRegularExpression name(QStringLiteral("^ToviFaxC-[0-9a-f]{16}\\.sock$"));
    const QFileInfo info(path);
    return !dir.isEmpty() && info.absolutePath() == dir && name.match(info.fileName()).hasMatch();
}

// The address of the socket file at path; false when the path does not fit in one.
bool SocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.contains('\0') || native.contains('\n')
        || size_t(native.size()) >= sizeof address.sun_path)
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

// Whether the process at the other end of a connected socket is this user's: a lock file names
// the socket, and nothing but the user's own client may be handed the user's command lines.
bool PeerIsOwnUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// A command line as it goes on the socket: UTF-16LE, no terminator.
QByteArray CommandLineBytes(const QString& cmdLine)
{
    QByteArray bytes(2 * cmdLine.size(), Qt::Uninitialized);
    for (int i = 0; i < cmdLine.size(); ++i)
        qToLittleEndian<quint16>(cmdLine[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

void Answer(int fd, char answer)
{
    ::send(fd, &answer, 1, MSG_NOSIGNAL);
}

// The holder's lines in a lock file's bytes; only whole lines count.
CSingleInstance::Holder ParseHolder(const QByteArray& bytes)
{
    CSingleInstance::Holder holder;
    const QList<QByteArray> lines = bytes.split('\n');
    // The last piece is what follows the last '\n': never a whole line.
    const qsizetype whole = lines.size() - 1;
    bool ok = false;
    const qint64 pid = whole >= 2 ? lines[0].toLongLong(&ok) : 0;
    if (!ok || pid <= 0)
        return holder;
    holder.pid = pid;
    holder.host = QString::fromUtf8(lines[1]);
    if (whole >= 3)
        holder.socket = QFile::decodeName(lines[2]);
    return holder;
}

CSingleInstance::Holder ReadHolderFile(int fd)
{
    char bytes[8192];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    return n > 0 ? ParseHolder(QByteArray(bytes, int(n))) : CSingleInstance::Holder();
}

} // namespace

// One accepted connection: what it sent and is not yet handled.
struct CSingleInstance::Peer {
    int fd = -1;
    quint64 serial = 0;
    QByteArray bytes;
    std::unique_ptr<QSocketNotifier> notifier;
    // The command line at the front of bytes is held back: it waits, answered ANSWER_HELD, to be
    // handed on.
    bool held = false;
};

CSingleInstance::CSingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_lockPath(QDir(folder).filePath(LockFileName()))
{
}

CSingleInstance::~CSingleInstance()
{
    Release();
}

QString CSingleInstance::DefaultFolder()
{
    return AppDirs::dataDir();
}

bool CSingleInstance::Holder::IsHere() const
{
    return pid > 0 && host == QSysInfo::machineHostName();
}

CSingleInstance::Holder CSingleInstance::ReadHolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(LockFileName())).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Holder();
    const Holder holder = ReadHolderFile(fd);
    ::close(fd);
    return holder;
}

QString CSingleInstance::SocketPath(const QString& folder)
{
    const Holder holder = ReadHolder(folder);
    return holder.IsHere() ? holder.socket : QString();
}

bool CSingleInstance::TryAcquire()
{
    m_strFailure.clear();
    if (m_lockFd >= 0)
        return true;
    QString failedFolder;
    QString reason;
    if (!MakeDirPath(m_folder, failedFolder, reason)) {
        m_strFailure = reason;
        return false;
    }
    // The kernel lets the lock go with its holder, so only a dead holder ever frees it. A holder
    // that ends in order removes the file while it still holds it; a lock taken on a file that was
    // removed meanwhile is no lock of this name, so the name is opened again. On a network folder
    // the lock holds for every computer that shares it (its file system lends flock the server's
    // locks); one that cannot lock at all is told, not run unguarded.
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            m_strFailure = SystemReason(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK)
                m_strFailure = SystemReason(error);
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_lockFd = fd;
            // A holder that was killed left its lines, and its socket: nobody listens there any more.
            const Holder left = ReadHolderFile(fd);
            if (left.IsHere() && IsOwnSocketName(left.socket, RuntimeDir()))
                ::unlink(QFile::encodeName(left.socket).constData());
            if (WriteHolder())
                return true;
            m_strFailure = SystemReason(errno);
            Release();
            return false;
        }
        ::close(fd);
    }
    return false;
}

bool CSingleInstance::WriteHolder()
{
    QByteArray lines = QByteArray::number(qint64(::getpid())) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (!m_socketPath.isEmpty())
        lines += QFile::encodeName(m_socketPath) + '\n';
    return ::ftruncate(m_lockFd, 0) == 0 && ::pwrite(m_lockFd, lines.constData(), size_t(lines.size()), 0) == lines.size();
}

bool CSingleInstance::Listen()
{
    if (m_listenFd >= 0)
        return true;
    if (m_lockFd < 0)
        return false;
    // A name of this process's own: the one before it may still be removing its socket when this
    // one starts.
    const QString dir = RuntimeDir();
    const QString path = dir.isEmpty() ? QString()
                                       : QDir(dir).filePath(QStringLiteral("ToviFaxC-%1.sock")
                                                                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    sockaddr_un address;
    if (path.isEmpty() || !SocketAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only the user may connect: the folder is the user's alone, and so is the socket.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_socketPath = path;
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0 || !WriteHolder()) {
        ::close(fd);
        ::unlink(address.sun_path);
        m_socketPath.clear();
        WriteHolder();
        return false;
    }
    m_listenFd = fd;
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
    // The lock goes first and the socket after it, so that a start always finds one of the two: the
    // socket, which tells it that this process ends, or the lock free.
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_listenFd >= 0) {
        for (int fd; (fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            Answer(fd, ANSWER_ENDING);
            ::close(fd);
        }
        m_listenNotifier.reset();
        ::close(m_listenFd);
        m_listenFd = -1;
        // The name is this process's own: no later holder listens on it.
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    m_socketPath.clear();
}

void CSingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->serial = m_nextSerial++;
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
    TakeMessages(peer);
}

void CSingleInstance::TakeMessages(Peer* peer)
{
    // Nothing more is read from this peer meanwhile: a handler that runs a nested event loop is not
    // entered again for it.
    peer->notifier->setEnabled(false);
    const quint64 serial = peer->serial;
    while (peer->bytes.size() >= 8) {
        const auto* head = reinterpret_cast<const uchar*>(peer->bytes.constData());
        const quint32 message = qFromLittleEndian<quint32>(head);
        const quint32 size = qFromLittleEndian<quint32>(head + 4);
        if (size > kMaxMessageBytes) {
            ClosePeer(peer);
            return;
        }
        if (peer->bytes.size() < qsizetype(8 + size))
            break;
        if (m_bEnding) {
            Answer(peer->fd, ANSWER_ENDING);
            ClosePeer(peer);
            return;
        }
        if (m_bHolding && message == MSG_COPYDATA) {
            // The later start learns at once that it is to wait, not that nobody answers.
            if (!peer->held)
                Answer(peer->fd, ANSWER_HELD);
            peer->held = true;
            return;
        }
        peer->held = false;
        // Each message has the bytes its header counts; what follows is the next one.
        const QByteArray body = peer->bytes.mid(8, qsizetype(size));
        peer->bytes.remove(0, qsizetype(8 + size));
        const bool understood = Dispatch(message, body);
        // The handler may have run event loops in which the connection was closed.
        if (!IsOpen(serial))
            return;
        if (!understood) {
            ClosePeer(peer);
            return;
        }
        Answer(peer->fd, ANSWER_HANDLED);
    }
    peer->notifier->setEnabled(true);
}

bool CSingleInstance::IsOpen(quint64 serial) const
{
    return std::any_of(m_peers.begin(), m_peers.end(), [serial](const auto& peer) { return peer->serial == serial; });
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
        TakeMessages(held->get());
    }
}

bool CSingleInstance::WaitForRelease()
{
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

CSingleInstance::Start CSingleInstance::StartOrHandOver(const QString& cmdLine, int timeoutMs)
{
    const QByteArray bytes = CommandLineBytes(cmdLine);
    int unnamed = 0;
    int changed = 0;
    for (;;) {
        if (TryAcquire())
            return Start::First;
        if (!m_strFailure.isEmpty())
            return Start::NoLock;
        m_holder = ReadHolder(m_folder);
        const bool named = m_holder.pid != 0 && (!m_holder.IsHere() || !m_holder.socket.isEmpty());
        if (!named && ++unnamed < kUnnamedRounds) {
            std::this_thread::sleep_for(kUnnamedPause);
            continue;
        }
        const char answer = m_holder.IsHere() && !m_holder.socket.isEmpty()
                                ? Send(m_holder.socket, MSG_COPYDATA, bytes, timeoutMs, true)
                                : 0;
        if (answer == ANSWER_HANDLED)
            return Start::HandedOver;
        if (answer == ANSWER_ENDING) {
            if (!WaitForRelease())
                return Start::Unanswered;
            continue;
        }
        // The holder may have let go between the look at its lock and the look at its socket, and
        // another may have taken its place.
        if (TryAcquire())
            return Start::First;
        if (!m_strFailure.isEmpty())
            return Start::NoLock;
        const Holder now = ReadHolder(m_folder);
        if ((now.pid != m_holder.pid || now.socket != m_holder.socket) && ++changed < kChangedHolders)
            continue;
        return Start::Unanswered;
    }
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

char CSingleInstance::Send(const QString& socketPath, quint32 message, const QByteArray& bytes, int timeoutMs, bool bWaitHeld)
{
    sockaddr_un address;
    if (!SocketAddress(socketPath, address))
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
              && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && PeerIsOwnUser(fd);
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

CSingleInstance::Handover CSingleInstance::ForwardCommandLine(const QString& folder, const QString& cmdLine, int timeoutMs)
{
    switch (Send(SocketPath(folder), MSG_COPYDATA, CommandLineBytes(cmdLine), timeoutMs, true)) {
    case ANSWER_HANDLED:
        return Handover::Handled;
    case ANSWER_ENDING:
        return Handover::Ending;
    default:
        return Handover::Nobody;
    }
}

bool CSingleInstance::NotifyImageSaved(const QString& folder, quint64 token, int timeoutMs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(token, bytes.data());
    return Send(SocketPath(folder), MSG_FAXIMAGE_SAVED, bytes, timeoutMs) == ANSWER_HANDLED;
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
