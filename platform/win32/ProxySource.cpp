/*
 * Names the registry as the system's source of proxy settings.
 */
#include "platform/ProxySource.h"

namespace platform {

ProxySource systemProxySource() {
    return ProxySource::registry;
}

} // namespace platform
