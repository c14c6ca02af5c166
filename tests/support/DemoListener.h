#pragma once
// The demo fax server's network side: listens on 127.0.0.1 (a port the kernel picks) and serves
// any number of client connections at once, as a fax office serves several desks. Each
// connection's bytes are cut into frames (protocol byte, uint32 little-endian length counting the
// opcode, opcode, body) and handed on with the connection's number; a connection that sends bytes
// that are no frame is closed. Runs on the thread that owns it (its event loop).
#include "TestFaxServer.h"

#include <QObject>

#include <functional>
#include <map>

class QTcpServer;
class QTcpSocket;

class DemoListener : public QObject {
public:
    using Bytes = TestFaxServer::Bytes;
    using FrameHandler = std::function<void(int connection, uint8_t opcode, const Bytes& body)>;
    using DropHandler = std::function<void(int connection)>;

    DemoListener(FrameHandler onFrame, DropHandler onDrop);
    ~DemoListener() override;

    // False when 127.0.0.1 cannot be listened on; port 0 lets the kernel pick one.
    bool Listen(uint16_t port = 0);
    uint16_t Port() const;

    // Queues one frame to the connection; nothing when it has gone.
    void Send(int connection, uint8_t opcode, const Bytes& body);

private:
    struct Peer {
        QTcpSocket* socket = nullptr;
        Bytes pending;
    };

    void Accept();
    void Read(int connection);

    FrameHandler m_onFrame;
    DropHandler m_onDrop;
    QTcpServer* m_server = nullptr;
    std::map<int, Peer> m_peers;
    int m_lastConnection = 0;
};
