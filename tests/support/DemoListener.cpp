#include "DemoListener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr uint32_t kMaxBody = 2000000;
}

DemoListener::DemoListener(FrameHandler onFrame, DropHandler onDrop, WrittenHandler onWritten)
    : m_onFrame(std::move(onFrame)), m_onDrop(std::move(onDrop)), m_onWritten(std::move(onWritten)),
      m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &DemoListener::Accept);
}

DemoListener::~DemoListener()
{
    for (auto& [connection, peer] : m_peers)
        peer.socket->disconnect(this);
}

bool DemoListener::Listen(uint16_t port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool DemoListener::ListenOn(qintptr descriptor)
{
    return m_server->setSocketDescriptor(descriptor);
}

uint16_t DemoListener::Port() const
{
    return m_server->serverPort();
}

bool DemoListener::Send(int connection, uint8_t opcode, const Bytes& body)
{
    const auto found = m_peers.find(connection);
    if (found == m_peers.end())
        return false;
    QTcpSocket* socket = found->second.socket;
    // Ended, its drop not told yet (that comes from the event loop): nothing more goes to it.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const Bytes frame = TestFaxServer::EncodeFrame(opcode, body);
    socket->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    // Written to the system now, not when the event loop comes round: what the server counts as
    // handed over must have left it, whatever becomes of the server right after.
    socket->flush();
    return socket->bytesToWrite() == 0;
}

void DemoListener::Accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int connection = ++m_lastConnection;
        m_peers[connection].socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { Read(connection); });
        // Told from the event loop, and only when nothing waits then: a frame sent meanwhile may
        // still wait.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] {
            QMetaObject::invokeMethod(
                this,
                [this, connection] {
                    const auto found = m_peers.find(connection);
                    if (m_onWritten && found != m_peers.end() && found->second.socket->bytesToWrite() == 0)
                        m_onWritten(connection);
                },
                Qt::QueuedConnection);
        });
        // From the event loop: a write the peer refuses ends the connection inside Send, and the
        // office that sent goes on with the connection's session and frames read before.
        connect(
            socket, &QTcpSocket::disconnected, this,
            [this, connection] {
                const auto found = m_peers.find(connection);
                if (found == m_peers.end())
                    return;
                found->second.socket->deleteLater();
                m_peers.erase(found);
                m_onDrop(connection);
            },
            Qt::QueuedConnection);
    }
}

void DemoListener::Read(int connection)
{
    auto found = m_peers.find(connection);
    if (found == m_peers.end())
        return;
    const QByteArray bytes = found->second.socket->readAll();
    found->second.pending.insert(found->second.pending.end(), bytes.begin(), bytes.end());
    // Frames are handed on one by one; a handler may send, never close, so the peer stays.
    while (true) {
        Bytes& pending = m_peers[connection].pending;
        if (pending.size() < 6)
            return;
        const uint32_t length =
            uint32_t(pending[1]) | uint32_t(pending[2]) << 8 | uint32_t(pending[3]) << 16 | uint32_t(pending[4]) << 24;
        if (pending[0] != 0xF3 || length == 0 || length - 1 > kMaxBody) {
            m_peers[connection].socket->abort();
            return;
        }
        if (pending.size() < 5 + size_t(length))
            return;
        const uint8_t opcode = pending[5];
        const Bytes body(pending.begin() + 6, pending.begin() + 5 + long(length));
        pending.erase(pending.begin(), pending.begin() + 5 + long(length));
        m_onFrame(connection, opcode, body);
        if (m_peers.find(connection) == m_peers.end())
            return;
    }
}
