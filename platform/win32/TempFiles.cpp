#include "platform/TempFiles.h"
#include "platform/Files.h"

#include <windows.h>

namespace platform {

bool createUniqueFile(const char* folder, const char* prefix, unsigned& number, std::string& path) {
    noteFileChange();
    char buffer[MAX_PATH + 1];
    UINT got = GetTempFileNameA(folder, prefix, 0, buffer);
    if (got == 0) return false;
    number = got;
    path = buffer;
    return true;
}

std::string uniqueFileName(const char* folder, const char* prefix, unsigned number) {
    char buffer[MAX_PATH + 1];
    // A nonzero number only forms the name; no file is created or looked for.
    if (GetTempFileNameA(folder, prefix, number, buffer) == 0) return {};
    return buffer;
}

} // namespace platform
