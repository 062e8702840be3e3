/*
 * Loads the LZMA library at run time and forwards unpacking to its export. The function pointer
 * doubles as the loaded flag, so it and the library handle must change together.
 */
#include "update/Unpacker.h"

#include "core/Paths.h"
#include "libs/lzma/UnLzmaIt.h"
#include "platform/DynamicLibrary.h"
#include "update/ProgramLibrary.h"

namespace {

platform::DynamicLibrary library;
UnLzmaItFunction unpack = nullptr;

} // namespace

int loadUnpackerFrom(const char* folder) {
    if (unpack) return 1;
    if (!openLibraryIn(library, folder, unpackerLibraryName)) return 0;
    unpack = reinterpret_cast<UnLzmaItFunction>(library.symbol(unpackerExportName));
    // Closed again without the export, so a later call can try another folder.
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
    // Cleared with the library, as its code address is invalid after the close.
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
