/*
 * Passes the paths to the loaded library's function; a zero result means failure.
 */
#include "update/unpack/Unpacker.h"

bool Unpacker::unpackFile(const char* packedPath, const char* targetPath) const {
    UnLzmaItFunction unpack = unpack_.function();
    return unpack && unpack(packedPath, targetPath, 0) != 0;
}
