// Sending a request and acting on the status: redirects, Basic challenges,
// the retry of a dropped kept-alive connection, and the CONNECT tunnel.
#include "core/Numbers.h"
#include "net/Base64.h"
#include "net/HttpConnection.h"
#include "net/Url.h"

std::int32_t HttpConnection::sendRequest(bool headOnly) {
    errorFlag = 0;
    if (requestText.empty() || openConnection(serverHost, serverPort, proxyType) != 0) {
        errorFlag = 1;
        return -1;
    }
    if (sendData(nullptr, requestText.length, &requestText, stream()) != requestText.length) {
        errorFlag = 1;
        return -1;
    }
    return headOnly ? 0 : readResponseHead();
}

std::int32_t HttpConnection::answerChallenge(const char* challengeHeader, const char* answerHeader,
                                             const Str& user, const Str& password) {
    if (user.empty()) return -1;
    Str pattern = fromText("\r\n", true);
    pattern.appendText(challengeHeader);
    pattern.appendText(":");
    std::int32_t occurrences = 0;
    for (std::int32_t from = 0;; ++occurrences) {
        std::int32_t hit =
            responseHead.substring(from, -1, false).findNoCase(pattern.chars, pattern.length);
        if (hit < 0) break;
        from += hit + pattern.length;
    }
    bool basic = false;
    for (std::int32_t n = 0; n < occurrences && !basic; ++n) {
        Str challenge = getHeader(challengeHeader, false, n);
        basic = challenge.length >= 5 && compareNoCase(challenge.chars, "Basic", 5) == 0;
    }
    if (!basic) return -2;
    Str credentials = fromStr(user, true);
    credentials.appendText(":");
    credentials.appendStr(password);
    Str answer = fromText("Basic ", true);
    answer.appendStr(base64Encode(credentials));
    // The same answer again means that these credentials were refused.
    if (getHeader(answerHeader, true).equals(answer)) return -1;
    setHeader(answerHeader, answer);
    return 1;
}

std::int32_t HttpConnection::handleStatus(std::int32_t status) {
    if (status < 0) return -1;
    if (status == 200) return 0;
    // Read and drop the body so that the connection is ready for the next request.
    if (status != 206) receiveBody(nullptr, nullptr);
    switch (status) {
    case 100:
    case 101:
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
        if (secureTarget && location.find("://") >= 0) {
            UrlParts target;
            if (!parseUrl(location, target) || !target.scheme.equalsText("https")) return -1;
        }
        if (location.find("://") < 0 && location.chars[0] != '/') {
            Str absolute = fromText("/", true);
            absolute.appendStr(location);
            location = std::move(absolute);
        }
        return buildRequest(location, transfer.headRequest) < 0 ? -1 : 1;
    }
    case 401:
        return answerChallenge("WWW-Authenticate", "Authorization", serverUser, serverPassword);
    case 407:
        return answerChallenge("Proxy-Authenticate", "Proxy-Authorization", proxyUser,
                               proxyPassword);
    default:
        return -2;
    }
}

std::int32_t HttpConnection::exchange() {
    std::int32_t savedKeepAlive = keepAliveWanted;
    bool reconnected = false;
    int followUps = 0;
    std::int32_t r;
    for (;;) {
        r = sendRequest(false);
        if (r >= 0 || !stream().isOpen()) {
            keepAliveWanted = keepAliveGranted;
            r = handleStatus(r);
            if (r != 1) break;
            // Redirect loops and refused answers end here instead of running on.
            if (++followUps > maxFollowUps) {
                close();
                r = -1;
                break;
            }
            continue;
        }
        // A kept-alive connection that the server dropped: one new connection.
        if (reconnected) break;
        close();
        reconnected = true;
    }
    keepAliveWanted = savedKeepAlive;
    // After a broken reply nothing more can be read from this connection.
    if (r < 0 && errorFlag) close();
    return r;
}

int HttpConnection::openConnectTunnel() {
    Str savedRequest = std::move(requestText);
    TransferState savedTransfer = transfer;
    Str target = fromStr(tunnelHost, true);
    target.appendText(":");
    target.appendStr(fromInt(tunnelPort));
    Str savedTunnelHost = fromStr(tunnelHost, true);
    std::int32_t savedTunnelPort = tunnelPort;
    Str savedServerHost = std::move(serverHost);
    std::int32_t savedServerPort = serverPort;

    requestText = fromText("CONNECT ", true);
    requestText.appendStr(target);
    requestText.appendText(" HTTP/1.0\r\n\r\n");
    setHeader("Host", target);
    setHeader("User-Agent", userAgent);

    // The request goes to the proxy itself.
    proxyType = ProxyType::Http;
    serverHost = fromStr(tunnelHost, true);
    serverPort = tunnelPort;
    std::int32_t status = sendRequest(false);
    if (status == 407 && !proxyUser.empty() && handleStatus(status) == 1)
        status = sendRequest(false);

    proxyType = ProxyType::HttpsConnect;
    transfer = savedTransfer;
    requestText = std::move(savedRequest);
    serverHost = std::move(savedServerHost);
    serverPort = savedServerPort;
    tunnelHost = std::move(savedTunnelHost);
    tunnelPort = savedTunnelPort;
    // The answer to CONNECT has no body; the tunnel's bytes follow the head.
    if (status == 200) return 0;
    close();
    return -1;
}
