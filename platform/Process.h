#pragma once
#include <string>

namespace platform {

// Lets every thread allocate from the one heap. The C library natively gives
// each new thread an arena of its own, mapped and faulted in for the handful of
// allocations a look-ahead worker makes in a cycle of a few milliseconds; one
// shared heap under its lock costs less. Call before any thread starts.
void shareOneHeap();

// Full path of the running executable.
std::string moduleFileName();

// The process command line, program name first, as Windows hands it over.
// Natively it is rebuilt from the process's arguments; an argument holding
// blanks, or nothing, is quoted so the text reads back the same way.
std::string processCommandLine();

// The absolute form of `name`, relative to `base` when `name` is relative.
std::string absolutePath(const char* name, const char* base);
// Looks an executable up on the system search path; empty when not found.
std::string searchExecutable(const char* name);

// The separator of local paths: "\" on Windows, "/" natively.
char pathSeparator();
// True when a text names a local path by its start ("/", "./", "../", "~/"
// natively; nothing on Windows, where the backslash rule alone decides).
bool startsAsLocalPath(const char* text);

} // namespace platform
