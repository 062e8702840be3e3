/*
 * Wraps dlopen, dlsym and dlclose so that one object holds one library handle. Opening, moving
 * into and closing all drop the handle held before, and a moved-from object is left empty.
 */
#include "platform/DynamicLibrary.h"

#include <utility>

#include <dlfcn.h>

namespace platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this check a self-move would close the library it is meant to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool DynamicLibrary::open(const char* path) {
    close();
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

DynamicLibrary::Procedure DynamicLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    // POSIX guarantees that a function's address survives the trip through void*.
    return reinterpret_cast<Procedure>(dlsym(handle_, name));
}

std::string libraryFileName(const char* baseName) {
    return "lib" + std::string(baseName) + ".so";
}

} // namespace platform
