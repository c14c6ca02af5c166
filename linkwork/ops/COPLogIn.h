#pragma once
// The log-on request (opcode 129).
#include <QString>
#include <memory>

class Packet;

class COPLogIn
{
public:
    // The client's version as the server compares it: 3.7.0, major, minor and build in the three
    // highest bytes.
    static constexpr unsigned int CLIENT_VERSION = 0x03070000;
    static constexpr unsigned int OP_LOGIN = 129;

    // Queues the request: user, password digest and, for a domain log-on, the domain and the
    // password as typed (a single blank each otherwise). False, with nothing queued, when the
    // user, the digest or the typed password cannot be written exactly in the wire code page:
    // the server must never receive a log-on carrying an altered name or password.
    static bool SendLogIn(const QString& user, const QString& digest, bool domainMode,
                          const QString& plainPassword, const QString& domain);
    // The same request, not queued: none when it cannot be written exactly.
    static std::unique_ptr<Packet> LogInPacket(const QString& user, const QString& digest, bool domainMode,
                                               const QString& plainPassword, const QString& domain);
};
