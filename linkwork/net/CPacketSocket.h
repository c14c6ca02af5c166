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
    // Dropped (and freed when handed over) while the state is closed. It goes out on the connection
    // up as it is queued (or, before the first connection, on that one) or not at all: the end of
    // a connection drops whatever it leaves unwritten.
    void SendPacket(Packet* packet, bool handedOver);

    // Frames that only make sense together (a file and the record that names it) are queued as
    // one group, whose fate the sender asks for later: written once every frame of it went to
    // the kernel whole; dropped as soon as one of them is dropped (queued while closed, cleared,
    // left unwritten by the end of the connection), and then its frames still queued are dropped
    // with it, so the peer never gets the tail of a group without its head.
    // A group bound to a connection (its ConnectionNumber) is also dropped when that connection is
    // not up as its frames are queued, or its peer has closed its side by then (the server closes
    // only to end the connection, so what the kernel would still take then it never reads).
    enum GroupFate { GROUP_PENDING, GROUP_WRITTEN, GROUP_DROPPED };
    unsigned int BeginGroup();
    unsigned int BeginGroupOn(uint64_t connection);
    void SendPacket(Packet* packet, bool handedOver, unsigned int group);
    // The fate so far; a final fate (written or dropped) is forgotten once told. An unknown group
    // counts as dropped.
    GroupFate TakeGroupFate(unsigned int group);
    // Bytes of the oldest queued frame still to send; 0 while what is queued waits for the opening's
    // answer.
    uint32_t GetPendingSize();
    // The peer accepted the request the connection opened with (MakeOpening): what was queued
    // behind it goes out now. Until then nothing but the opening is sent on the connection: the
    // peer would drop it, or carry it out behind an opening it refuses.
    void OpeningAccepted();
    // Sends up to maxBytes (rounded up to the granularity), across frames; false when not
    // connected or on a send error other than a full send buffer, which sets the busy flag and
    // returns true.
    bool SendData(unsigned int maxBytes, unsigned int granularity);
    bool IsBusy() const { return m_busy.load(); }
    // Drops every queued packet of the opcode none of whose bytes went out; the frame already being
    // sent goes on.
    void ClearSend(int opcode);

    uint8_t GetState() const { return m_state.load(); }
    // Both from the one number the socket keeps (m_connection), which no other connection of this
    // socket has. The connection whose message is in hand, while it is up: the one up, but 0 while
    // none is and while the last messages of one that ended are handled (see CloseKeepingRest): an
    // answer among them holds on no connection.
    uint64_t ConnectionNumber() const { return m_handlingRest ? 0 : ConnectionUp(); }
    // The connection what is queued now goes out on: the one up, also while the last messages of
    // one that ended are handled; 0 while none is up.
    uint64_t ConnectionUp() const { return m_state.load() == STATE_CONNECTED ? m_connection.load() : 0; }

    // Closes a connection whose peer hung up while a handler waits for the user (IsDraining,
    // IsReceiving), keeping what the peer sent before its close: that is handled, and the end told
    // (HandleDisconnected), once the waiting handler has returned, in the order it came and ahead
    // of anything a new connection brings, whose reading waits until then. A new connection can be
    // made at once.
    void CloseKeepingRest();

    // For the send thread: waits until packets are queued or the connection came up, or timeoutMs.
    void WaitForSendWork(int timeoutMs) { m_sendWork.Wait(timeoutMs); }
    void WakeSender() { m_sendWork.Set(); }

protected:
    void OnConnect(int error) override;
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;
    void OnHangup(int error) override;

    virtual void HandleConnected() = 0;
    // The request a new connection opens with (a log-on), or none: asked as the connection comes
    // up, and put at the head of the queue before anything can be sent on it, so that the peer
    // reads it ahead of every frame queued before. It belongs to that connection: when it ends
    // before all of the opening went out, the opening goes with it.
    virtual std::unique_ptr<Packet> MakeOpening();
    // A connection that was up has ended (closed here or by the peer); once per connection, with
    // the number it had (ConnectionUp) while it was up.
    virtual void HandleDisconnected(uint64_t /*connection*/) {}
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
    // Under m_lock: the state becomes closed; the number of a connection that ended that
    // HandleDisconnected was not yet told of, else 0. The number is still that connection's: it
    // changes only when the descriptor is closed or the next connection comes up.
    uint64_t TakeEnd();
    // Under m_lock, as the socket closes or its peer closed: when a connection that was up ended
    // (connectionEnded), nothing more goes out on it: every frame not yet written is dropped (none
    // is kept for the next connection), and so is every group with frames still to write.
    void EndConnection(bool connectionEnded);
    // Closes the descriptor and ends the connection under m_lock, and moves the number on; the
    // number of a connection that ended that HandleDisconnected was not yet told of, else 0.
    uint64_t CloseAndEnd();
    struct Queued;
    // Under m_lock: takes every queued frame that matches out of the queue and frees it, except
    // the frame being sent; the groups of those taken are dropped.
    void RemoveFrames(const std::function<bool(const Queued&)>& match);
    // Under m_lock: a frame of the group will never be written.
    void DropGroup(unsigned int group);

    std::atomic<uint8_t> m_state{STATE_NEW};
    bool m_endUnreported = false;   // the peer hung up; HandleDisconnected waits for the close
    // Guards the queue, its groups and the state changes made while sending or closing.
    std::recursive_mutex m_lock;
    std::atomic<bool> m_busy{false};
    struct Queued {
        Packet* packet;
        unsigned int group;   // 0 for none
        bool opening = false;   // of the connection up: it never goes out on another
    };
    // Oldest first. The frame being sent is the first, of which m_sendOffset bytes went out; while
    // none did, it is whole, and anything may still go ahead of it.
    std::deque<Queued> m_sendQueue;
    uint32_t m_sendOffset = 0;
    // The connection up opened with a request whose answer has not come: only opening frames go.
    bool m_openingUnanswered = false;
    struct Group {
        unsigned int unwritten = 0;
        bool dropped = false;
        bool bound = false;       // to the connection below
        uint64_t connection = 0;
    };
    std::map<unsigned int, Group> m_groups;
    unsigned int m_lastGroup = 0;
    CEvent m_sendWork;

    // Receiving, on the user-interface thread only.
    char m_saved[5] = {};
    uint32_t m_savedCount = 0;
    Packet* m_receivePacket = nullptr;
    uint32_t m_receivedCount = 0;
    std::unique_ptr<char[]> m_receiveBuffer;
    // The connection's number: it grows as a connection comes up and again as the descriptor is
    // closed, so the connection up has a number no other had, and a walk of what was read stops
    // when it changed under a handler (which closed, and perhaps connected again). Changed on the
    // user-interface thread under m_lock; read anywhere.
    std::atomic<uint64_t> m_connection{0};
    // What CloseKeepingRest kept of a connection that ended, and whether its end is still to tell.
    struct EndedStream {
        std::vector<char> bytes;
        uint64_t endUnreported = 0;   // the connection's number while its end is still to tell
    };
    // The streams CloseKeepingRest kept, in the order they ended; the first is that of the walk
    // whose stream is m_connection's value restStream - 1 (0: none kept).
    uint64_t m_restStream = 0;
    std::deque<EndedStream> m_rests;
    bool m_handlingRest = false;
};
