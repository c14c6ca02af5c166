#include "CHostLookup.h"

#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Shared by the owner and the look-up thread: the thread posts its answer only while a receiver
// is set, and the owner clears it (under the same lock) before the receiver can go away.
struct CHostLookup::Pending {
    std::mutex lock;
    QObject* receiver = nullptr;
};

namespace {

std::vector<uint32_t> ResolveIpv4(const QByteArray& name)
{
    std::vector<uint32_t> addresses;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    ::freeaddrinfo(found);
    return addresses;
}

} // namespace

CHostLookup::~CHostLookup()
{
    Abort();
}

void CHostLookup::Start(const QByteArray& name, QObject* receiver, Done done)
{
    Abort();
    m_pending = std::make_shared<Pending>();
    m_pending->receiver = receiver;
    std::thread([pending = m_pending, name, done = std::move(done)] {
        // A name holding a zero byte is no name the service could mean.
        const std::vector<uint32_t> addresses = name.contains('\0') ? std::vector<uint32_t>() : ResolveIpv4(name);
        const std::lock_guard<std::mutex> guard(pending->lock);
        if (!pending->receiver)
            return;
        QMetaObject::invokeMethod(pending->receiver, [pending, addresses, done] {
            {
                const std::lock_guard<std::mutex> stillWanted(pending->lock);
                if (!pending->receiver)
                    return;
                pending->receiver = nullptr;
            }
            done(addresses);
        }, Qt::QueuedConnection);
    }).detach();
}

void CHostLookup::Abort()
{
    if (!m_pending)
        return;
    const std::lock_guard<std::mutex> guard(m_pending->lock);
    m_pending->receiver = nullptr;
}

bool CHostLookup::IsRunning() const
{
    if (!m_pending)
        return false;
    const std::lock_guard<std::mutex> guard(m_pending->lock);
    return m_pending->receiver != nullptr;
}
