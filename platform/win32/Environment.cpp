/*
 * Reads and sets the variables of the process; a failed read leaves `value` as it was.
 */
#include "platform/Environment.h"

#include <windows.h>

namespace platform {

bool environmentVariable(const char* name, std::string& value) {
    // Counts the terminator, the second call does not: "abc" gives 4, then 3. A result of `n` or
    // more means that the value grew in between.
    DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) return false;
    std::string buffer(n, '\0');
    DWORD got = GetEnvironmentVariableA(name, buffer.data(), n);
    if (got >= n) return false;
    buffer.resize(got);
    value = buffer;
    return true;
}

bool setEnvironmentVariable(const char* name, const char* value) {
    return SetEnvironmentVariableA(name, value) != 0;
}

} // namespace platform
