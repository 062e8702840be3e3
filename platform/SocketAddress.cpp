// The parts of the sockets that read the same on every system, kept out of the
// two socket implementations: the address forms and the two ends' addresses.
#include <cstdio>

#include "platform/SocketAddressing.h"
#include "platform/Sockets.h"

namespace platform {

void dottedAddress(std::uint32_t a, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%u.%u.%u.%u", (a >> 24) & 255u, (a >> 16) & 255u, (a >> 8) & 255u,
                  a & 255u);
}

sockaddr_in toSockaddr(const SocketAddress& a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(a.port);
    sa.sin_addr.s_addr = htonl(a.address);
    return sa;
}

SocketAddress fromSockaddr(const sockaddr_in& sa) {
    SocketAddress a;
    a.address = ntohl(sa.sin_addr.s_addr);
    a.port = ntohs(sa.sin_port);
    return a;
}

namespace {

// The address of one end of the socket `h`: the peer's, or the local one.
bool endAddress(std::intptr_t h, bool peer, SocketAddress& out) {
    NativeSocket s = static_cast<NativeSocket>(h);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    auto* at = reinterpret_cast<sockaddr*>(&sa);
    if ((peer ? getpeername(s, at, &len) : getsockname(s, at, &len)) != 0) return false;
    out = fromSockaddr(sa);
    return true;
}

} // namespace

bool Socket::peerAddress(SocketAddress& out) const {
    std::intptr_t h = handle_.load();
    return h != invalidHandle && endAddress(h, true, out);
}

bool Socket::localAddress(SocketAddress& out) const {
    std::intptr_t h = handle_.load();
    return h != invalidHandle && endAddress(h, false, out);
}

} // namespace platform
