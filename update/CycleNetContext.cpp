#include "update/CycleNetContext.h"

#include <mutex>

#include "net/NetContext.h"
#include "net/ProxySelection.h"
#include "settings/Settings.h"

namespace {
std::atomic<NetContext*> published{nullptr};
// Held while a stop closes the published context's sockets, so the update
// thread cannot destroy the context under it.
std::mutex closing;
} // namespace

NetContext* currentNetContext() { return published.load(); }

void fillNetContext(NetContext& c, const Settings& s) {
    c.keepAliveWanted = 0;
    c.userAgent = fromStr(s.Agent, true);
    c.checkTimeout = s.InetCheckTimeout;
    c.checkUrl = fromStr(s.InetCheckURL, true);
    c.passive = s.FTPPassive;
    c.logonScript = fromStr(s.FtpLogonScript, true);
    c.forceBinaryUpload = s.ForceBinaryFTPUpload;
    setupProxy(c, fromText(s.Proxy, false), s.ProxyOverride, s.UseProxy);
}

void publishNetContext(NetContext* context) {
    std::lock_guard<std::mutex> guard(closing);
    published = context;
}

void closeCurrentNetContext() {
    std::lock_guard<std::mutex> guard(closing);
    if (NetContext* c = published.load()) c->closeAll();
}
