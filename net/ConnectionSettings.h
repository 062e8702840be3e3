#pragma once
#include <cstdint>

#include "core/Str.h"
#include "net/TransferProgress.h"

class OriginWaits;

// How a connection reaches its target. Kept in memory only.
enum class ProxyType : std::int32_t {
    None = 0,         // directly to the target
    Http = 1,         // to the proxy; HTTP requests name the full URL
    HttpsConnect = 2, // to the proxy, which opens a tunnel on CONNECT
    Socks4 = 3,       // SOCKS4, or SOCKS4a when the target name does not resolve here
    Socks5 = 4,       // SOCKS5, optionally with user name and password
    FtpProxy = 5,     // to the proxy; the FTP logon names the target
};

// What the HTTP and FTP clients of one update cycle share: the proxy chosen
// for the opened URL and the lists it is chosen from, the user agent, the
// time limits and who is told about the progress of a body.
struct ConnectionSettings {
    ProxyType proxyType = ProxyType::None;
    Str proxyList;
    Str bypassList;
    Str userAgent;
    Str proxyHost;
    Str proxyUser;
    Str proxyPassword;
    std::int32_t proxyPort = 0;
    std::int32_t connectTimeout = 5000;  // ms; 0: as long as the system waits
    std::int32_t receiveTimeout = 20000; // ms; every receive is bounded by it
    // Told about every block of a file body that moves; none by default.
    TransferProgress* progress = nullptr;
    // The waits servers asked for, kept beyond this cycle by its owner; none
    // by default (then a Retry-After is reported but not kept).
    OriginWaits* waits = nullptr;
};
