/*
 * Loads the ZIP library at run time and forwards entry extraction to its export. The load
 * functions return early while the function pointer is set, so a different folder takes effect
 * only after freeUnzipLibrary.
 */
#include "update/UnzipLibrary.h"

#include "core/Paths.h"
#include "libs/nzip/UnZipIt.h"
#include "platform/DynamicLibrary.h"
#include "update/ProgramLibrary.h"

namespace {

platform::DynamicLibrary library;
UnZipItFunction unzip = nullptr;

} // namespace

int loadUnzipLibraryFrom(const char* folder) {
    if (unzip) return 1;
    if (!openLibraryIn(library, folder, unzipLibraryName)) return 0;
    unzip = reinterpret_cast<UnZipItFunction>(library.symbol(unzipExportName));
    // A null pointer then means that no library is held open.
    if (!unzip) library.close();
    return unzip ? 1 : 0;
}

int loadUnzipLibrary() {
    if (unzip) return 1;
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, false);
    return loadUnzipLibraryFrom(folder);
}

int freeUnzipLibrary() {
    // Read before the close, which would lose the answer.
    bool loaded = library.isOpen();
    unzip = nullptr;
    library.close();
    return loaded ? 1 : 0;
}

int unzipLibraryLoaded() {
    return unzip ? 1 : 0;
}

int unzipEntry(const char* archivePath, const char* name, const char* targetFolder) {
    if (!unzip) return 0;
    return unzip(archivePath, name, targetFolder) ? 1 : 0;
}
