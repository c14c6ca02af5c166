#pragma once
// Where the operations of the protocol plug into the connection: the handler of each received
// opcode, and the log-on that goes out again after a reconnect. An operation module fills its
// entries in OpEntries.cpp; an opcode without an entry is ignored on receipt.
#include <QString>
#include <cstdint>
#include <memory>

class Packet;

// Reads what it needs from the packet during the call (the socket deletes it right after).
using PacketHandler = void (*)(Packet* packet);
PacketHandler FindPacketHandler(uint8_t opcode);

// The log-on reply (opcode 130) when no log-on window is registered; receives a copy, which the
// connection deletes afterwards.
extern const PacketHandler kLoginReplyHandler;

// The log-on request that opens a new connection, with the logged-on user's log-on id and stored
// password digest; none when it cannot be written.
using ReLogOn = std::unique_ptr<Packet> (*)(const QString& loginId, const QString& passwordDigest);
extern const ReLogOn kReLogOn;
