#pragma once
// An asynchronous TCP client socket: non-blocking POSIX socket whose connect, read, write and
// close events arrive as calls of the virtual On... members on the thread that created it
// (through that thread's Qt event loop). Send may be called from another thread; the caller keeps
// Close from running at the same time.
//
// Events follow the classic asynchronous-socket contract the derived classes rely on:
// OnConnect once per connect attempt (with an error code on failure), then OnSend once the
// connection can take data; OnReceive when data (or the end of the stream) is waiting, again only
// after Receive was called; OnClose once when the peer closed or the connection failed. While an
// OnReceive handler runs (it may wait for the user in a nested event loop) no further OnReceive
// comes, but the end of the connection is still noticed: OnHangup comes at once, from inside that
// handler's event loop, so that the handler learns nothing can be sent any more. What the peer sent
// before its close is still read, through OnReceive once the handler returned, and OnClose comes
// only after all of it (until then IsDraining holds, and the descriptor is still wanted).
#include "CHostLookup.h"

#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QObject;
class QSocketNotifier;
struct iovec;

class CAsyncSocketEx {
public:
    enum : long { FD_READ = 0x01, FD_WRITE = 0x02, FD_CONNECT = 0x10, FD_CLOSE = 0x20 };
    static constexpr int SOCKTYPE_STREAM = 1;
    static constexpr long ALL_EVENTS = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

    CAsyncSocketEx();
    virtual ~CAsyncSocketEx();
    CAsyncSocketEx(const CAsyncSocketEx&) = delete;
    CAsyncSocketEx& operator=(const CAsyncSocketEx&) = delete;

    // A new stream socket bound to address (dotted IPv4) and port; a null or empty address leaves
    // it unbound. Any socket held before is closed first. False with GetLastError set on failure.
    bool Create(unsigned int port = 0, int type = SOCKTYPE_STREAM, long events = ALL_EVENTS,
                const char* address = nullptr);
    // Starts connecting to host (dotted address or name in the wire code page, resolved without
    // blocking) and port; true when the attempt started. The outcome arrives through OnConnect.
    virtual bool Connect(const char* host, unsigned int port);
    // Bytes accepted, or -1 (GetLastError: WOULDBLOCK when the send buffer is full). Never raises
    // SIGPIPE.
    virtual int Send(const void* data, int length, int flags = 0);
    // Send of several pieces in one call, in order; the same results.
    int SendV(const iovec* pieces, int count);
    // Bytes read; 0 when the peer closed; -1 on error or when nothing is waiting.
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual void Close();
    // Selects which events are delivered; 0 stops all of them.
    bool AsyncSelect(long events);

    bool IsOpen() const { return m_fd.load() >= 0; }
    // The IPv4 address (network byte order) the last connect went to, its name looked up; 0 before
    // any. Kept when the socket is closed and made anew.
    uint32_t ConnectAddress() const { return m_connectAddress; }
    // Whether a connect is under way: its host name being looked up, or the connection opening.
    bool IsConnecting() const { return m_connecting || m_lookup.IsRunning(); }
    // Whether the peer ended the connection (OnHangup came) and what it sent before is still being
    // read: OnClose comes once it all was. Closing the socket now would lose it.
    bool IsDraining() const { return m_hangup && !m_closeReported; }
    // Whether an OnReceive handler runs (perhaps waiting for the user in a nested event loop).
    bool IsReceiving() const { return m_dispatching; }
    // While held, nothing is read and OnReceive does not come, across Close and Create: what a new
    // connection brings waits until the last messages of one that ended were handled. The end of a
    // connection held is still noticed (OnHangup, IsDraining), as inside a read handler. Let go,
    // the connection up is read again.
    void HoldReading(bool hold);
    // Waits up to timeoutMs for room in the send buffer; callable from any thread.
    bool WaitWritable(int timeoutMs) const;
    // Whether the peer has ended its side of the connection, or the connection failed, whatever
    // is still unread here; true without a socket. Callable from any thread.
    bool PeerHasClosed() const;

    // The errno of this thread's last failed call.
    static int GetLastError();
    static const int WOULDBLOCK;

protected:
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnClose(int error);
    // The peer ended the connection while an OnReceive handler runs; OnClose follows later.
    virtual void OnHangup(int error);

private:
    void EnsureNotifiers();
    bool StartConnect(uint32_t address, unsigned int port);
    void ReadActivated();
    void WriteActivated();
    void HangupActivated();
    // Watches for the end of the connection up (see HangupActivated).
    void WatchHangup();
    void ReportClose();
    void ConnectFailed(int error);

    std::atomic<int> m_fd{-1};
    long m_events = ALL_EVENTS;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    // Readable when the peer closed or the connection failed, whatever is still unread: watched
    // while a read handler runs, when the read notifier is off.
    int m_hangupFd = -1;
    std::unique_ptr<QSocketNotifier> m_hangupNotifier;
    std::unique_ptr<QObject> m_context;      // receiver of host-name look-ups and late failures
    CHostLookup m_lookup;
    uint64_t m_generation = 0;               // grows with every Create and Close
    uint32_t m_connectAddress = 0;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_receiveCalled = false;
    bool m_peerClosed = false;               // the end of the stream was read
    bool m_hangup = false;                   // the end was noticed during a read handler
    bool m_closeReported = false;
    bool m_dispatching = false;              // an OnReceive handler runs
    bool m_readHeld = false;
    int m_closeError = 0;
};
