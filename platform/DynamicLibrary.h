#pragma once
#include <string>

namespace platform {

// A library loaded at run time. Owns the handle; frees the library on
// destruction. Not copyable.
class DynamicLibrary {
  public:
    // The generic form of an exported function; callers cast it to the real type.
    using Procedure = void (*)();

    DynamicLibrary() = default;
    ~DynamicLibrary() { close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads the library at `path` (a full path, so no search takes place),
    // freeing any library held before.
    bool open(const char* path);
    bool isOpen() const { return handle_ != nullptr; }
    void close();

    // The exported function `name`, or null when the library lacks it or none is loaded.
    Procedure symbol(const char* name) const;

  private:
    void* handle_ = nullptr;
};

// The file name the system gives a library called `baseName`: "Zolklzma.dll" on
// Windows, "libZolklzma.so" natively.
std::string libraryFileName(const char* baseName);

} // namespace platform
