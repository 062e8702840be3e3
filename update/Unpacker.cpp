#include "update/Unpacker.h"

#include <cstdio>
#include <string>

#include "core/Paths.h"
#include "libs/lzma/UnLzmaIt.h"
#include "platform/DynamicLibrary.h"
#include "platform/Process.h"

namespace {

platform::DynamicLibrary library;
UnLzmaItFunction unpack = nullptr;

} // namespace

int loadUnpackerFrom(const char* folder) {
    if (unpack) return 1;
    if (!folder || !folder[0]) return 0;
    // A full path: only the copy that ships with the program is ever loaded,
    // never one planted in the current folder or on the search path.
    std::string name = platform::libraryFileName(unpackerLibraryName);
    char path[pathBufferSize];
    int length =
        std::snprintf(path, sizeof path, "%s%c%s", folder, platform::pathSeparator(), name.c_str());
    if (length < 0 || length >= pathBufferSize) return 0;
    if (!library.open(path)) return 0;
    unpack = reinterpret_cast<UnLzmaItFunction>(library.symbol(unpackerExportName));
    if (!unpack) library.close();
    return unpack ? 1 : 0;
}

int loadUnpacker() {
    if (unpack) return 1;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, false);
    return loadUnpackerFrom(folder);
}

void unloadUnpacker() {
    unpack = nullptr;
    library.close();
}

int unpackerLoaded() {
    return unpack ? 1 : 0;
}

int unpackFile(const char* packedPath, const char* targetPath) {
    if (!unpack) return 0;
    return unpack(packedPath, targetPath, 0) ? 1 : 0;
}
