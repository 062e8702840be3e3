#pragma once
#include <string>

namespace platform {

// True when the variable is set; its value goes to `value`.
bool environmentVariable(const char* name, std::string& value);

} // namespace platform
