// Opening a source or destination, and closing everything.
#include "net/NetContext.h"

#include "core/Paths.h"
#include "net/OriginWaits.h"
#include "net/Route.h"
#include "net/Url.h"
#include "platform/Files.h"

NetContext::~NetContext() {
    closeAll();
}

void NetContext::closeAll() {
    ftp.closeDataSockets();
    ftp.connection.close();
    http.connection.close();
}

void NetContext::stopTransfer() {
    ftp.shutDownData();
    ftp.connection.shutDown();
    http.connection.shutDown();
}

std::int64_t NetContext::serverWait(const Str& url) const {
    if (!settings.waits) return 0;
    UrlParts parts;
    if (!parseUrl(url, parts)) return 0;
    // FTP knows no Retry-After, but an HTTP proxy fetching an ftp URL may
    // have answered for it.
    return settings.waits->remaining(originOf(parts.scheme, parts.host, parts.port));
}

std::int32_t NetContext::openSource(const Str& source) {
    Str text = fromStr(source, true); // zero-terminated
    http.retryAfter = -1;
    plan_.clear();
    planNext_ = 0;
    if (!looksLikeUrl(text.text())) {
        if (!platform::pathExists(text.text())) return 0;
        baseUrl = std::move(text);
        transport = TransportKind::LocalFile;
        return 1;
    }
    TransportKind oldTransport = transport;
    UrlParts parts;
    if (!parseUrl(text, parts)) return 0;
    if (chooseRoute(settings, parts) != 0) return 0;
    bool secure = parts.scheme.equalsText("https");
    if (parts.scheme.equalsText("http") || parts.scheme.equalsText("https"))
        transport = TransportKind::Http;
    else if (parts.scheme.equalsText("ftp"))
        transport = TransportKind::Ftp;
    else
        return 0;
    // An HTTP proxy fetches ftp URLs itself, as HTTP requests.
    if (transport == TransportKind::Ftp && settings.proxyType == ProxyType::Http)
        transport = TransportKind::Http;
    if (transport == TransportKind::Http) {
        if (std::int64_t wait = serverWait(text); wait > 0) {
            http.retryAfter = wait;
            return 0;
        }
    }
    bool ftpClient = transport == TransportKind::Ftp;
    Str& serverHost = ftpClient ? ftp.serverHost : http.serverHost;
    std::int32_t& serverPort = ftpClient ? ftp.serverPort : http.serverPort;
    // Another route, or the other client: what the previous source left open
    // is of no use to this one.
    Route route = routeOf(settings, settings.proxyType, parts.host, parts.port, secure);
    if (transport != oldTransport || !(route == openedRoute_)) closeAll();
    openedRoute_ = std::move(route);
    http.connection.secureTarget = secure;
    // The origin a connection is kept for (see Connection::openConnection),
    // as the requests to this source will name it.
    http.connection.targetScheme = fromStr(parts.scheme, true);
    serverHost = std::move(parts.host);
    serverPort = parts.port;
    baseUrl = std::move(text);
    if (ftpClient) return ftp.ftpLogon(baseUrl) == 0 ? 1 : 0;
    if (parts.scheme.equalsText("ftp")) return 1;
    return http.connection.openConnection(serverHost, serverPort) == 0 ? 1 : 0;
}
