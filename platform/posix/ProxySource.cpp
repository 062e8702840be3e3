/*
 * Tells callers to take the proxy settings from the environment.
 */
#include "platform/ProxySource.h"

namespace platform {

ProxySource systemProxySource() {
    return ProxySource::environment;
}

} // namespace platform
