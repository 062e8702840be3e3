#pragma once

// The LZMA unpacking library that lies beside the program. The update cycle
// loads it before each method run and unloads it afterwards; while it is not
// loaded, every file is fetched unpacked. Used on the update thread only.

// Loads the library from the program's folder and looks up its export. Returns
// 1 when it is usable (at once when it is loaded already), 0 when the library
// or its export is missing.
int loadUnpacker();
// Frees the library; harmless when none is loaded.
void unloadUnpacker();
// 1 while the library is loaded.
int unpackerLoaded();
// Unpacks the packed file `packedPath` into a new file `targetPath` through
// the library. 0 when it fails or the library is not loaded.
int unpackFile(const char* packedPath, const char* targetPath);

// loadUnpacker with the library looked for in `folder` instead.
int loadUnpackerFrom(const char* folder);
