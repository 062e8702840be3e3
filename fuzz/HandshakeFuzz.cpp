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
#include "net/StreamStack.h"

namespace {

void useProxy(ConnectionSettings& s, ProxyType type, std::int32_t port) {
    s.proxyType = type;
    s.proxyHost = fromText("127.0.0.1", true);
    s.proxyPort = port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t setting = data[0];
    std::string_view proxy(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ScriptedStream stream(proxy, fuzz::pieceSize(setting >> 5), (setting & 0x10) != 0);

    // The tunnel's target is an address, so nothing waits for a name lookup.
    const Str target = fromText("10.0.0.2", true);
    ConnectionSettings s;
    StreamStack stack(s);
    stack.useBottom(&stream);
    bool ok = false;
    switch (setting & 0x0F) {
    case 0:
        useProxy(s, ProxyType::Socks4, 1080);
        ok = stack.open(s.proxyType, target, 80, false);
        break;
    case 1:
        useProxy(s, ProxyType::Socks5, 1080);
        ok = stack.open(s.proxyType, target, 80, false);
        break;
    case 2:
        useProxy(s, ProxyType::Socks5, 1080);
        s.proxyUser = fromText("proxyuser", true);
        s.proxyPassword = fromText("secret", true);
        ok = stack.open(s.proxyType, target, 21, false);
        break;
    case 3:
    case 4: {
        // Active FTP behind the proxy: the control connection, then the BIND.
        useProxy(s, (setting & 0x0F) == 3 ? ProxyType::Socks5 : ProxyType::Socks4, 1080);
        ok = stack.open(s.proxyType, target, 21, false);
        if (ok) {
            platform::SocketAddress at;
            ok = stack.openBind(s.proxyType, target, 21, at);
            if (ok) stack.readBindReply();
        }
        break;
    }
    default:
        useProxy(s, ProxyType::HttpsConnect, 3128);
        s.userAgent = fromText("Zolk", true);
        if (setting & 1) {
            s.proxyUser = fromText("proxyuser", true);
            s.proxyPassword = fromText("secret", true);
        }
        ok = stack.open(s.proxyType, target, 443, false);
        break;
    }
    if (!ok && stream.isOpen()) std::abort();
    stack.useBottom(nullptr);
    return 0;
}
