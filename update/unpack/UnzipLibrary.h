#pragma once

#include "libs/nzip/UnZipIt.h"
#include "update/unpack/ProgramLibrary.h"

// The ZIP unpacking library that lies beside the program (Zolknzip.dll,
// libZolknzip.so natively). Each cycle owns one: the archive method loads it
// for its unpack phase and frees it afterwards. Used on the update thread only,
// but for the load from a server's index: a thread of the archive method's own
// loads it meanwhile and hands it over when it ends (update/archive/ArchiveUpdate.cpp).
class UnzipLibrary {
  public:
    // Loads the library from the program's folder and looks up `UnZipIt`; a
    // library without it is released again. True when usable (at once when
    // loaded).
    bool load() { return unzip_.load(); }
    // load with the library looked for in `folder` instead.
    bool loadFrom(const char* folder) { return unzip_.loadFrom(folder); }
    // Releases the library; false when none was loaded.
    bool free() { return unzip_.release(); }
    bool loaded() const { return unzip_.function() != nullptr; }
    // Decompresses the entry `name` of `archivePath` into `targetFolder`
    // (without a trailing separator) through the library. False when it fails
    // or none is loaded.
    bool unzipEntry(const char* archivePath, const char* name, const char* targetFolder) const;

  private:
    ProgramExport<UnZipItFunction> unzip_{unzipLibraryName, unzipExportName};
};
