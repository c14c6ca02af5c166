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
    // Everything sent to the connection so far has gone to the system.
    using WrittenHandler = std::function<void(int connection)>;

    // onWritten comes from the event loop, never from inside Send.
    DemoListener(FrameHandler onFrame, DropHandler onDrop, WrittenHandler onWritten = nullptr);
    ~DemoListener() override;

    // False when 127.0.0.1 cannot be listened on; port 0 lets the kernel pick one.
    bool Listen(uint16_t port = 0);
    // Listens on a socket already listening (its own from here on); false when it is none.
    bool ListenOn(qintptr descriptor);
    uint16_t Port() const;

    // Writes one frame to the connection, as much of it to the system at once as it takes (the
    // rest follows from the event loop); true when everything sent to it so far went to the system,
    // false when some waits, or the connection has gone.
    bool Send(int connection, uint8_t opcode, const Bytes& body);

private:
    struct Peer {
        QTcpSocket* socket = nullptr;
        Bytes pending;
    };

    void Accept();
    void Read(int connection);

    FrameHandler m_onFrame;
    DropHandler m_onDrop;
    WrittenHandler m_onWritten;
    QTcpServer* m_server = nullptr;
    std::map<int, Peer> m_peers;
    int m_lastConnection = 0;
};
