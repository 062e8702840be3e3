#include "net/SocksStream.h"

#include "net/SocketStream.h"
#include "net/SocksHandshake.h"
#include "net/StreamReading.h"

bool SocksStream::connect(const Str& host, std::int32_t port, int) {
    platform::SocketAddress target;
    // A name that does not resolve here goes to the proxy as a name.
    resolveEndpoint(host, port, target);
    SocksHandshake handshake(below_, settings_, version5_, SocksCommand::connect, host, port,
                             target);
    return handshake.run() == 0;
}

bool SocksStream::bind(const Str& host, std::int32_t port, platform::SocketAddress& at) {
    resolveEndpoint(host, port, at);
    server_ = at.address;
    SocksHandshake handshake(below_, settings_, version5_, SocksCommand::bind, host, port, at);
    if (handshake.run() != 0) return false;
    // A proxy that names no address listens where it was reached.
    if (at.address == 0) {
        platform::SocketAddress proxy;
        if (resolveEndpoint(settings_.proxyHost, settings_.proxyPort, proxy))
            at.address = proxy.address;
    }
    return true;
}

bool SocksStream::readBindReply() {
    // SOCKS4: 0, 90, port, address. SOCKS5: 5, 0, 0, 1 (an IPv4 address),
    // address, port. The address is the host that connected.
    unsigned char reply[10];
    std::int32_t want = version5_ ? 10 : 8;
    std::int32_t timedOut = 0;
    if (!receiveExactly(below_, reply, want, settings_.receiveTimeout, timedOut)) return false;
    if (version5_ ? reply[1] != 0 || reply[3] != 1 : reply[1] != 90) return false;
    const unsigned char* a = reply + 4;
    std::uint32_t from = static_cast<std::uint32_t>(a[0]) << 24 |
                         static_cast<std::uint32_t>(a[1]) << 16 |
                         static_cast<std::uint32_t>(a[2]) << 8 | a[3];
    // Only the server of the control connection may send the data; a server
    // whose address is not known here cannot be told from anyone else.
    return server_ != 0 && from == server_;
}
