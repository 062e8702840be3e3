#pragma once

class NetContext;
struct Settings;

// Fills a cycle's context from its settings: user agent, internet check,
// FTP mode, logon script, upload type and the proxy.
void fillNetContext(NetContext& context, const Settings& settings);
