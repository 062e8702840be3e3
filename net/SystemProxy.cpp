// The system's proxy setting, turned into the texts of the program's own
// proxy settings.
#include "net/SystemProxy.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Registry.h"
#include "platform/Environment.h"
#include "platform/ProxySource.h"

namespace {

// A registry text without its terminating zero.
Str registryText(const char* key, const char* name) {
    Str value;
    std::uint32_t type = 0;
    if (!readRegistryValue(platform::RegistryRoot::currentUser, key, name, value, &type))
        return Str();
    if (type != platform::registryTextType && type != platform::registryExpandTextType)
        return Str();
    std::int32_t end = 0;
    while (end < value.length && value.chars[end] != '\0')
        ++end;
    return value.substring(0, end, true);
}

std::string trim(const std::string& text) {
    std::size_t start = 0, end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= 0x20)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(start, end - start);
}

// A proxy URL as the proxy list takes it: the curl-style "socks5h" and
// "socks4a" schemes name what the connection layer does anyway when a name
// does not resolve locally.
std::string proxyUrl(std::string value) {
    value = trim(value);
    if (value.compare(0, 10, "socks5h://") == 0) value.erase(6, 1);
    if (value.compare(0, 10, "socks4a://") == 0) value.erase(6, 1);
    // The list's own separators cannot be part of an entry.
    std::size_t cut = value.find(';');
    if (cut != std::string::npos) value.erase(cut);
    return value;
}

bool isAddress(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
}

// One no_proxy entry as bypass patterns: a domain covers its subdomains, a
// network is written with "*" when its prefix ends at a byte boundary.
std::vector<std::string> bypassPatterns(std::string entry) {
    std::vector<std::string> out;
    if (entry == "*") return {"*"};
    std::size_t slash = entry.find('/');
    if (slash != std::string::npos) {
        std::string address = entry.substr(0, slash);
        int bits = std::atoi(entry.c_str() + slash + 1);
        if (!isAddress(address) || bits % 8 != 0 || bits < 8 || bits > 32) return out;
        std::string pattern;
        std::size_t at = 0;
        for (int i = 0; i < bits / 8; ++i) {
            std::size_t dot = address.find('.', at);
            if (i) pattern += '.';
            pattern += address.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
            at = dot == std::string::npos ? address.size() : dot + 1;
        }
        out.push_back(bits == 32 ? pattern : pattern + ".*");
        return out;
    }
    std::size_t colon = entry.find(':');
    if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
        entry.erase(colon);
    if (entry.empty()) return out;
    if (isAddress(entry)) return {entry};
    if (entry[0] == '.') return {"*" + entry};
    if (entry.compare(0, 2, "*.") == 0) return {entry};
    return {entry, "*." + entry};
}

} // namespace

void readRegistryProxy(const char* key, SystemProxy& out) {
    out = SystemProxy();
    out.userAgent = registryText(key, "User Agent");
    Str enable;
    std::uint32_t type = 0;
    if (!readRegistryValue(platform::RegistryRoot::currentUser, key, "ProxyEnable", enable,
                           &type) ||
        enable.length != 4)
        return;
    if (enable.chars[0] == 0 && enable.chars[1] == 0 && enable.chars[2] == 0 &&
        enable.chars[3] == 0)
        return;
    out.proxyList = registryText(key, "ProxyServer");
    out.proxyList.trimLeft();
    out.proxyList.trimRight();
    out.bypassList = registryText(key, "ProxyOverride");
}

void readEnvironmentProxy(const std::function<bool(const char*, std::string&)>& lookup,
                          SystemProxy& out) {
    out = SystemProxy();
    // HTTP_PROXY in upper case is left alone, as curl does: a CGI-style
    // environment lets a request set it through its "Proxy:" header.
    auto variable = [&](const char* lower, const char* upperName) {
        std::string value;
        if (lookup(lower, value) && !trim(value).empty()) return trim(value);
        if (upperName && lookup(upperName, value)) return trim(value);
        return std::string();
    };
    std::string all = variable("all_proxy", "ALL_PROXY");
    std::string http = variable("http_proxy", nullptr);
    std::string ftp = variable("ftp_proxy", "FTP_PROXY");
    if (http.empty()) http = all;
    if (ftp.empty()) ftp = all;
    std::string list;
    if (!http.empty()) list = "http=" + proxyUrl(http);
    if (!ftp.empty()) list += (list.empty() ? "" : ";") + std::string("ftp=") + proxyUrl(ftp);
    out.proxyList = fromBytes(list.data(), static_cast<std::int32_t>(list.size()), true);

    std::string noProxy = variable("no_proxy", "NO_PROXY");
    std::string bypass;
    for (std::size_t at = 0; at <= noProxy.size();) {
        std::size_t comma = noProxy.find(',', at);
        if (comma == std::string::npos) comma = noProxy.size();
        std::string entry = trim(noProxy.substr(at, comma - at));
        at = comma + 1;
        if (entry.empty()) continue;
        for (const std::string& pattern : bypassPatterns(entry))
            bypass += (bypass.empty() ? "" : ";") + pattern;
    }
    out.bypassList = fromBytes(bypass.data(), static_cast<std::int32_t>(bypass.size()), true);
}

void readSystemProxy(SystemProxy& out) {
    if (platform::systemProxySource() == platform::ProxySource::registry)
        readRegistryProxy(internetSettingsKey, out);
    else
        readEnvironmentProxy(platform::environmentVariable, out);
}
