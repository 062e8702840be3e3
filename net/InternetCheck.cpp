// The internet check: whether the check host can be reached (mode 1) or its
// name resolved (mode 2), within checkTimeout seconds.
//
// The check runs on a thread of its own with a context of its own, owned
// jointly by the waiting update thread and the check's thread. When the time
// is up the update thread closes the check's sockets (the one cross-thread
// action a context allows), lets go of its share and carries on with "not
// available"; the check ends by itself soon after and frees its context.
#include <chrono>
#include <memory>
#include <new>

#include "core/DeadlineRun.h"
#include "net/NetContext.h"
#include "net/Route.h"
#include "net/SocketStream.h"
#include "net/Url.h"

void NetContext::copyCheckSettings(NetContext& to) const {
    to.settings.proxyList = fromStr(settings.proxyList, true);
    to.settings.bypassList = fromStr(settings.bypassList, true);
    to.settings.userAgent = fromStr(settings.userAgent, true);
    to.settings.connectTimeout = settings.connectTimeout;
    to.settings.receiveTimeout = settings.receiveTimeout;
    to.checkUrl = fromStr(checkUrl, true);
    to.checkTimeout = checkTimeout;
    to.checkMode = checkMode;
    to.ftp.logonScript = fromStr(ftp.logonScript, true);
    to.ftp.passive = ftp.passive;
    // A one-off probe: its connection is closed right after, so it asks for
    // nothing to be kept.
    to.http.keepAliveWanted = 0;
}

std::int32_t NetContext::runInternetCheck() {
    if (checkMode == 0) return 1;
    closeAll();
    Str url = checkUrl.empty() ? fromText(defaultCheckHost, true) : fromStr(checkUrl, true);
    // Parsed as an HTTP request in proxy form, so that the target's scheme, serverHost
    // and serverPort describe the check target whatever its scheme.
    settings.proxyType = ProxyType::Http;
    if (http.buildRequest(url, RequestKind::head) < 0) return 0;
    UrlParts target;
    target.scheme = fromStr(http.connection.targetScheme, true);
    target.host = fromStr(http.serverHost, true);
    target.port = http.serverPort;
    if (chooseRoute(settings, target) != 0) return 0;
    http.requestProxy = settings.proxyType;
    platform::SocketAddress address;
    if (!resolveEndpoint(http.serverHost, http.serverPort, address)) return 0;
    if (checkMode == 2) return 1;
    settings.connectTimeout = settings.receiveTimeout = checkTimeout * 1000;
    bool ftpUrl = http.connection.targetScheme.equalsText("ftp");
    std::int32_t r;
    switch (settings.proxyType) {
    case ProxyType::FtpProxy:
        r = ftpUrl ? ftp.ftpLogon(url) : -1;
        break;
    case ProxyType::Http:
        if (ftpUrl && http.buildRequest(url, RequestKind::get) < 0) {
            r = -1;
            break;
        }
        r = http.exchange();
        break;
    default:
        // A TCP connection, directly or through the tunnel, is enough.
        r = http.connection.openConnection(http.serverHost, http.serverPort);
        break;
    }
    closeAll();
    return r == 0 ? 1 : 0;
}

std::int32_t NetContext::checkInternetWithLimit(std::int32_t mode) {
    checkMode = mode;
    if (mode == 0) return 1;
    closeAll();
    std::shared_ptr<NetContext> check;
    try {
        check = std::make_shared<NetContext>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    copyCheckSettings(*check);
    std::int32_t result =
        runWithDeadline<std::int32_t>(std::chrono::seconds(checkTimeout > 0 ? checkTimeout : 0),
                                      [check] { return check->runInternetCheck(); })
            .value_or(0);
    // An overdue check: end its connection so that its thread finishes soon.
    if (!result) check->stopTransfer();
    closeAll();
    return result;
}
