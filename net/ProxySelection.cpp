// Proxy selection for one URL: the bypass rules, then the proxy list's entry
// for the URL's scheme.
#include "net/ProxySelection.h"

#include "core/Text.h"
#include "net/SocketStream.h"
#include "net/SystemProxy.h"
#include "net/Url.h"
#include "platform/HostAddresses.h"
#include "platform/Sockets.h"

namespace {

Str dotted(std::uint32_t address) {
    char text[16];
    platform::dottedAddress(address, text, sizeof text);
    return fromText(text, true);
}

// Scans a ";"-joined pattern list; an empty entry ends the scan. 1 on a match
// of the host name or its address; `sawLocal` notes a "<local>" entry.
int scanPatterns(const Str& list, const Str& host, const Str& hostAddress, bool& sawLocal) {
    // `at` steps over each entry and its ";". The last entry has no ";", so the step ends one past
    // the list and stops the loop: for "a;b" it goes 0, 2, 4, and 4 is beyond the length 3.
    std::int32_t at = 0;
    while (at < list.length) {
        Str rest = list.substring(at, -1, false);
        std::int32_t end = rest.find(";");
        std::int32_t length = end < 0 ? rest.length : end;
        Str entry = trimmed(rest.substring(0, length, false));
        if (entry.empty()) break;
        // The length test makes this an exact match; without it a longer entry that merely begins
        // with "<local>" would count too.
        if (entry.length == 7 && compareNoCase(entry.chars, "<local>", 7) == 0) {
            // Only noted, not a match: expanding it needs this computer's addresses, which the
            // caller has, and a later pattern in the list may still match.
            sawLocal = true;
        } else if (wildcardMatch(textView(entry), textView(host), sameCharAsciiNoCase) ||
                   (!hostAddress.empty() &&
                    wildcardMatch(textView(entry), textView(hostAddress)))) {
            return 1;
        }
        at += length + 1;
    }
    return 0;
}

} // namespace

int bypassListMatches(const Str& bypassList, const Str& host, const Str& hostAddress,
                      const std::vector<std::uint32_t>& ownAddresses) {
    if (bypassList.empty()) return 0;
    bool sawLocal = false;
    // The written patterns are tried first, so the local list is built only when they miss and
    // "<local>" was seen.
    if (scanPatterns(bypassList, host, hostAddress, sawLocal)) return 1;
    if (!sawLocal) return 0;
    // The local list: the loopback address and this computer's networks.
    Str local = fromText("127.0.0.1", true);
    for (std::uint32_t address : ownAddresses) {
        Str network = dotted(address);
        network.resize(network.rfind(".") + 1);
        network.appendText("*");
        local.appendText(";");
        local.appendStr(network);
    }
    // The list built here holds no "<local>" entry, so the second scan's flag has nothing to tell.
    bool ignored = false;
    return scanPatterns(local, host, hostAddress, ignored);
}

// Without a bypass list the answer is 0 before any name is resolved, so the lookup is paid for
// only when patterns exist.
int bypassesProxy(ConnectionSettings& settings, const Str& host) {
    if (settings.bypassList.empty()) return 0;
    platform::SocketAddress resolved;
    Str hostAddress;
    // Only the address matters here, hence port 0. When the host does not resolve, `hostAddress`
    // stays empty and only patterns on the name can match.
    if (resolveEndpoint(host, 0, resolved)) hostAddress = dotted(resolved.address);
    std::vector<std::uint32_t> own;
    // No addresses of our own: no network to route through, so go directly.
    if (!platform::ownHostAddresses(own)) return 1;
    return bypassListMatches(settings.bypassList, host, hostAddress, own);
}

// `proxyList` and `bypassList` are left alone, because the next URL is chosen from them again.
void useDirectRoute(ConnectionSettings& settings) {
    settings.proxyType = ProxyType::None;
    settings.proxyHost = Str();
    settings.proxyPort = 0;
    settings.proxyUser = Str();
    settings.proxyPassword = Str();
}

int selectProxy(ConnectionSettings& settings, const Str& scheme) {
    // Clearing first means that every early return below leaves a direct route, including the -1
    // for an entry that does not parse; the caller has to check the result to tell the two apart.
    useDirectRoute(settings);
    const Str& list = settings.proxyList;
    if (list.empty()) return 0;
    // The "=" belongs to the key so that "http" does not find an "https=" entry.
    Str key = fromStr(scheme, true);
    key.appendText("=");
    bool socks = false;
    std::int32_t at = list.find(key.chars, key.length);
    Str value;
    // An entry for the scheme wins over "socks=", which serves the schemes without one: with
    // "http=p1:3128;socks=s:1080" an ftp URL goes to s:1080.
    if (at < 0) {
        key = fromText("socks=", true);
        at = list.find(key.chars, key.length);
        socks = at >= 0;
    }
    if (at >= 0) {
        Str rest = list.substring(at + key.length, -1, false);
        std::int32_t end = rest.find(";");
        // For the last entry `end` is -1, which takes everything that remains, as in the call
        // above.
        value = rest.substring(0, end, true);
    } else {
        // Entries, but none for this scheme: direct.
        if (list.find("=") >= 0) return 0;
        value = fromStr(list, true);
    }
    if (socks && !value.empty() && value.find("://") < 0) {
        Str prefixed = fromText("socks4://", true);
        prefixed.appendStr(value);
        value = std::move(prefixed);
    }
    // An entry with nothing after its "=" means a direct connection, not an error.
    if (value.empty()) return 0;
    UrlParts parts;
    if (!parseUrl(value, parts)) return -1;
    settings.proxyUser = std::move(parts.user);
    settings.proxyPassword = std::move(parts.password);
    settings.proxyHost = std::move(parts.host);
    settings.proxyPort = parts.port;
    // A "socks=" entry is SOCKS4, whatever its value names.
    if (socks) parts.scheme = fromText("socks4", true);
    if (parts.scheme.equalsText("http"))
        settings.proxyType = ProxyType::Http;
    else if (parts.scheme.equalsText("https"))
        settings.proxyType = ProxyType::HttpsConnect;
    else if (parts.scheme.equalsText("socks4"))
        settings.proxyType = ProxyType::Socks4;
    else if (parts.scheme.equalsText("socks5"))
        settings.proxyType = ProxyType::Socks5;
    else if (parts.scheme.equalsText("ftp"))
        settings.proxyType = ProxyType::FtpProxy;
    return 0;
}

void setupProxy(ConnectionSettings& settings, const Str& proxy, const Str& bypass,
                std::int32_t useOwnSettings) {
    SystemProxy system;
    bool read = false;
    // The system setting also supplies the user agent, so it may be read even when the caller's
    // own proxy settings apply; `read` keeps it from being read twice.
    if (settings.userAgent.empty()) {
        readSystemProxy(system);
        read = true;
        settings.userAgent = trimmed(system.userAgent);
        if (settings.userAgent.empty())
            settings.userAgent = fromText("Microsoft Internet Explorer", true);
    }
    settings.proxyList = Str();
    settings.bypassList = Str();
    if (useOwnSettings) {
        settings.proxyList = fromStr(proxy, true);
        settings.bypassList = fromStr(bypass, true);
        return;
    }
    if (!read) readSystemProxy(system);
    settings.proxyList = trimmed(system.proxyList);
    settings.bypassList = std::move(system.bypassList);
}
