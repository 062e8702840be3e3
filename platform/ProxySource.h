#pragma once

namespace platform {

// Where this system keeps the user's own proxy setting: the Internet settings
// in the registry (Windows), or the usual environment variables (http_proxy,
// ftp_proxy, all_proxy, no_proxy).
enum class ProxySource { registry, environment };
ProxySource systemProxySource();

} // namespace platform
