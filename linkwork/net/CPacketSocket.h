#pragma once
// Turns the byte stream of the server connection into packets and back. The user-interface
// thread queues packets and receives notifications; the send thread drains the queue frame by
// frame. Received frames are reassembled however the stream splits them and handed to the
// derived class one complete packet at a time.
#include "CAsyncSocketEx.h"
#include "CEvent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Packet;

class CPacketSocket : public CAsyncSocketEx {
public:
    static constexpr uint32_t MAX_BODY = 2000000;
    static constexpr uint8_t PROTOCOL = 0xF3;
    enum : uint8_t { STATE_NEW = 0, STATE_CONNECTED = 1, STATE_CLOSED = 255 };
    // Framing errors given to OnError.
    enum : int { ERR_PROTOCOL = 1, ERR_TOO_LARGE = 2 };

    CPacketSocket();
    ~CPacketSocket() override;

    void Close() override;
    bool Connect(const char* host, unsigned int port) override;

    // Queues a packet: a copy unless handedOver, in which case the socket owns and frees it.
    // Dropped (and freed when handed over) while the state is closed.
    void SendPacket(Packet* packet, bool handedOver);

    // Frames that only make sense together (a file and the record that names it) are queued as
    // one group, whose fate the sender asks for later: written once every frame of it went to
    // the kernel whole; dropped as soon as one of them is dropped (queued while closed, cleared,
    // cut off by a close), and then its frames still queued are dropped with it, so the peer
    // never gets the tail of a group without its head.
    // A group bound to a connection (its ConnectionNumber) goes out on that connection or not at
    // all: it is dropped when that connection is not up as its frames are queued, when the
    // connection ends with some of them unwritten (never kept for the next one), and when the peer
    // has closed its side before they are written. The server closes only to end the connection,
    // so what the kernel would still take then it never reads.
    enum GroupFate { GROUP_PENDING, GROUP_WRITTEN, GROUP_DROPPED };
    unsigned int BeginGroup();
    unsigned int BeginGroupOn(uint64_t connection);
    void SendPacket(Packet* packet, bool handedOver, unsigned int group);
    // The fate so far; a final fate (written or dropped) is forgotten once told. An unknown group
    // counts as dropped.
    GroupFate TakeGroupFate(unsigned int group);
    // Bytes of the frame in hand still to send, else the frame size of the oldest queued packet;
    // 0 while the queue is held.
    uint32_t GetPendingSize();
    // Sends up to maxBytes (rounded up to the granularity), across frames; false when not
    // connected, while the queue is held, or on a send error other than a full send buffer, which
    // sets the busy flag and returns true.
    bool SendData(unsigned int maxBytes, unsigned int granularity);
    bool IsBusy() const { return m_busy.load(); }
    // Drops every queued packet of the opcode; the frame already being sent goes on.
    void ClearSend(int opcode);
    // Drops every packet of the opcode none of whose bytes went out: the queued ones and the
    // frame in hand when it has not begun.
    void DropUnsent(int opcode);

    uint8_t GetState() const { return m_state.load(); }
    // Which connection is up: a number no other connection of this socket has; 0 while none is,
    // and while the last messages of one that ended are handled (see CloseKeepingRest): an answer
    // among them holds on no connection.
    uint64_t ConnectionNumber() const
    {
        return m_state.load() == STATE_CONNECTED && !m_handlingRest ? m_connectionsMade : 0;
    }

    // Closes a connection whose peer hung up while a handler waits for the user (IsDraining,
    // IsReceiving), keeping what the peer sent before its close: that is handled, and the end told
    // (HandleDisconnected), once the waiting handler has returned, in the order it came and ahead
    // of anything a new connection brings, whose reading waits until then. A new connection can be
    // made at once.
    void CloseKeepingRest();

    // Queues what opening queues (it runs here) ahead of every frame queued before, and lets a
    // held queue go (see HoldQueueOnConnect).
    void OpenQueue(const std::function<void()>& opening);

    // For the send thread: waits until packets are queued or the connection came up, or timeoutMs.
    void WaitForSendWork(int timeoutMs) { m_sendWork.Wait(timeoutMs); }
    void WakeSender() { m_sendWork.Set(); }

protected:
    // From now on each new connection's queue is held until OpenQueue, so that the request the
    // derived class opens a connection with (a log-on) is the first the peer reads, ahead of
    // frames queued before the connection came up.
    void HoldQueueOnConnect() { m_holdOnConnect = true; }

    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;
    void OnHangup(int error) override;

