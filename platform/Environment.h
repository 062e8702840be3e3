#pragma once
#include <string>

namespace platform {

// True when the variable is set; its value goes to `value`.
bool environmentVariable(const char* name, std::string& value);
// Sets a variable of this process (and of the programs it starts from now on).
bool setEnvironmentVariable(const char* name, const char* value);

} // namespace platform
