/*
 * Owns one loaded DLL at a time: opening or assigning another frees the one held before, and a
 * move empties its source so that a handle is freed once.
 */
#include "platform/DynamicLibrary.h"

#include <utility>

#include <windows.h>

namespace platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test a self-move would unload the library.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool DynamicLibrary::open(const char* path) {
    close();
    handle_ = LoadLibraryA(path);
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

// The pointer is good only while the library stays loaded.
DynamicLibrary::Procedure DynamicLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<Procedure>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string libraryFileName(const char* baseName) {
    return std::string(baseName) + ".dll";
}

} // namespace platform
