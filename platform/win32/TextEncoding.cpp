/*
 * Converts text from the system's ANSI code page to UTF-8 by way of UTF-16, measuring before each
 * conversion. A failed measurement gives an empty string.
 */
#include "platform/TextEncoding.h"

#include <windows.h>

#include <vector>

namespace platform {

std::string ansiToUtf8(const char* text) {
    int wide = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wide <= 0) return std::string();
    std::vector<wchar_t> characters(static_cast<std::size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, text, -1, characters.data(), wide);
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, characters.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, characters.data(), -1, out.data(), bytes, nullptr, nullptr);
    // Length -1 makes the counts include the terminator: "abc" measures 4 bytes and is cut to 3.
    out.resize(static_cast<std::size_t>(bytes - 1));
    return out;
}

} // namespace platform
