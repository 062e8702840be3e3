// Name resolution: getaddrinfo and its companions read the same on both
// systems, so one file serves both; SocketHeaders.h is the system's own.
#include "platform/HostAddresses.h"

#include "SocketHeaders.h"
#include "platform/Sockets.h"

namespace platform {

bool resolveHost(const char* host, std::uint16_t port, SocketAddress& out) {
    out = SocketAddress{};
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the casts to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) == 0 && list) {
        const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
        out.address = ntohl(sa->sin_addr.s_addr);
        out.port = port;
        freeaddrinfo(list);
        return true;
    }
    if (list) freeaddrinfo(list);
    // When the resolver fails, a dotted IPv4 address is still read directly from the text.
    in_addr literal{};
    if (inet_pton(AF_INET, host, &literal) == 1) {
        out.address = ntohl(literal.s_addr);
        out.port = port;
        return true;
    }
    return false;
}

bool ownHostAddresses(std::vector<std::uint32_t>& out) {
    out.clear();
    char name[256];
    if (gethostname(name, sizeof name) != 0) return false;
    // A name that was cut to fit may arrive without its terminator.
    name[sizeof name - 1] = '\0';
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        // An address may be listed more than once; the first occurrence is kept, in the resolver's
        // order.
        bool seen = false;
        for (std::uint32_t known : out)
            seen = seen || known == address;
        if (!seen) out.push_back(address);
    }
    freeaddrinfo(list);
    return !out.empty();
}

} // namespace platform
