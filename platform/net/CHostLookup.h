#pragma once
// Resolves a host name to its IPv4 addresses on a thread of its own, so that no event loop waits
// for the name service; the answer is delivered on the receiver's thread through its event loop.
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

    CHostLookup() = default;
    ~CHostLookup();
    CHostLookup(const CHostLookup&) = delete;
    CHostLookup& operator=(const CHostLookup&) = delete;

    // Starts resolving name (ASCII, as the name service takes it); done runs later on receiver's
    // thread unless Abort came first or the receiver is gone. A look-up still running is aborted.
    void Start(const QByteArray& name, QObject* receiver, Done done);
    // The running look-up's answer is never delivered.
    void Abort();
    // Whether a look-up was started and neither answered nor aborted.
    bool IsRunning() const;

private:
    struct Pending;
    std::shared_ptr<Pending> m_pending;     // the last look-up started; its receiver is null once over
};
