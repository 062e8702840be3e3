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
    unsigned char reply[10];
    std::int32_t want = version5_ ? 10 : 8;
    unsigned char granted = version5_ ? 0 : 90;
    std::int32_t timedOut = 0;
    return receiveExactly(below_, reply, want, settings_.receiveTimeout, timedOut) &&
           reply[1] == granted;
}
