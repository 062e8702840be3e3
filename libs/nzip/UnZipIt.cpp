#include "libs/nzip/UnZipIt.h"

#include <cstring>
#include <string>

#include "core/SafeName.h"
#include "libs/nzip/ZipEntryInflate.h"

extern "C" int ZOLK_WINAPI UnZipIt(const char* archivePath, const char* entryName,
                                   const char* targetFolder) {
    if (!archivePath || !entryName || !targetFolder || !targetFolder[0]) return 0;
    // A name that could leave the target folder is never written anywhere.
    if (!isSafeFileName(entryName)) return 0;
    // Nothing may escape into the caller, which may not even be C++.
    try {
        std::string target = targetFolder;
        target += static_cast<char>(ZOLK_NZIP_SEPARATOR);
        target += entryName;
        return extractZipEntry(archivePath, entryName, target.c_str(), zipEntrySizeLimit);
    } catch (...) {
        return 0;
    }
}
