#include "libs/lzma/UnLzmaIt.h"

#include "libs/lzma/LzmaFileDecoder.h"

extern "C" int UnLzmaIt(const char* packedPath, const char* targetPath, int /*reserved*/) {
    if (!packedPath || !targetPath) return 0;
    // Nothing in the library throws (it allocates with malloc and reports
    // failures as results), so nothing can escape into the caller, which may
    // not even be C++.
    return unpackLzmaFile(packedPath, targetPath, unpackedSizeLimit);
}
