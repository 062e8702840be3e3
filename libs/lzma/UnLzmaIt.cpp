#include "libs/lzma/UnLzmaIt.h"

#include "libs/lzma/LzmaFileDecoder.h"

extern "C" int UnLzmaIt(const char* packedPath, const char* targetPath, int /*reserved*/) {
    if (!packedPath || !targetPath) return 0;
    // Nothing may escape into the caller, which may not even be C++.
    try {
        return unpackLzmaFile(packedPath, targetPath, unpackedSizeLimit);
    } catch (...) {
        return 0;
    }
}
