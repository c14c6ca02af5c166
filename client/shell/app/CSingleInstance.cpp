#include "CSingleInstance.h"

#include "AppDirs.h"
#include "PrivateDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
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

} // namespace

CSingleInstance::CSingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_key(key), m_lock(RuntimePath(key, ".lock"))
{
    // Only a dead holder makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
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
    if (m_lock.fileName().isEmpty())
        return false;
    return m_lock.isLocked() || m_lock.tryLock(0);
}

bool CSingleInstance::Listen()
{
    if (m_server)
        return true;
    const QString path = SocketPath(m_key);
    if (path.isEmpty())
        return false;
    // A socket file left by a process that died; the lock says no live one uses it.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return false;
    connect(server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    m_server = std::move(server);
    return true;
}

void CSingleInstance::Release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("handled").toBool())
                return;
            if (socket->bytesAvailable() < 8)
                return;
            uchar head[8];
            socket->peek(reinterpret_cast<char*>(head), 8);
            const quint32 message = qFromLittleEndian<quint32>(head);
            const quint32 size = qFromLittleEndian<quint32>(head + 4);
            if (size > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < qint64(8 + size))
                return;
            socket->read(8);
            const QByteArray bytes = socket->read(size);
            socket->setProperty("handled", true);
            if (!Dispatch(message, bytes)) {
                socket->abort();
                return;
            }
            socket->write("\1", 1);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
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

bool CSingleInstance::Send(const QString& key, quint32 message, const QByteArray& bytes, int timeoutMs)
{
    const QString path = SocketPath(key);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(message, frame.data());
    qToLittleEndian<quint32>(quint32(bytes.size()), frame.data() + 4);
    socket.write(frame + bytes);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer comes once the first process has handled the message.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == "\1";
}

bool CSingleInstance::ForwardCommandLine(const QString& key, const QString& cmdLine, int timeoutMs)
{
    QByteArray bytes(2 * cmdLine.size(), Qt::Uninitialized);
    for (int i = 0; i < cmdLine.size(); ++i)
        qToLittleEndian<quint16>(cmdLine[i].unicode(), bytes.data() + 2 * i);
    return Send(key, MSG_COPYDATA, bytes, timeoutMs);
}

bool CSingleInstance::NotifyImageSaved(const QString& key, quint64 token, int timeoutMs)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(token, bytes.data());
    return Send(key, MSG_FAXIMAGE_SAVED, bytes, timeoutMs);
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
        if (match.hasMatch())
            parts.append(match.captured(1) + QLatin1Char('"') + match.captured(2) + QLatin1Char('"'));
        else
            parts.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}
