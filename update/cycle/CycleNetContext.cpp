#include "update/cycle/CycleNetContext.h"

#include "net/NetContext.h"
#include "net/ProxySelection.h"
#include "settings/Settings.h"

void fillNetContext(NetContext& c, const Settings& s) {
    c.http.keepAliveWanted = 0;
    c.settings.userAgent = fromStr(s.Agent, true);
    c.checkTimeout = s.InetCheckTimeout;
    c.checkUrl = fromStr(s.InetCheckURL, true);
    c.ftp.passive = s.FTPPassive;
    c.ftp.logonScript = fromStr(s.FtpLogonScript, true);
    c.ftp.forceBinaryUpload = s.ForceBinaryFTPUpload;
    setupProxy(c.settings, Str::borrow(s.Proxy), s.ProxyOverride, s.UseProxy);
}
