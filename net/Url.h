#pragma once
#include <cstdint>

#include "core/Str.h"

// URLs of sources, destinations, proxies and the internet check:
//   [scheme "://"] [userinfo "@"] host [":" port] [path]
// Without "://" the scheme is "http". The userinfo may be a scrambled token
// (see Scrambler.h) standing for "user:password".
struct UrlParts {
    Str scheme;            // lower case: "http", "ftp", "https", "socks4" or "socks5"
    Str user;              // percent-decoded; empty when absent
    Str password;          // percent-decoded; empty when absent
    Str host;              // percent-decoded, case kept
    std::int32_t port = 0; // default per scheme (http 80, https 443, ftp 21), else 0
    Str path;              // percent-decoded, from the first "/" (query included), or empty
};

// 1 on success, 0 on failure. Clears every output (port 0) first.
int parseUrl(const Str& url, UrlParts& out);

// The twelve bytes ; : @ & = + " # % < > and the blank become "%XX"; nothing
// else is ever encoded ("/", "?" and bytes 0x80 and above included).
void percentEncode(Str& text);
// "%" and up to two hexadecimal characters become one byte (0 when the first is
// not a hexadecimal digit); a "%" that ends the text is kept as it is.
void percentDecode(Str& text);

// Whether a host from a URL can go as it is into a request line, a header, an
// FTP logon or a proxy's handshake: 1 to 255 bytes, none of them a control
// byte or a blank (a decoded "%0D%0A" would otherwise add lines of its own).
bool isPlainHostName(const Str& host);

// Whether the URL names its scheme's usual port (http 80, https 443, ftp 21),
// which its written forms leave out.
bool isDefaultPort(const UrlParts& parts);

// scheme "://" host [":" port] encoded-path, without user and password; the port
// is left out for http on 80, https on 443 and ftp on 21. 1, or 0 (out untouched) when the URL
// does not parse.
int displayUrl(const Str& url, Str& out);
