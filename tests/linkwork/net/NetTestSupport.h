#pragma once
// Shared pieces of the connection tests: a packet socket that records what it is given, and
// helpers to build frames and read packets.
#include "CPacketSocket.h"
#include "Packet.h"
#include "TestFaxServer.h"
#include "TestPump.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Bytes = TestFaxServer::Bytes;

struct ReceivedPacket {
    int notification;    // which OnReceive call dispatched it
    uint8_t opcode;
    Bytes body;

    bool operator==(const ReceivedPacket& o) const { return opcode == o.opcode && body == o.body; }
};

inline std::ostream& operator<<(std::ostream& out, const ReceivedPacket& p)
{
    return out << "op " << int(p.opcode) << " (" << p.body.size() << " bytes)";
}

inline Bytes BodyOf(const Packet* packet)
{
    return Bytes(packet->pBuffer, packet->pBuffer + packet->size);
}

class RecordingPacketSocket : public CPacketSocket {
public:
    std::vector<ReceivedPacket> packets;
    std::vector<int> errors;
    int connects = 0;
    int notifications = 0;
    // Each end told: the connection's number, and how many packets had been handled by then.
    std::vector<std::pair<uint64_t, size_t>> ends;
    std::function<void(const Packet*)> onPacket;   // runs inside the dispatch
    std::function<std::unique_ptr<Packet>()> opening;   // what each new connection opens with

    bool ConnectTo(uint16_t port)
    {
        if (!Create(0, SOCKTYPE_STREAM, ALL_EVENTS, "127.0.0.1") || !Connect("127.0.0.1", port))
            return false;
        return PumpUntil([this] { return GetState() == STATE_CONNECTED; });
    }

protected:
    void HandleConnected() override { ++connects; }
    void HandleDisconnected(uint64_t connection) override { ends.emplace_back(connection, packets.size()); }
    std::unique_ptr<Packet> MakeOpening() override { return opening ? opening() : nullptr; }
    void OnError(int code) override { errors.push_back(code); }
    bool PacketReceived(Packet* packet) override
    {
        packets.push_back({notifications, packet->opcode, BodyOf(packet)});
        if (onPacket)
            onPacket(packet);
        return true;
    }
    void OnReceive(int error) override
    {
        ++notifications;
        CPacketSocket::OnReceive(error);
    }
};

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Sequence(size_t n, uint8_t start = 0)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(start + i);
    return out;
}
