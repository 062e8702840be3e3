/*
 * Reads the four 16-bit parts of a file's product version from its Win32 version resource; on any
 * failure `parts` is left untouched.
 */
#include "platform/VersionInfo.h"

#include <string>
#include <windows.h>

namespace platform {

bool readProductVersionParts(const char* path, std::uint16_t parts[4]) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return false;
    std::string data(size, '\0');
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // Each DWORD packs two parts, high word first: MS 0x00060002 and LS 0x00010005 give 6, 2, 1,
    // 5.
    parts[0] = HIWORD(info->dwProductVersionMS);
    parts[1] = LOWORD(info->dwProductVersionMS);
    parts[2] = HIWORD(info->dwProductVersionLS);
    parts[3] = LOWORD(info->dwProductVersionLS);
    return true;
}

} // namespace platform
