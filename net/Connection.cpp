#include "net/Connection.h"

#include "net/SocksHandshake.h"

Connection::Connection() {
    platform::acquireSockets(1);
}

Connection::~Connection() {
    socket.close();
    platform::releaseSockets(1);
}

int Connection::resolve(const Str& host, std::int32_t port, platform::SocketAddress& out) {
    out = platform::SocketAddress{};
    // A port that does not fit 16 bits would silently name another port.
    if (port < 0 || port > 65535 || host.empty()) return -1;
    Str text = fromStr(host, true); // zero-terminated
    return platform::resolveHost(text.text(), static_cast<std::uint16_t>(port), out) ? 0 : -1;
}

int Connection::connectTo(const Str& host, std::int32_t port, std::int32_t timeoutMs) {
    close();
    platform::SocketAddress address;
    if (resolve(host, port, address) != 0) return -1;
    return stream().connect(address, timeoutMs) ? 0 : -1;
}

int Connection::close() {
    return stream().close() ? 0 : -1;
}

int Connection::isConnected(SocketSide side) {
    if (!stream().isOpen()) return 0;
    platform::SocketAddress address;
    bool ok = side == SocketSide::peer ? socket.peerAddress(address) : socket.localAddress(address);
    if (ok) return 1;
    close();
    return 0;
}

std::int32_t Connection::sendAll(const void* bytes, std::int32_t count) {
    if (count < 0) return -1;
    return stream().sendAll(bytes, static_cast<std::size_t>(count)) ? count : -1;
}

std::int32_t Connection::receiveSome(ByteStream& from, void* buffer, std::int32_t size,
                                     std::int32_t timeoutMs) {
    if (size <= 0) return 0;
    long n = from.receive(buffer, static_cast<std::size_t>(size), timeoutMs, false);
    receiveTimedOut = n == platform::socketTimedOut ? 1 : 0;
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

std::int32_t Connection::receiveSome(void* buffer, std::int32_t size) {
    return receiveSome(stream(), buffer, size, receiveTimeout);
}

int Connection::receiveExactly(void* buffer, std::int32_t count) {
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        std::int32_t n = receiveSome(p, count);
        if (n <= 0) return 0;
        p += n;
        count -= n;
    }
    return 1;
}

std::int32_t Connection::readLine(char* buffer, std::int32_t size, std::int32_t timeoutMs) {
    if (size <= 0) return -1;
    if (timeoutMs < 0) timeoutMs = receiveTimeout;
    // Looks at what has arrived, then takes exactly the bytes up to the line
    // end: two receives per line instead of one per byte, and nothing after
    // the line end is consumed (a body or the next reply follows).
    std::int32_t stored = 0;
    bool ended = false;
    while (!ended && stored < size) {
        char ahead[512];
        std::int32_t want = size - stored < 512 ? size - stored : 512;
        long n = stream().receive(ahead, static_cast<std::size_t>(want), timeoutMs, true);
        receiveTimedOut = n == platform::socketTimedOut ? 1 : 0;
        if (n < 0) return -1;
        if (n == 0) break;
        std::int32_t take = static_cast<std::int32_t>(n);
        for (std::int32_t i = 0; i < take; ++i) {
            if (ahead[i] == '\n') {
                take = i + 1;
                ended = true;
                break;
            }
        }
        if (!receiveExactly(ahead, take)) return -1;
        std::int32_t keep = ended ? take - 1 : take;
        for (std::int32_t i = 0; i < keep; ++i)
            buffer[stored++] = ahead[i];
    }
    if (ended && stored > 0 && buffer[stored - 1] == '\r') --stored;
    if (stored == size) {
        buffer[size - 1] = '\0';
        return size;
    }
    buffer[stored] = '\0';
    return stored;
}

int Connection::openConnection(const Str& host, std::int32_t port) {
    return openOnOwnSocket(host, port, proxyType, secureTarget != 0);
}

