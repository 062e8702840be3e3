/*
 * Decides how a URL is reached and describes the resulting connection as a value that can be
 * compared for reuse. chooseRoute writes the decision into the settings, and routeOf copies from
 * them the proxy fields that matter for the given type.
 */
#include "net/Route.h"

#include "net/ProxySelection.h"
#include "net/Url.h"

// The proxy password is not part of a route, so it plays no part in the comparison.
bool operator==(const Route& a, const Route& b) {
    return a.proxyType == b.proxyType && a.proxyHost.equals(b.proxyHost) &&
           a.proxyPort == b.proxyPort && a.proxyUser.equals(b.proxyUser) &&
           a.targetHost.equals(b.targetHost) && a.targetPort == b.targetPort && a.tls == b.tls;
}

Route routeOf(const ConnectionSettings& settings, ProxyType type, const Str& host,
              std::int32_t port, bool tls) {
    Route route;
    route.proxyType = type;
    route.tls = tls;
    if (type != ProxyType::None) {
        route.proxyHost = fromStr(settings.proxyHost, true);
        route.proxyPort = settings.proxyPort;
        route.proxyUser = fromStr(settings.proxyUser, true);
    }
    // Left blank for an HTTP proxy, so that requests to different hosts compare equal and can
    // share its connection.
    if (type != ProxyType::Http) {
        route.targetHost = fromStr(host, true);
        route.targetPort = port;
    }
    return route;
}

ProxyType proxyTypeForTarget(ProxyType type, bool tls) {
    return tls && type == ProxyType::Http ? ProxyType::HttpsConnect : type;
}

int chooseRoute(ConnectionSettings& settings, const UrlParts& url) {
    if (bypassesProxy(settings, url.host))
        useDirectRoute(settings);
    else if (selectProxy(settings, url.scheme) != 0)
        return -1;
    // Must follow the selection, since it adjusts the type just chosen; direct and SOCKS routes
    // pass unchanged.
    settings.proxyType = proxyTypeForTarget(settings.proxyType, url.scheme.equalsText("https"));
    return 0;
}
