#pragma once
#include <string>

namespace platform {

// Creates a new empty file with a unique name made of `prefix` and a generated
// number in `folder` (the system's temporary-file naming). Fills the number and
// the full path. False when no file could be created there.
bool createUniqueFile(const char* folder, const char* prefix, unsigned& number, std::string& path);

// The name the same prefix and number give in `folder`, without creating it.
std::string uniqueFileName(const char* folder, const char* prefix, unsigned number);

} // namespace platform
