#pragma once

#include "libs/lzma/UnLzmaIt.h"
#include "update/unpack/ProgramLibrary.h"

// The LZMA unpacking library that lies beside the program. Each cycle owns
// one: it loads the library before each method run and unloads it afterwards;
// while it is not loaded, every file is fetched unpacked. Used on the update
// thread only.
class Unpacker {
  public:
    // Loads the library from the program's folder and looks up its export.
    // True when it is usable (at once when it is loaded already), false when
    // the library or its export is missing.
    bool load() { return unpack_.load(); }
    // load with the library looked for in `folder` instead.
    bool loadFrom(const char* folder) { return unpack_.loadFrom(folder); }
    // Frees the library; harmless when none is loaded.
    void unload() { unpack_.release(); }
    bool loaded() const { return unpack_.function() != nullptr; }
    // Unpacks the packed file `packedPath` into a new file `targetPath`
    // through the library. False when it fails or the library is not loaded.
    bool unpackFile(const char* packedPath, const char* targetPath) const;

  private:
    ProgramExport<UnLzmaItFunction> unpack_{unpackerLibraryName, unpackerExportName};
};
