#include "net/Connection.h"

#include "net/OriginWaits.h"
#include "net/StreamReading.h"

bool Connection::connectTo(const Str& host, std::int32_t port, std::int32_t timeoutMs) {
    return stack_.openDirect(host, port, timeoutMs);
}

int Connection::close() {
    return stack_.close() ? 0 : -1;
}

bool Connection::isConnected(SocketSide side) {
    if (!stream().isOpen()) return false;
    platform::SocketAddress address;
    bool ok =
        side == SocketSide::peer ? socket().peerAddress(address) : socket().localAddress(address);
    if (ok) return true;
    close();
    return false;
}

std::int32_t Connection::sendAll(const void* bytes, std::int32_t count) {
    if (count < 0) return -1;
    return stream().sendAll(bytes, static_cast<std::size_t>(count)) ? count : -1;
}

std::int32_t Connection::receiveSome(ByteStream& from, void* buffer, std::int32_t size,
                                     std::int32_t timeoutMs) {
    return ::receiveSome(from, buffer, size, timeoutMs, receiveTimedOut);
}

std::int32_t Connection::receiveSome(void* buffer, std::int32_t size) {
    return receiveSome(stream(), buffer, size, settings.receiveTimeout);
}

int Connection::receiveExactly(void* buffer, std::int32_t count) {
    return ::receiveExactly(stream(), buffer, count, settings.receiveTimeout, receiveTimedOut);
}

std::int32_t Connection::readLine(char* buffer, std::int32_t size, std::int32_t timeoutMs) {
    if (timeoutMs < 0) timeoutMs = settings.receiveTimeout;
    return ::readLine(stream(), buffer, size, timeoutMs, receiveTimedOut);
}

int Connection::openConnection(const Str& host, std::int32_t port) {
    return openConnection(host, port, settings.proxyType);
}

int Connection::openConnection(const Str& host, std::int32_t port, ProxyType type) {
    // A connection serves only the route it was built for: to another
    // target or through another proxy it is closed and a new one opened.
    reused_ = false;
    if (shutDownAsked_) return -1;
    Str origin = originOf(targetScheme, host, port);
    reused_ = stack_.route() == routeOf(settings, type, host, port, secureTarget) &&
              origin.equals(origin_) && isConnected(SocketSide::peer);
    if (reused_) return 0;
    origin_ = Str();
    ++generation_;
    if (!stack_.open(type, host, port, secureTarget)) return -1;
    // A stop that came while this one was being made: its socket may not have
    // been there to shut down.
    if (shutDownAsked_) {
        close();
        return -1;
    }
    origin_ = std::move(origin);
    return 0;
}
