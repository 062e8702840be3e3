#include "update/unpack/Unpacker.h"

#include "platform/Files.h"

bool Unpacker::unpackFile(const char* packedPath, const char* targetPath) const {
    UnLzmaItFunction unpack = unpack_.function();
    // The library writes the file itself.
    platform::noteFileChange();
    return unpack && unpack(packedPath, targetPath, 0) != 0;
}
