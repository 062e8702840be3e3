#pragma once
#include <cstdint>

#include "core/Str.h"
#include "platform/Registry.h"

// Reads a registry value into `out` (its bytes; a text keeps its terminating zero
// in the count, an empty value releases `out`). Returns 1 when the value exists.
int readRegistryValue(platform::RegistryRoot root, const char* subkey, const char* name, Str& out,
                      std::uint32_t* type,
                      platform::RegistryView view = platform::RegistryView::native);
