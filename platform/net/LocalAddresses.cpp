/*
 * Walks the interface list, tries each address on a throwaway TCP socket, and joins two lists at
 * the end so that loopback comes last.
 */
#include "LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool CanBind(const in_addr& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The port stays 0, so the kernel picks a free one and a port in use does not make an address
    // look unusable.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr = address;
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::vector<std::string> GetLocalIPv4Addresses()
{
    std::vector<std::string> outside, loopback;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family is read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, &address, text, sizeof text) || !CanBind(address))
            continue;
        ((it->ifa_flags & IFF_LOOPBACK) ? loopback : outside).emplace_back(text);
    }
    ::freeifaddrs(list);
    outside.insert(outside.end(), loopback.begin(), loopback.end());
    return outside;
}
