// Opening a source or destination, and closing everything.
#include "net/NetContext.h"

#include "core/Paths.h"
#include "net/ProxySelection.h"
#include "net/Url.h"
#include "platform/Files.h"

NetContext::~NetContext() {
    closeAll();
}

void NetContext::closeAll() {
    closeDataSockets();
    close();
}

void NetContext::stopTransfer() {
    shutDownData();
    socket().shutDown();
}

std::int32_t NetContext::openSource(const Str& source) {
    Str text = fromStr(source, true); // zero-terminated
    if (!looksLikeUrl(text.text())) {
        if (!platform::pathExists(text.text())) return 0;
        baseUrl = std::move(text);
        transport = TransportKind::LocalFile;
        return 1;
    }
    ProxyType oldType = proxyType;
    Str oldHost = fromStr(proxyHost, true);
    std::int32_t oldPort = proxyPort;
    UrlParts parts;
    if (!parseUrl(text, parts)) return 0;
    if (bypassesProxy(*this, parts.host))
        proxyType = ProxyType::None;
    else if (selectProxy(*this, parts.scheme) != 0)
        return 0;
    std::int32_t secure = parts.scheme.equalsText("https") ? 1 : 0;
    // An https source is never fetched by the proxy itself: through its tunnel.
    if (secure && proxyType == ProxyType::Http) proxyType = ProxyType::HttpsConnect;
    if (proxyType != oldType || proxyHost.differs(oldHost) || proxyPort != oldPort) closeAll();
    if (proxyType != ProxyType::Http &&
        (parts.host.differs(serverHost) || parts.port != serverPort || secure != secureTarget))
        closeAll();
    secureTarget = secure;
    serverHost = std::move(parts.host);
    serverPort = parts.port;
    baseUrl = std::move(text);
    if (parts.scheme.equalsText("http") || parts.scheme.equalsText("https"))
        transport = TransportKind::Http;
    else if (parts.scheme.equalsText("ftp"))
        transport = TransportKind::Ftp;
    else
        return 0;
    // An HTTP proxy fetches ftp URLs itself, as HTTP requests.
    if (transport == TransportKind::Ftp && proxyType == ProxyType::Http) {
        transport = TransportKind::Http;
        return 1;
    }
    if (transport == TransportKind::Ftp) return ftpLogon(baseUrl) == 0 ? 1 : 0;
    return openConnection(serverHost, serverPort) == 0 ? 1 : 0;
}
