#pragma once
#include <cstdint>

class NetContext;
struct Settings;

// Fills a cycle's context from its settings: user agent, internet check,
// FTP mode, logon script, upload type and the proxy; and bounds the waits
// servers may ask for (longestServerWait).
void fillNetContext(NetContext& context, const Settings& settings);

// The longest wait a server's Retry-After is honoured for, in seconds: the
// update interval when periodic updates are on, else one day.
std::int64_t longestServerWait(const Settings& settings);
