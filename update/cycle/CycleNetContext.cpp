#include "update/cycle/CycleNetContext.h"

#include "net/NetContext.h"
#include "net/OriginWaits.h"
#include "net/ProxySelection.h"
#include "settings/Settings.h"

void fillNetContext(NetContext& c, const Settings& s) {
    // One connection to a mirror serves the cycle's requests to it.
    c.http.keepAliveWanted = 1;
    c.settings.userAgent = fromStr(s.Agent, true);
    c.checkTimeout = s.InetCheckTimeout;
    c.checkUrl = fromStr(s.InetCheckURL, true);
    c.ftp.passive = s.FTPPassive;
    c.ftp.logonScript = fromStr(s.FtpLogonScript, true);
    c.ftp.forceBinaryUpload = s.ForceBinaryFTPUpload;
    setupProxy(c.settings, Str::borrow(s.Proxy), s.ProxyOverride, s.UseProxy);
    if (c.settings.waits) c.settings.waits->setBound(longestServerWait(s));
}

std::int64_t longestServerWait(const Settings& s) {
    // The periodic cycle comes one interval after a cycle ends: a wait longer
    // than that would make it skip the server, and so on for every period.
    if (s.AutoUpdate && s.UpdateInterval > 0) return std::int64_t{s.UpdateInterval} * 60;
    return OriginWaits::defaultBound;
}
