// Building the request text: the request line and the fixed header set.
#include <cstdio>
#include <string>

#include "core/Numbers.h"
#include "net/HttpClient.h"
#include "net/Route.h"
#include "net/Url.h"

namespace {

// Control bytes and blanks as "%XX", so that no decoded "%0D%0A" (from a
// redirect's Location, say) can end the request line early and add header
// lines of its own.
Str encodeControls(const Str& text) {
    std::string out;
    for (std::int32_t i = 0; i < text.length; ++i) {
        auto c = static_cast<unsigned char>(text.chars[i]);
        if (c <= 0x20 || c == 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}

Str requestTarget(const Str& decodedPath) {
    Str encoded = fromStr(decodedPath, true);
    percentEncode(encoded);
    return encodeControls(encoded);
}

} // namespace

std::int32_t HttpClient::replaceRequestPath(const Str& path) {
    if (serverHost.empty()) return -1;
    std::int32_t blank = requestText.find(" ");
    if (blank < 0) return -1;
    std::int32_t start;
    if (blank + 1 < requestText.length && requestText.chars[blank + 1] == '/') {
        start = blank + 1;
    } else {
        // Proxy form: the path begins at the first "/" after the host, which is
        // looked for after the "://" (a host such as "h" also occurs in "http").
        std::int32_t scheme = requestText.find("://");
        if (scheme < 0) return -1;
        std::int32_t host =
            requestText.substring(scheme + 3, -1, false).find(serverHost.chars, serverHost.length);
        if (host < 0) return -1;
        host += scheme + 3;
        Str afterHost = requestText.substring(host + serverHost.length, -1, false);
        std::int32_t slash = afterHost.find("/");
        if (slash < 0) return -1;
        start = host + serverHost.length + slash;
    }
    Str fromStart = requestText.substring(start, -1, false);
    std::int32_t end = fromStart.find(" ");
    end = end < 0 ? requestText.length : start + end;
    Str result = requestText.substring(0, start, true);
    Str decoded = fromStr(path, true);
    percentDecode(decoded);
    result.appendStr(requestTarget(decoded));
    result.appendStr(requestText.substring(end, -1, false));
    requestText = std::move(result);
    return requestText.length;
}

std::int32_t HttpClient::buildRequest(const Str& url, RequestKind kind) {
    if (!url.empty() && url.chars[0] == '/') return replaceRequestPath(url);
    if (kind != RequestKind::get && kind != RequestKind::head) {
        errorFlag = true;
        return -1;
    }
    transfer.headRequest = kind == RequestKind::head;
    transfer.textMode = 0;
    errorFlag = false;

    UrlParts parts;
    // A host with blanks or control bytes could only add lines to the request.
    if (!parseUrl(url, parts) || !isPlainHostName(parts.host)) {
        errorFlag = true;
        return -1;
    }
    serverUser = std::move(parts.user);
    serverPassword = std::move(parts.password);
    bool secure = parts.scheme.equalsText("https");
    // A redirect to https leaves an HTTP proxy's proxy form for its tunnel.
    requestProxy = proxyTypeForTarget(settings.proxyType, secure);

    if (requestProxy != ProxyType::Http &&
        (parts.host.differs(serverHost) || parts.port != serverPort ||
         secure != connection.secureTarget))
        connection.close();
    connection.secureTarget = secure;
    connection.targetScheme = std::move(parts.scheme);
    serverHost = std::move(parts.host);
    serverPort = parts.port;

    Str urlText = fromStr(url, true);
    if (parts.path.empty()) {
        parts.path = fromText("/", true);
        urlText.appendText("/");
    }
    Str target = requestTarget(parts.path);
    if (connection.targetScheme.equalsText("http")) displayUrl(urlText, urlText);
    urlText = encodeControls(urlText);

    requestText = composeRequest(kind, requestProxy == ProxyType::Http ? urlText : target,
                                 transfer.resumeOffset);
    return requestText.length;
}

Str HttpClient::composeRequest(RequestKind kind, const Str& target,
                               std::uint32_t resumeOffset) const {
    Str text = fromText(kind == RequestKind::head ? "HEAD " : "GET ", true);
    text.appendStr(target);
    text.appendText(" HTTP/1.1\r\n\r\n");

    Str host = fromStr(serverHost, true);
    if (serverPort != (connection.secureTarget ? 443 : 80)) {
        host.appendText(":");
        host.appendStr(fromInt(serverPort));
    }
    ::setHeader(text, "Accept", Str::borrow("*/*"));
    ::setHeader(text, "Host", host);
    ::setHeader(text, "Referer", host);
    ::setHeader(text, "User-Agent", settings.userAgent);
    ::setHeader(text, requestProxy == ProxyType::Http ? "Proxy-Connection" : "Connection",
                Str::borrow(keepAliveWanted ? "Keep-Alive" : "close"));
    if (resumeOffset != 0) {
        Str range = fromText("bytes=", true);
        Str offset;
        numberToText(resumeOffset, offset, 10, 0);
        range.appendStr(offset);
        range.appendText("-");
        ::setHeader(text, "Range", range);
    }
    ::setHeader(text, "Pragma", Str::borrow("no-cache"));
    ::setHeader(text, "Cache-Control", Str::borrow("no-cache"));
    return text;
}

Str HttpClient::aheadRequestText(const Str& url) const {
    UrlParts parts;
    // Only a plain GET of the same origin, on the same way there and with no
    // credentials of its own, is the request buildRequest would make for it
    // on this connection.
    if (!parseUrl(url, parts) || !isPlainHostName(parts.host) || !parts.user.empty() ||
        !parts.scheme.equals(connection.targetScheme) || parts.host.differs(serverHost) ||
        parts.port != serverPort ||
        proxyTypeForTarget(settings.proxyType, parts.scheme.equalsText("https")) != requestProxy ||
        requestProxy == ProxyType::Http)
        return Str();
    if (parts.path.empty()) parts.path = fromText("/", true);
    return composeRequest(RequestKind::get, requestTarget(parts.path), 0);
}
