/*
 * Returns the Windows and system directories, or an empty string on failure.
 */
#include "platform/SystemFolders.h"

#include <windows.h>

namespace platform {

std::string windowsDirectory() {
    char buffer[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    // A result above MAX_PATH is the size needed, not a length written.
    if (n == 0 || n > MAX_PATH) return {};
    return std::string(buffer, n);
}

std::string systemDirectory() {
    char buffer[MAX_PATH + 1];
    UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
    if (n == 0 || n > MAX_PATH) return {};
    return std::string(buffer, n);
}

} // namespace platform
