#include "update/cycle/CycleNetContext.h"

#include "net/NetContext.h"
#include "net/ProxySelection.h"
#include "settings/Settings.h"

void fillNetContext(NetContext& c, const Settings& s) {
    c.keepAliveWanted = 0;
    c.userAgent = fromStr(s.Agent, true);
    c.checkTimeout = s.InetCheckTimeout;
    c.checkUrl = fromStr(s.InetCheckURL, true);
    c.passive = s.FTPPassive;
    c.logonScript = fromStr(s.FtpLogonScript, true);
    c.forceBinaryUpload = s.ForceBinaryFTPUpload;
    setupProxy(c, Str::borrow(s.Proxy), s.ProxyOverride, s.UseProxy);
}
