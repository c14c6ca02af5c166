#pragma once
// Resolves a host name to its IPv4 addresses on a thread of its own, so that no event loop waits
// for the name service; the answer is delivered on the receiver's thread through its event loop.
//
// A name service may take seconds, or never answer, longer than the owner waits between asking
// again (the connection is re-made every second while it is down): a look-up asked for again while
// a thread still resolves the same name takes that thread's answer instead of starting over. A
// look-up for another name starts at once on a thread of its own; the answer of a thread whose
// name is no longer wanted is dropped when it comes.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

class CHostLookup {
public:
    // The addresses in network byte order, in the name service's order; empty when the name is
    // unknown or the service failed.
    using Done = std::function<void(const std::vector<uint32_t>& addresses)>;
    // The name service's function: the IPv4 addresses of an ASCII name, in its order.
    using Resolver = std::vector<uint32_t> (*)(const QByteArray& name);

    CHostLookup() = default;
    ~CHostLookup();
    CHostLookup(const CHostLookup&) = delete;
    CHostLookup& operator=(const CHostLookup&) = delete;

    // Starts resolving name (ASCII, as the name service takes it); done runs later on receiver's
    // thread, once, unless Abort came first or the receiver is gone. A look-up still wanted is
    // replaced by this one. One receiver serves an object for its whole life.
    void Start(const QByteArray& name, QObject* receiver, Done done);
    // No answer is delivered until the next Start.
    void Abort();
    // Whether an answer is wanted: a look-up was started and neither answered nor aborted.
    bool IsRunning() const;

    // Puts resolver in the place of the system's name service (getaddrinfo) for every look-up
    // started from now on; null puts the system's back. Returns the one it replaces.
    static Resolver SetResolver(Resolver resolver);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;       // made at the first Start; shared with its thread
};
