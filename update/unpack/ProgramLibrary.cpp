/*
 * Builds a library's full path from folder and base name, opens it there and looks up an export.
 * Null from openExportIn covers both a failed opening and a missing export.
 */
#include "update/unpack/ProgramLibrary.h"

#include <cstdio>
#include <string>

#include "core/Paths.h"
#include "platform/DynamicLibrary.h"
#include "platform/Process.h"

bool openLibraryIn(platform::DynamicLibrary& library, const char* folder, const char* baseName) {
    if (!folder || !folder[0]) return false;
    std::string name = platform::libraryFileName(baseName);
    char path[pathBufferSize];
    int length =
        std::snprintf(path, sizeof path, "%s%c%s", folder, platform::pathSeparator(), name.c_str());
    // snprintf returns the length it needed, so a value at or above the buffer size means a
    // truncated path, which must not be opened.
    if (length < 0 || length >= pathBufferSize) return false;
    return library.open(path);
}

platform::DynamicLibrary::Procedure openExportIn(platform::DynamicLibrary& library,
                                                 const char* folder, const char* baseName,
                                                 const char* exportName) {
    if (!openLibraryIn(library, folder, baseName)) return nullptr;
    platform::DynamicLibrary::Procedure procedure = library.symbol(exportName);
    if (!procedure) library.close();
    return procedure;
}
