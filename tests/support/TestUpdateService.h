#pragma once
// The fax server's update service on 127.0.0.1 over UDT (a port the kernel chooses): for every
// connection it reads the request byte, then answers with the size (signed 32-bit, little-endian),
// the kind byte and the payload as the reply says. It writes the bytes with its own code, so that
// a fault in the program's reading cannot hide behind the same fault here.
#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class TestUpdateService {
public:
    struct Reply {
        int32_t size = 0;
        uint8_t kind = 2;
        QByteArray payload;        // sent whole unless cut
        bool sendKind = true;      // false: the connection ends after the size
        qint64 cutAfter = -1;      // >= 0: only that many payload bytes, then the connection ends
        bool stallAfterCut = false; // with cutAfter: the connection stays open until Stop
    };

    explicit TestUpdateService(Reply reply);
    ~TestUpdateService();
    TestUpdateService(const TestUpdateService&) = delete;
    TestUpdateService& operator=(const TestUpdateService&) = delete;

    int Port() const { return m_port; }
    // The request bytes received so far, one per connection.
    QByteArray Requests() const;
    int Connections() const { return m_connections; }
    // Ends a stalled connection and the service.
    void Stop();

private:
    void Serve();
    void Answer(int socket);

    Reply m_reply;
    int m_listener = -1;
    std::atomic<int> m_current{-1}; // the connection being answered
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QByteArray m_requests;
    std::thread m_thread;
};
