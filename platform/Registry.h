#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class RegistryRoot { classesRoot, currentUser, localMachine, users };

// Which registry view to read on 64-bit Windows: the program's own, the 32-bit
// one (where 32-bit programs keep their keys) or the 64-bit one.
enum class RegistryView { native, view32, view64 };

// Reads a value's raw bytes (a text value keeps its terminating zero) and type.
// Returns true when the value exists. Natively there is no registry: always false.
bool queryRegistryValue(RegistryRoot root, const char* subkey, const char* name, std::string& bytes,
                        std::uint32_t* type, RegistryView view = RegistryView::native);

// Registry value types, as Windows numbers them.
constexpr std::uint32_t registryTextType = 1;       // REG_SZ
constexpr std::uint32_t registryExpandTextType = 2; // REG_EXPAND_SZ
constexpr std::uint32_t registryDwordType = 4;      // REG_DWORD

} // namespace platform
