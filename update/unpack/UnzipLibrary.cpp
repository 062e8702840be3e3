/*
 * Calls the loaded library's function for one archive entry; a zero result means failure.
 */
#include "update/unpack/UnzipLibrary.h"

bool UnzipLibrary::unzipEntry(const char* archivePath, const char* name,
                              const char* targetFolder) const {
    UnZipItFunction unzip = unzip_.function();
    return unzip && unzip(archivePath, name, targetFolder) != 0;
}
