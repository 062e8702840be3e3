/*
 * Splits a URL into plain parts and writes it back without its credentials. parseUrl cuts the raw
 * text at its separators first and percent-decodes each piece afterwards, so an encoded separator
 * inside a name or password splits nothing. Its parts are therefore plain text, and code that
 * builds a URL from them has to encode again, as displayUrl does with the path.
 */
#include "net/Url.h"

#include <cstring>
#include <string>

#include "core/Numbers.h"
#include "net/Scrambler.h"

namespace {

bool isEncoded(unsigned char c) {
    // strchr also matches the terminator of its list, so without the zero test a zero byte would
    // count as listed.
    return c != 0 && std::strchr(";:@&=+\"#%<> ", c) != nullptr;
}

void toLowerAscii(Str& text) {
    for (std::int32_t i = 0; i < text.length; ++i) {
        char c = text.chars[i];
        if (c >= 'A' && c <= 'Z') text.chars[i] = static_cast<char>(c - 'A' + 'a');
    }
}

Str decoded(Str text) {
    percentDecode(text);
    return text;
}

} // namespace

void percentEncode(Str& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<std::size_t>(text.length));
    for (std::int32_t i = 0; i < text.length; ++i) {
        auto c = static_cast<unsigned char>(text.chars[i]);
        if (isEncoded(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // Each encoded byte adds two characters, so an equal length means nothing was encoded and the
    // text can stay.
    if (static_cast<std::int32_t>(out.size()) == text.length) return;
    text = fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}

void percentDecode(Str& text) {
    if (text.find("%", 1) < 0) return;
    std::string out;
    out.reserve(static_cast<std::size_t>(text.length));
    for (std::int32_t i = 0; i < text.length; ++i) {
        char c = text.chars[i];
        if (c != '%' || i + 1 >= text.length) {
            out += c;
            continue;
        }
        // A "%" with one character left takes just that one: "%4" at the end gives byte 4, while
        // "%41" gives "A".
        std::int32_t digits = text.length - (i + 1) >= 2 ? 2 : 1;
        std::uint32_t value = 0;
        parseNumberStr(text.substring(i + 1, digits, false), value, 16);
        out += static_cast<char>(value & 0xFF);
        i += digits;
    }
    text = fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}

int parseUrl(const Str& url, UrlParts& out) {
    out.scheme.release();
    out.user.release();
    out.password.release();
    out.host.release();
    out.path.release();
    out.port = 0;

    Str scheme;
    Str rest;
    std::int32_t mark = url.find("://");
    if (mark < 0) {
        scheme = fromText("http", true);
        rest = fromStr(url, true);
    } else {
        scheme = decoded(url.substring(0, mark, true));
        toLowerAscii(scheme);
        rest = url.substring(mark + 3, -1, true);
    }
    if (rest.empty()) return 0;

    std::int32_t port;
    if (scheme.equalsText("http")) {
        port = 80;
    } else if (scheme.equalsText("ftp")) {
        port = 21;
    } else if (scheme.equalsText("https")) {
        port = 443;
    } else if (scheme.equalsText("socks4") || scheme.equalsText("socks5")) {
        port = 0;
    } else {
        return 0;
    }

    Str path;
    // The path goes first, so an "@" or ":" inside it is not taken for userinfo or a port.
    std::int32_t slash = rest.find("/");
    if (slash >= 0) {
        path = rest.substring(slash, -1, true);
        rest = rest.substring(0, slash, true);
    }

    Str user;
    Str password;
    // The last "@" ends the userinfo, so a password may hold an unencoded one.
    std::int32_t at = rest.rfind("@");
    if (at >= 0) {
        Str userinfo = rest.substring(0, at, true);
        rest = rest.substring(at + 1, -1, true);
        // A token has to be unscrambled before the search for ":", which it stands for along with
        // the user and password.
        unscrambleText(userinfo);
        std::int32_t colon = userinfo.find(":");
        if (colon >= 0) {
            user = userinfo.substring(0, colon, true);
            password = userinfo.substring(colon + 1, -1, true);
        } else {
            user = std::move(userinfo);
        }
    }

    Str host;
    std::int32_t colon = rest.find(":");
    if (colon >= 0) {
        host = rest.substring(0, colon, true);
        Str portText = decoded(rest.substring(colon + 1, -1, true));
        // "host:" with nothing behind the colon keeps the scheme's port.
        if (!portText.empty()) {
            std::uint32_t value = 0;
            parseNumberStr(portText, value, 10);
            port = static_cast<std::int32_t>(value);
        }
    } else {
        host = std::move(rest);
    }

    out.scheme = std::move(scheme);
    out.user = decoded(std::move(user));
    out.password = decoded(std::move(password));
    out.host = decoded(std::move(host));
    out.path = decoded(std::move(path));
    out.port = port;
    return 1;
}

bool isPlainHostName(const Str& host) {
    if (host.empty() || host.length > 255) return false;
    for (std::int32_t i = 0; i < host.length; ++i) {
        // Unsigned, so bytes from 0x80 up pass instead of comparing as negative control
        // characters.
        auto c = static_cast<unsigned char>(host.chars[i]);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

// The socks schemes have no usual port, so theirs is written out every time.
bool isDefaultPort(const UrlParts& parts) {
    return (parts.scheme.equalsText("http") && parts.port == 80) ||
           (parts.scheme.equalsText("https") && parts.port == 443) ||
           (parts.scheme.equalsText("ftp") && parts.port == 21);
}

int displayUrl(const Str& url, Str& out) {
    UrlParts parts;
    if (!parseUrl(url, parts)) return 0;
    Str text = fromStr(parts.scheme, true);
    text.appendText("://");
    text.appendStr(parts.host);
    bool defaultPort = isDefaultPort(parts);
    if (!defaultPort) {
        text.appendText(":");
        text.appendStr(fromInt(parts.port));
    }
    percentEncode(parts.path);
    text.appendStr(parts.path);
    out = std::move(text);
    return 1;
}
