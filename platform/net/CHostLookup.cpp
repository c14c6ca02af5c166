#include "CHostLookup.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Shared by the owner and its look-up threads, under the lock: what the owner wants answered, and
// which names threads are resolving. The owner clears the receiver before the receiver can go
// away, and a thread posts to a receiver only while it is set and its name is still the one
// wanted.
struct CHostLookup::Shared {
    std::mutex lock;
    QByteArray wanted;                  // the name asked for last
    QObject* receiver = nullptr;        // null while no answer is wanted
    Done done;
    QList<QByteArray> resolving;        // one thread per name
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

std::atomic<CHostLookup::Resolver> s_resolver{&ResolveIpv4};

std::vector<uint32_t> Resolve(const QByteArray& name)
{
    // A name holding a zero byte is no name the service could mean.
    return name.contains('\0') ? std::vector<uint32_t>() : s_resolver.load()(name);
}

} // namespace

CHostLookup::~CHostLookup()
{
    Abort();
}

CHostLookup::Resolver CHostLookup::SetResolver(Resolver resolver)
{
    return s_resolver.exchange(resolver ? resolver : &ResolveIpv4);
}

void CHostLookup::Start(const QByteArray& name, QObject* receiver, Done done)
{
    if (!m_shared)
        m_shared = std::make_shared<Shared>();
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->wanted = name;
    m_shared->receiver = receiver;
    m_shared->done = std::move(done);
    // A thread already resolving this name answers it; another name never waits for a look-up
    // that may hang for as long as the name service likes.
    if (m_shared->resolving.contains(name))
        return;
    m_shared->resolving.append(name);
    std::thread([shared = m_shared, name] {
        const std::vector<uint32_t> addresses = Resolve(name);
        const std::lock_guard<std::mutex> answered(shared->lock);
        shared->resolving.removeOne(name);
        // The receiver lives while it is set; whether the answer is still wanted is asked where it
        // is delivered, since an abort or another name may come before that.
        if (!shared->receiver)
            return;
        QMetaObject::invokeMethod(shared->receiver, [shared, name, addresses] {
            Done done;
            {
                // Aborted since, or asked for another name: this answer is nobody's.
                const std::lock_guard<std::mutex> stillWanted(shared->lock);
                if (!shared->receiver || shared->wanted != name)
                    return;
                shared->receiver = nullptr;
                done = std::move(shared->done);
            }
            done(addresses);
        }, Qt::QueuedConnection);
    }).detach();
}

void CHostLookup::Abort()
{
    if (!m_shared)
        return;
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->receiver = nullptr;
    m_shared->done = nullptr;
}

bool CHostLookup::IsRunning() const
{
    if (!m_shared)
        return false;
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->receiver != nullptr;
}
