/*
 * Fetches a registry value and hands its bytes on as an owned copy; a failed query leaves `out` as
 * it was.
 */
#include "core/Registry.h"

#include <string>

int readRegistryValue(platform::RegistryRoot root, const char* subkey, const char* name, Str& out,
                      std::uint32_t* type, platform::RegistryView view) {
    std::string bytes;
    if (!platform::queryRegistryValue(root, subkey, name, bytes, type, view)) return 0;
    out = fromBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()), true);
    return 1;
}
