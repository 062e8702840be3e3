/*
 * Opens a tunnel by speaking plain HTTP to the proxy over the stream below. connect builds the
 * request and ask sends it, reconnecting first if the stream is closed; a 407 is answered at most
 * once, after dropBody has cleared the connection for reuse. Success leaves the stream just after
 * the response head, where the tunnel's bytes begin; failure leaves it closed.
 */
#include "net/ConnectTunnelStream.h"

#include "core/Numbers.h"
#include "net/HttpHeadReading.h"
#include "net/HttpHeaders.h"
#include "net/StreamReading.h"

bool ConnectTunnelStream::connect(const Str& host, std::int32_t port, int timeoutMs) {
    // A stream still open may lead elsewhere; closing it makes ask connect to the proxy.
    below_.close();
    Str target = fromStr(host, true);
    target.appendText(":");
    target.appendStr(fromInt(port));
    Str request = fromText("CONNECT ", true);
    request.appendStr(target);
    request.appendText(" HTTP/1.0\r\n\r\n");
    setHeader(request, "Host", target);
    setHeader(request, "User-Agent", settings_.userAgent);

    Str head;
    std::int32_t status = ask(request, timeoutMs, head);
    if (status == 407 && !settings_.proxyUser.empty()) {
        // The refusal's body goes first; a proxy that does not keep the
        // connection is reached anew for the answer.
        if (!dropBody(head) || !grantsKeepAlive(head)) below_.close();
        if (answerBasicChallenge(head, request, "Proxy-Authenticate", "Proxy-Authorization",
                                 settings_.proxyUser, settings_.proxyPassword) == 1)
            status = ask(request, timeoutMs, head);
    }
    // The answer to CONNECT has no body; the tunnel's bytes follow the head.
    if (status == 200) return true;
    below_.close();
    return false;
}

std::int32_t ConnectTunnelStream::ask(const Str& request, int timeoutMs, Str& head) {
    // timeoutMs bounds only the connect; the wait for the answer goes by the settings'
    // receiveTimeout.
    if (!below_.isOpen() && !below_.connect(settings_.proxyHost, settings_.proxyPort, timeoutMs))
        return -1;
    if (!below_.sendAll(request.chars, static_cast<std::size_t>(request.length))) return -1;
    std::int32_t timedOut = 0;
    if (!readResponseHead(below_, settings_.receiveTimeout, head, timedOut)) return -1;
    return responseStatus(head);
}

bool ConnectTunnelStream::dropBody(const Str& head) {
    char scrap[512];
    std::int32_t timedOut = 0;
    std::int32_t limit = settings_.receiveTimeout;
    // Reads in pieces of at most 512 bytes, so 1000 bytes go as 512 and 488. It must take the
    // exact count, or the next response would be read from the wrong place.
    auto drop = [&](std::uint32_t count) {
        while (count > 0) {
            std::int32_t want = count < sizeof scrap ? static_cast<std::int32_t>(count)
                                                     : static_cast<std::int32_t>(sizeof scrap);
            if (!receiveExactly(below_, scrap, want, limit, timedOut)) return false;
            count -= static_cast<std::uint32_t>(want);
        }
        return true;
    };
    // Chunked coding is looked for first, so a Content-Length beside it is ignored.
    if (getHeader(head, "Transfer-Encoding").findNoCase("chunked") >= 0) {
        char line[chunkLineSize];
        std::int32_t n;
        for (;;) {
            n = readLine(below_, line, chunkLineSize, limit, timedOut);
            std::uint32_t size = 0;
            if (!parseChunkSize(line, n, chunkLineSize, size)) return false;
            if (size == 0) break;
            // The two extra bytes are the line end after each chunk's data.
            if (!drop(size + 2)) return false;
        }
        return readChunkTrailer(below_, limit, timedOut);
    }
    Str length = getHeader(head, "Content-Length");
    if (!length.empty()) {
        std::uint32_t size = 0;
        return parseSize(length, 0, size) && drop(size);
    }
    // Without a length the body runs to the end of the connection.
    while (receiveSome(below_, scrap, sizeof scrap, limit, timedOut) > 0) {
    }
    // False even after a full read: the connection is used up, so the caller has to close it and
    // reconnect.
    return false;
}
