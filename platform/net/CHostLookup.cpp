#include "CHostLookup.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Shared by the owner and its look-up thread, under the lock: what the owner wants answered, and
// whether the thread runs. The owner clears the receiver before the receiver can go away, and the
// thread posts to a receiver only while it is set.
struct CHostLookup::Shared {
    std::mutex lock;
    QByteArray wanted;                  // the name asked for last
    QObject* receiver = nullptr;        // null while no answer is wanted
    Done done;
    bool threadRunning = false;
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
    // The running thread answers this name too, or resolves it next.
    if (m_shared->threadRunning)
        return;
    m_shared->threadRunning = true;
    std::thread([shared = m_shared, first = name] {
        QByteArray resolving = first;
        for (;;) {
            const std::vector<uint32_t> addresses = Resolve(resolving);
            const std::lock_guard<std::mutex> answered(shared->lock);
            if (!shared->receiver) {
                shared->threadRunning = false;
                return;
            }
            if (shared->wanted != resolving) {
                resolving = shared->wanted;
                continue;
            }
            shared->threadRunning = false;
            QMetaObject::invokeMethod(shared->receiver, [shared, resolving, addresses] {
                Done done;
                {
                    // Aborted since, or asked for another name: this answer is nobody's.
                    const std::lock_guard<std::mutex> stillWanted(shared->lock);
                    if (!shared->receiver || shared->wanted != resolving)
                        return;
                    shared->receiver = nullptr;
                    done = std::move(shared->done);
                }
                done(addresses);
            }, Qt::QueuedConnection);
            return;
        }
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
