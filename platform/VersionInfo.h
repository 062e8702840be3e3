#pragma once
#include <cstdint>

namespace platform {

// The four 16-bit parts of an executable's product version (from its version
// resource). False when the file has no version information; always false
// natively, where executables carry no such resource.
bool readProductVersionParts(const char* path, std::uint16_t parts[4]);

} // namespace platform
