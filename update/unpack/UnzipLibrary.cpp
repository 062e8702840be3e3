#include "update/unpack/UnzipLibrary.h"

#include "core/Paths.h"
#include "update/unpack/ProgramLibrary.h"

bool UnzipLibrary::loadFrom(const char* folder) {
    if (unzip_) return true;
    if (!openLibraryIn(library_, folder, unzipLibraryName)) return false;
    unzip_ = reinterpret_cast<UnZipItFunction>(library_.symbol(unzipExportName));
    if (!unzip_) library_.close();
    return unzip_ != nullptr;
}

bool UnzipLibrary::load() {
    if (unzip_) return true;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, false);
    return loadFrom(folder);
}

bool UnzipLibrary::free() {
    bool wasLoaded = library_.isOpen();
    unzip_ = nullptr;
    library_.close();
    return wasLoaded;
}

bool UnzipLibrary::unzipEntry(const char* archivePath, const char* name,
                              const char* targetFolder) const {
    if (!unzip_) return false;
    return unzip_(archivePath, name, targetFolder) != 0;
}
