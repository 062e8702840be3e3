/*
 * Reads and sets process environment variables; an unset name gives false with `value` untouched,
 * and setting replaces an existing value.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

bool environmentVariable(const char* name, std::string& value) {
    const char* v = std::getenv(name);
    if (!v) return false;
    value = v;
    return true;
}

bool setEnvironmentVariable(const char* name, const char* value) {
    return ::setenv(name, value, 1) == 0;
}

} // namespace platform
