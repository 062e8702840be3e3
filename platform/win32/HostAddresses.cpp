/*
 * Looks up the IPv4 addresses that the machine's own host name resolves to. They come back in host
 * byte order without duplicates; false means that the lookup failed or gave none.
 */
#include "platform/HostAddresses.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {

bool ownHostAddresses(std::vector<std::uint32_t>& out) {
    out.clear();
    char name[256];
    if (gethostname(name, sizeof name) != 0) return false;
    name[sizeof name - 1] = '\0';
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        bool seen = false;
        for (std::uint32_t known : out)
            seen = seen || known == address;
        if (!seen) out.push_back(address);
    }
    freeaddrinfo(list);
    return !out.empty();
}

} // namespace platform
