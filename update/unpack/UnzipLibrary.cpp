#include "update/unpack/UnzipLibrary.h"

#include "platform/Files.h"

bool UnzipLibrary::unzipEntry(const char* archivePath, const char* name,
                              const char* targetFolder) const {
    UnZipItFunction unzip = unzip_.function();
    // The library writes the file itself.
    platform::noteFileChange();
    return unzip && unzip(archivePath, name, targetFolder) != 0;
}
