/*
 * Returns empty strings, as POSIX has no Windows or system directory.
 */
#include "platform/SystemFolders.h"

namespace platform {

std::string windowsDirectory() {
    return {};
}

std::string systemDirectory() {
    return {};
}

} // namespace platform
