#include <cstdio>

#include "platform/Sockets.h"

namespace platform {

// The same on every system, so kept out of the two socket implementations.
void dottedAddress(std::uint32_t a, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%u.%u.%u.%u", (a >> 24) & 255u, (a >> 16) & 255u, (a >> 8) & 255u,
                  a & 255u);
}

} // namespace platform
