// Arbitrary bytes as what a proxy answers while the client opens a tunnel
// through it: SOCKS4 and SOCKS5 (with and without a password) for a connection
// and for the BIND of active FTP, and HTTP CONNECT (with a Basic challenge).
//
// Input: one setting byte (the exchange, how the script's end looks, the size
// of the pieces the bytes arrive in), then the proxy's bytes.
//
// Checked here: a handshake that fails leaves the connection closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/ScriptedStream.h"
#include "net/HttpConnection.h"

namespace {

void useProxy(Connection& c, ProxyType type, std::int32_t port) {
    c.proxyType = type;
    c.proxyHost = fromText("127.0.0.1", true);
    c.proxyPort = port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t setting = data[0];
    std::string_view proxy(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ScriptedStream stream(proxy, fuzz::pieceSize(setting >> 5), (setting & 0x10) != 0);

    // The tunnel's target is an address, so nothing waits for a name lookup.
    const Str target = fromText("10.0.0.2", true);
    HttpConnection c;
    c.useStream(&stream);
    int r = 0;
    switch (setting & 0x0F) {
    case 0:
        useProxy(c, ProxyType::Socks4, 1080);
        r = c.openConnection(target, 80);
        break;
    case 1:
        useProxy(c, ProxyType::Socks5, 1080);
        r = c.openConnection(target, 80);
        break;
    case 2:
        useProxy(c, ProxyType::Socks5, 1080);
        c.proxyUser = fromText("proxyuser", true);
        c.proxyPassword = fromText("secret", true);
        r = c.openConnection(target, 21);
        break;
    case 3:
    case 4: {
        // Active FTP behind the proxy: the control connection, then the BIND.
        useProxy(c, (setting & 0x0F) == 3 ? ProxyType::Socks5 : ProxyType::Socks4, 1080);
        r = c.openConnection(target, 21);
        if (r == 0) {
            platform::Socket on;
            platform::SocketAddress at;
            r = c.openSocksBind(on, at);
            if (r == 0) c.readSocksBindReply(on);
        }
        break;
    }
    default:
        useProxy(c, ProxyType::HttpsConnect, 3128);
        c.userAgent = fromText("Zolk", true);
        if (setting & 1) {
            c.proxyUser = fromText("proxyuser", true);
            c.proxyPassword = fromText("secret", true);
        }
        r = c.openConnection(target, 443);
        break;
    }
    if (r != 0 && r != -1) std::abort();
    if (r != 0 && stream.isOpen()) std::abort();
    c.useStream(nullptr);
    return 0;
}
