#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/ConnectionSettings.h"

struct UrlParts;

// Where one connection leads: directly to the target, to an HTTP or FTP
// proxy, or through a SOCKS or CONNECT tunnel, with TLS for the target on top
// or not. Two requests may share a connection only when their routes are
// equal, so a route holds exactly what the connection was built for: an
// HTTP proxy in proxy form serves every target (the request names it), so
// its route names no target; every other route names it.
struct Route {
    ProxyType proxyType = ProxyType::None;
    Str proxyHost;
    std::int32_t proxyPort = 0;
    Str proxyUser; // a tunnel authenticates the connection, not the request
    Str targetHost;
    std::int32_t targetPort = 0;
    bool tls = false;
};

bool operator==(const Route& a, const Route& b);

// The route of a connection of `type` to `host`, `port`, with the proxy of
// `settings`.
Route routeOf(const ConnectionSettings& settings, ProxyType type, const Str& host,
              std::int32_t port, bool tls);

// An https target never goes through an HTTP proxy in proxy form (the proxy
// would see the request, and it would run unencrypted): through the proxy's
// CONNECT tunnel instead.
ProxyType proxyTypeForTarget(ProxyType type, bool tls);

// The one place where the way to a URL is chosen: the bypass list, then the
// proxy list's entry for the URL's scheme, then the rule above. Sets
// proxyType, proxyHost, proxyPort, proxyUser and proxyPassword of `settings`
// (none of a previous proxy's left behind): 0, or -1 when the proxy entry
// is unusable.
int chooseRoute(ConnectionSettings& settings, const UrlParts& url);
