#include "update/unpack/Unpacker.h"

#include "core/Paths.h"
#include "update/unpack/ProgramLibrary.h"

bool Unpacker::loadFrom(const char* folder) {
    if (unpack_) return true;
    if (!openLibraryIn(library_, folder, unpackerLibraryName)) return false;
    unpack_ = reinterpret_cast<UnLzmaItFunction>(library_.symbol(unpackerExportName));
    if (!unpack_) library_.close();
    return unpack_ != nullptr;
}

bool Unpacker::load() {
    if (unpack_) return true;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, false);
    return loadFrom(folder);
}

void Unpacker::unload() {
    unpack_ = nullptr;
    library_.close();
}

bool Unpacker::unpackFile(const char* packedPath, const char* targetPath) const {
    if (!unpack_) return false;
    return unpack_(packedPath, targetPath, 0) != 0;
}