int Connection::openConnection(const Str& host, std::int32_t port, ProxyType type) {
    return openOnOwnSocket(host, port, type, secureTarget != 0);
}

int Connection::openConnection(const Str& host, std::int32_t port, ProxyType type,
                               platform::Socket& on) {
    if (&on == &socket) return openOnOwnSocket(host, port, type, secureTarget != 0);
    // The exchanges below work on the own socket: set it aside meanwhile. The
    // data connections of FTP never carry TLS.
    socket.swap(on);
    int r = openOnOwnSocket(host, port, type, false);
    socket.swap(on);
    return r;
}

int Connection::openOnOwnSocket(const Str& host, std::int32_t port, ProxyType type, bool secure) {
    if (isConnected(SocketSide::peer)) return 0;
    // A new connection starts plain; TLS goes on top once the path is open.
    if (stream_ == &tlsStream_) stream_ = &socketStream_;
    // An FTP proxy has no tunnel: an https target is not reached through it,
    // rather than reached unencrypted.
    if (secure && type == ProxyType::FtpProxy) {
        tlsFailure = fromText("an FTP proxy cannot carry https", true);
        return -1;
    }
    // TLS runs end to end with the target, never to the proxy itself (the
    // CONNECT exchange reaches its proxy through this type).
    if (type == ProxyType::Http) secure = false;
    if (openPath(host, port, type) != 0) return -1;
    if (!secure) return 0;
    Str name = fromStr(host, true); // zero-terminated
    std::string reason;
    if (!tlsStream_.start(name.text(), static_cast<std::uint16_t>(port), receiveTimeout, reason)) {
        tlsFailure = fromBytes(reason.data(), static_cast<std::int32_t>(reason.size()), true);
        close();
        return -1;
    }
    tlsFailure = Str();
    stream_ = &tlsStream_;
    return 0;
}

int Connection::openPath(const Str& host, std::int32_t port, ProxyType type) {
    tunnelHost = fromStr(host, true);
    tunnelPort = port;
    switch (type) {
    case ProxyType::None:
        return connectTo(host, port, connectTimeout);
    case ProxyType::Http:
    case ProxyType::FtpProxy:
        return connectTo(proxyHost, proxyPort, connectTimeout);
    case ProxyType::HttpsConnect:
        return openConnectTunnel();
    case ProxyType::Socks4:
    case ProxyType::Socks5: {
        platform::SocketAddress target;
        // A name that does not resolve here goes to the proxy as a name.
        resolve(tunnelHost, tunnelPort, target);
        SocksHandshake handshake(*this, type == ProxyType::Socks5, SocksCommand::connect, target);
        return handshake.run();
    }
    }
    return -1;
}

int Connection::openSocksBind(platform::Socket& on, platform::SocketAddress& out) {
    if (proxyType != ProxyType::Socks4 && proxyType != ProxyType::Socks5) return -1;
    socket.swap(on);
    resolve(tunnelHost, tunnelPort, out);
    SocksHandshake handshake(*this, proxyType == ProxyType::Socks5, SocksCommand::bind, out);
    int r = handshake.run();
    // A proxy that names no address listens where it was reached.
    if (r == 0 && out.address == 0) {
        platform::SocketAddress proxy;
        if (resolve(proxyHost, proxyPort, proxy) == 0) out.address = proxy.address;
    }
    socket.swap(on);
    return r;
}

int Connection::readSocksBindReply(platform::Socket& on) {
    unsigned char reply[10];
    std::int32_t want;
    unsigned char granted;
    if (proxyType == ProxyType::Socks4) {
        want = 8;
        granted = 90;
    } else if (proxyType == ProxyType::Socks5) {
        want = 10;
        granted = 0;
    } else {
        return -1;
    }
    socket.swap(on);
    int ok = receiveExactly(reply, want);
    socket.swap(on);
    return ok && reply[1] == granted ? 0 : -1;
}
