#pragma once
#include <functional>
#include <string>

#include "core/Str.h"

// The system's own proxy setting in the texts of the program's settings (see
// ProxySelection.h): on Windows the user's Internet settings in the registry,
// natively the usual environment variables.
struct SystemProxy {
    Str proxyList; // empty: direct connections
    Str bypassList;
    Str userAgent; // empty when the system names none
};

// The Internet settings key under HKEY_CURRENT_USER.
inline constexpr const char* internetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// From the registry key `key` under HKEY_CURRENT_USER: the lists only while
// "ProxyEnable" is a non-zero 4-byte number ("ProxyServer", "ProxyOverride"),
// and "User Agent".
void readRegistryProxy(const char* key, SystemProxy& out);
// From http_proxy, ftp_proxy, all_proxy and no_proxy (an upper-case name when
// the lower-case one is not set, except HTTP_PROXY), looked up by `lookup`.
void readEnvironmentProxy(const std::function<bool(const char*, std::string&)>& lookup,
                          SystemProxy& out);
// The system's setting, from the source this system keeps it in.
void readSystemProxy(SystemProxy& out);
