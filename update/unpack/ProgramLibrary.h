#pragma once

namespace platform {
class DynamicLibrary;
}

// Opens the run-time library `baseName` (as platform::libraryFileName takes it)
// from `folder` by its full path: only the copy that ships with the program is
// ever loaded, never one planted in the current folder or on the search path.
// False when the folder is empty, the path too long or the library missing.
bool openLibraryIn(platform::DynamicLibrary& library, const char* folder, const char* baseName);
