#include "platform/Process.h"

#include <windows.h>

namespace platform {

void shareOneHeap() {
    // The process heap is one already.
}

std::string moduleFileName() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::string(buffer, n);
}

std::string processCommandLine() {
    const char* text = GetCommandLineA();
    return text ? text : "";
}

std::string absolutePath(const char* name, const char* base) {
    std::string joined;
    // A drive letter or a leading slash makes base irrelevant. Otherwise "a.txt" with base
    // "C:\work" is joined to "C:\work\a.txt".
    bool absolute = (name[0] && name[1] == ':') || name[0] == '\\' || name[0] == '/';
    if (absolute || !base || !*base) {
        joined = name;
    } else {
        joined = base;
        if (joined.back() != '\\' && joined.back() != '/') joined += '\\';
        joined += name;
    }
    char buffer[MAX_PATH + 1];
    DWORD n = GetFullPathNameA(joined.c_str(), MAX_PATH, buffer, nullptr);
    // When the buffer is too small the call returns the size it needs, so a larger n means that
    // buffer holds no path.
    if (n == 0 || n > MAX_PATH) return {};
    return std::string(buffer, n);
}

std::string searchExecutable(const char* name) {
    char buffer[MAX_PATH + 1];
    DWORD n = SearchPathA(nullptr, name, nullptr, MAX_PATH, buffer, nullptr);
    if (n == 0 || n > MAX_PATH) return {};
    return std::string(buffer, n);
}

char pathSeparator() {
    return '\\';
}

bool startsAsLocalPath(const char*) {
    return false;
}

} // namespace platform
