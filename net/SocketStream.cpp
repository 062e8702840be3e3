#include "net/SocketStream.h"

bool resolveEndpoint(const Str& host, std::int32_t port, platform::SocketAddress& out) {
    out = platform::SocketAddress{};
    // A port that does not fit 16 bits would silently name another port.
    if (port < 0 || port > 65535 || host.empty()) return false;
    Str text = fromStr(host, true); // zero-terminated
    return platform::resolveHost(text.text(), static_cast<std::uint16_t>(port), out);
}

bool SocketStream::connect(const Str& host, std::int32_t port, int timeoutMs) {
    socket_.close();
    platform::SocketAddress address;
    if (!resolveEndpoint(host, port, address)) return false;
    return socket_.connect(address, timeoutMs);
}