    virtual void HandleConnected() = 0;
    // A connection that was up has ended (closed here or by the peer); once per connection.
    virtual void HandleDisconnected() {}
    virtual void OnError(int code) = 0;
    // One complete received packet, deleted by the socket right after; false ends the reading
    // of the bytes at hand.
    virtual bool PacketReceived(Packet* packet) = 0;

private:
    void ResetReceive();
    // Dispatches the frames in bytes from at on; a frame begun at the end waits for the next bytes.
    // False when a handler returned false, or closed the connection whose walk is stream; stream 0
    // walks the rest of a connection that ended, which no close stops.
    bool Walk(const char* bytes, uint32_t count, uint32_t& at, uint64_t stream);
    // The walk of the connection set aside by CloseKeepingRest, its handler returned: the rest of
    // what it read (bytes), then what was kept, then the end.
    void FinishRest(const char* bytes, uint32_t count);
    // Under m_lock: the state becomes closed; true when a connection ended that HandleDisconnected
    // was not yet told of.
    bool TakeEnd();
    void TakeNextFrame();
    // Under m_lock: a frame of the group will never be written.
    void DropGroup(unsigned int group);
    // Under m_lock: the connection ends, or its peer has closed: every group bound to it that is
    // not written whole is dropped, the frame in hand with it.
    void DropBoundGroups();
    // Under m_lock: a group bound to a connection has frames still to write.
    bool HasBoundFramesToWrite() const;
    // Under m_lock: the connection ended; what it cannot finish is dropped.
    void EndConnection();
    // Closes the descriptor and ends the connection under m_lock, then numbers the next one; true
    // when a connection ended that HandleDisconnected was not yet told of.
    bool CloseAndEnd();
    // Under m_lock: the frame in hand is forgotten.
    void FreeFrameInHand();

    std::atomic<uint8_t> m_state{STATE_NEW};
    bool m_endUnreported = false;   // the peer hung up; HandleDisconnected waits for the close
    // Guards the queue, the frame in hand and the state changes made while sending or closing.
    std::recursive_mutex m_lock;
    std::atomic<bool> m_busy{false};
    char* m_sendBuffer = nullptr;
    uint32_t m_sendSize = 0;
    uint32_t m_sendOffset = 0;
    struct Queued {
        Packet* packet;
        unsigned int group;   // 0 for none
    };
    std::deque<Queued> m_sendQueue;
    struct Group {
        unsigned int unwritten = 0;
        bool dropped = false;
        bool started = false;   // some of its bytes went to the kernel on the current connection
        bool bound = false;       // to the connection below
        uint64_t connection = 0;
    };
    // Under m_lock: drops the groups with frames still to write whose flag is set.
    void DropUnwrittenGroups(bool Group::*which);
    std::map<unsigned int, Group> m_groups;
    unsigned int m_sendGroup = 0;     // the group of the frame in hand, 0 for none
    uint8_t m_sendOpcode = 0;         // the opcode of the frame in hand
    unsigned int m_lastGroup = 0;
    bool m_holdOnConnect = false;
    bool m_held = false;              // the queue waits for OpenQueue
    bool m_opening = false;           // OpenQueue runs: frames queued now go ahead of the others
    size_t m_openingAt = 0;           // where the next of them goes in the queue
    CEvent m_sendWork;

    // Receiving, on the user-interface thread only.
    char m_saved[5] = {};
    uint32_t m_savedCount = 0;
    Packet* m_receivePacket = nullptr;
    uint32_t m_receivedCount = 0;
    std::unique_ptr<char[]> m_receiveBuffer;
    uint64_t m_connection = 0;   // grows with every Close: a walk stops when a handler closed
    uint64_t m_connectionsMade = 0;
    // What CloseKeepingRest kept of a connection that ended, and whether its end is still to tell.
    struct EndedStream {
        std::vector<char> bytes;
        bool endUnreported = false;
    };
    // The streams CloseKeepingRest kept, in the order they ended; the first is that of the walk
    // whose stream is m_connection's value restStream - 1 (0: none kept).
    uint64_t m_restStream = 0;
    std::deque<EndedStream> m_rests;
    bool m_handlingRest = false;
};
