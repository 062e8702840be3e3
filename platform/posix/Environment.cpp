#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

bool environmentVariable(const char* name, std::string& value) {
    const char* v = std::getenv(name);
    if (!v) return false;
    value = v;
    return true;
}

} // namespace platform
