#include "platform/Registry.h"

namespace platform {

// There is no registry on POSIX systems: every value is absent.
bool queryRegistryValue(RegistryRoot, const char*, const char*, std::string&, std::uint32_t*,
                        RegistryView) {
    return false;
}

} // namespace platform
