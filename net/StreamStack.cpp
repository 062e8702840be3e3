#include "net/StreamStack.h"

#include "net/Url.h"

StreamStack::StreamStack(const ConnectionSettings& settings) : settings_(settings) {
    platform::acquireSockets(1);
}

StreamStack::~StreamStack() {
    socketStream_.close();
    platform::releaseSockets(1);
}

void StreamStack::useBottom(ByteStream* bottom) {
    clear();
    bottom_ = bottom ? bottom : &socketStream_;
    top_ = bottom_;
}

void StreamStack::clear() {
    bottom_->close();
    top_ = bottom_;
    tls_.reset();
    tunnel_.reset();
    socks_.reset();
    route_ = Route();
}

bool StreamStack::openDirect(const Str& host, std::int32_t port, int timeoutMs) {
    clear();
    return bottom_->connect(host, port, timeoutMs);
}

bool StreamStack::close() {
    return top_->close();
}

bool StreamStack::open(ProxyType route, const Str& host, std::int32_t port, bool secure) {
    clear();
    // The target's name goes into the CONNECT request, the SOCKS request or
    // the FTP proxy's logon as it is: one that could end a line or a field
    // there is refused before anything is connected.
    if (!isPlainHostName(host)) return false;
    // TLS runs end to end with the target, so it needs a tunnel. A plain HTTP
    // proxy would be sent the request itself, unencrypted and with nothing
    // verified (its https requests go through its CONNECT tunnel instead),
    // and an FTP proxy has no tunnel at all: an https target is not reached
    // through either, rather than reached unencrypted.
    if (secure && (route == ProxyType::Http || route == ProxyType::FtpProxy)) {
        failure_ = fromText(route == ProxyType::Http ? "an HTTP proxy carries https only by CONNECT"
                                                     : "an FTP proxy cannot carry https",
                            true);
        return false;
    }
    // The one place that tells the proxy kinds apart.
    ByteStream* path = bottom_;
    Str hostToReach = fromStr(host, true);
    std::int32_t portToReach = port;
    switch (route) {
    case ProxyType::None:
        break;
    case ProxyType::Http:
    case ProxyType::FtpProxy:
        // The proxy itself is the peer.
        hostToReach = fromStr(settings_.proxyHost, true);
        portToReach = settings_.proxyPort;
        break;
    case ProxyType::HttpsConnect:
        path = &tunnel_.emplace(*bottom_, settings_);
        break;
    case ProxyType::Socks4:
    case ProxyType::Socks5:
        path = &socks_.emplace(*bottom_, settings_, route == ProxyType::Socks5);
        break;
    }
    if (secure) path = &tls_.emplace(*path, settings_.receiveTimeout);
    bool ok = path->connect(hostToReach, portToReach, settings_.connectTimeout);
    if (tls_) {
        if (ok)
            failure_ = Str();
        else if (!tls_->failure().empty())
            failure_ = fromBytes(tls_->failure().data(),
                                 static_cast<std::int32_t>(tls_->failure().size()), true);
    }
    if (!ok) {
        bottom_->close();
        return false;
    }
    top_ = path;
    route_ = routeOf(settings_, route, host, port, secure);
    return true;
}

bool StreamStack::openBind(ProxyType route, const Str& host, std::int32_t port,
                           platform::SocketAddress& at) {
    clear();
    if (route != ProxyType::Socks4 && route != ProxyType::Socks5) return false;
    if (!isPlainHostName(host)) return false;
    SocksStream& socks = socks_.emplace(*bottom_, settings_, route == ProxyType::Socks5);
    if (!socks.bind(host, port, at)) {
        bottom_->close();
        return false;
    }
    top_ = &socks;
    return true;
}

bool StreamStack::readBindReply() {
    return socks_ && socks_->readBindReply();
}
