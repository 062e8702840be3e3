/*
 * Reports that no product version can be read, leaving the output untouched.
 */
#include "platform/VersionInfo.h"

namespace platform {

bool readProductVersionParts(const char*, std::uint16_t*) {
    return false;
}

} // namespace platform
