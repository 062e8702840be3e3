#pragma once
#include <cstdint>
#include <vector>

#include "core/Str.h"
#include "net/ConnectionSettings.h"

// Choosing, for every URL that is opened, between a direct connection and a
// proxy of the connection's proxy list.
//
// Proxy list: empty (no proxy), one proxy URL for every scheme, or entries
// "scheme=proxy URL" joined by ";" ("http=p1:3128;ftp=p2:21;socks=s:1080").
// Bypass list: ";"-joined host patterns ("*" any run, "?" one character) and
// "<local>" (127.0.0.1 and this computer's networks).

// Fills userAgent (when empty), proxyList and bypassList: from `proxy` and
// `bypass` when `useOwnSettings`, otherwise from the system's proxy setting.
void setupProxy(ConnectionSettings& settings, const Str& proxy, const Str& bypass,
                std::int32_t useOwnSettings);
// 1 when `host` is reached directly, 0 when the proxy applies.
int bypassesProxy(ConnectionSettings& settings, const Str& host);
// Sets proxyType (None: direct), proxyHost, proxyPort, proxyUser and
// proxyPassword for a URL of `scheme`: 0, or -1 when its entry is unusable.
// A URL without a proxy leaves none of the previous proxy's fields behind.
int selectProxy(ConnectionSettings& settings, const Str& scheme);
// The direct route: proxyType None, and the proxy's host, port, user and
// password cleared, so that no later exchange can hand them to anyone.
void useDirectRoute(ConnectionSettings& settings);

// The bypass decision itself: `hostAddress` is the dotted address `host`
// resolves to (empty when it does not), `ownAddresses` those of this computer.
int bypassListMatches(const Str& bypassList, const Str& host, const Str& hostAddress,
                      const std::vector<std::uint32_t>& ownAddresses);
