// Sending a request and acting on the status: redirects, Basic challenges,
// and the retry of a dropped kept-alive connection.
#include "net/HttpClient.h"
#include "net/OriginWaits.h"
#include "net/RetryAfter.h"
#include "net/Url.h"

std::int32_t HttpClient::sendRequest(bool headOnly) {
    errorFlag = false;
    answeredAhead_ = false;
    if (!ahead_.empty()) {
        if (aheadLive()) {
            if (!headOnly && ahead_.front().equals(requestText)) {
                // Sent already: its answer is the next on the connection.
                ahead_.pop_front();
                answeredAhead_ = true;
                return readResponseHead();
            }
            // The answers to the requests sent ahead stand before this one's.
            connection.close();
        }
        // Sent on a connection that is gone: nothing of them is on this one.
        ahead_.clear();
    }
    if (requestText.empty() ||
        connection.openConnection(serverHost, serverPort, requestProxy) != 0) {
        errorFlag = true;
        return -1;
    }
    if (pump.send(nullptr, requestText.length, &requestText, connection.stream()) !=
        requestText.length) {
        errorFlag = true;
        return -1;
    }
    return headOnly ? 0 : readResponseHead();
}

std::int32_t HttpClient::handleStatus(std::int32_t status) {
    if (status < 0) return -1;
    if (status == 200) return 0;
    // The body of an answer that is not the one asked for: dropped so that
    // the connection is ready for the next request, or the connection closed.
    if (status != 206) dropUnreadBody();
    // Interim answers (1xx) never come here: readResponseHead passes them over.
    switch (status) {
    case 204:
    case 206:
        return 0;
    case 301:
    case 302:
    case 303:
    case 307: {
        Str location = getHeader("Location", false);
        if (location.empty()) return -1;
        // What came encrypted never goes on unencrypted.
        if (connection.secureTarget && location.find("://") >= 0) {
            UrlParts target;
            if (!parseUrl(location, target) || !target.scheme.equalsText("https")) return -1;
        }
        if (location.find("://") < 0 && location.chars[0] != '/') {
            Str absolute = fromText("/", true);
            absolute.appendStr(location);
            location = std::move(absolute);
        }
        return buildRequest(location, transfer.headRequest ? RequestKind::head : RequestKind::get) <
                       0
                   ? -1
                   : 1;
    }
    case 401:
        return answerBasicChallenge(responseHead, requestText, "WWW-Authenticate", "Authorization",
                                    serverUser, serverPassword);
    case 407:
        // The proxy's credentials are for the HTTP proxy that this request
        // goes to in proxy form. Through a SOCKS or CONNECT tunnel, or
        // directly, a 407 comes from the server itself, which never gets them.
        if (requestProxy != ProxyType::Http) return -1;
        return answerBasicChallenge(responseHead, requestText, "Proxy-Authenticate",
                                    "Proxy-Authorization", settings.proxyUser,
                                    settings.proxyPassword);
    default:
        return -2;
    }
}

Str HttpClient::origin() const {
    return originOf(connection.targetScheme, serverHost, serverPort);
}

void HttpClient::noteRetryAfter() {
    // Through an HTTP proxy the answer may be the proxy's own, but it is its
    // answer for this origin (it could not or would not reach it now), and
    // the wait is kept for this origin alone. A tunnel's refusal never comes
    // here: it fails the connection.
    std::int64_t seconds = 0;
    if (!parseRetryAfter(getHeader("Retry-After", false), platform::currentFileTime(), seconds))
        return;
    retryAfter = settings.waits ? settings.waits->record(origin(), seconds) : seconds;
}

std::int32_t HttpClient::exchange() {
    std::int32_t savedKeepAlive = keepAliveWanted;
    bool reconnected = false;
    int followUps = 0;
    std::int32_t r;
    retryAfter = -1;
    for (;;) {
        // Not even a redirect reaches a server before the time it asked for.
        if (settings.waits) {
            if (std::int64_t wait = settings.waits->remaining(origin()); wait > 0) {
                retryAfter = wait;
                r = -2;
                break;
            }
        }
        r = sendRequest(false);
        if (r == 429 || r == 503) noteRetryAfter();
        // A request sent ahead that got no answer at all: the server closed
        // the connection with requests still on it (as it may at any time),
        // or never answered them (then nothing more goes ahead). It goes
        // once more on its own.
        if (r < 0 && answeredAhead_ && responseHead.empty() && !reconnected &&
            !connection.shutDownAsked()) {
            if (connection.receiveTimedOut) stopSendingAhead();
            connection.close();
            reconnected = true;
            continue;
        }
        if (r >= 0 || !connection.stream().isOpen()) {
            keepAliveWanted = keepAliveGranted;
            r = handleStatus(r);
            if (r != 1) break;
            // Redirect loops and refused answers end here instead of running on.
            if (++followUps > maxFollowUps) {
                connection.close();
                r = -1;
                break;
            }
            continue;
        }
        // A connection that broke before a whole head came (a kept-alive one
        // the server closed while idle, say): once more on a new connection;
        // every request is a GET or HEAD. Never after a stop.
        if (reconnected || connection.shutDownAsked()) break;
        connection.close();
        reconnected = true;
    }
    keepAliveWanted = savedKeepAlive;
    // After a broken reply nothing more can be read from this connection.
    if (r < 0 && errorFlag) connection.close();
    return r;
}
