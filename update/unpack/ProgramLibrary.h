#pragma once

#include "core/Paths.h"
#include "platform/DynamicLibrary.h"

// Opens the run-time library `baseName` (as platform::libraryFileName takes it)
// from `folder` by its full path: only the copy that ships with the program is
// ever loaded, never one planted in the current folder or on the search path.
// False when the folder is empty, the path too long or the library missing.
bool openLibraryIn(platform::DynamicLibrary& library, const char* folder, const char* baseName);

// openLibraryIn, then the export `exportName`; a library without it is
// released again. Null when either is missing.
platform::DynamicLibrary::Procedure openExportIn(platform::DynamicLibrary& library,
                                                 const char* folder, const char* baseName,
                                                 const char* exportName);

// One function of a library beside the program, of type `Function`: the
// library stays loaded while the function is in use and is released with it.
template <typename Function> class ProgramExport {
  public:
    ProgramExport(const char* libraryName, const char* exportName)
        : libraryName_(libraryName), exportName_(exportName) {}
    ProgramExport(const ProgramExport&) = delete;
    ProgramExport& operator=(const ProgramExport&) = delete;

    // True when the function is usable (at once when it is loaded already).
    bool loadFrom(const char* folder) {
        if (!function_)
            function_ = reinterpret_cast<Function>(
                openExportIn(library_, folder, libraryName_, exportName_));
        return function_ != nullptr;
    }
    // loadFrom with the program's own folder.
    bool load() {
        if (function_) return true;
        PathBuffer folder;
        programDirectory(folder, pathBufferSize, false);
        return loadFrom(folder);
    }
    // Releases the library; false when none was loaded.
    bool release() {
        bool wasLoaded = library_.isOpen();
        function_ = nullptr;
        library_.close();
        return wasLoaded;
    }
    // The function, or null while it is not loaded.
    Function function() const { return function_; }

  private:
    const char* libraryName_;
    const char* exportName_;
    platform::DynamicLibrary library_;
    Function function_ = nullptr;
};
