#pragma once

// The ZIP unpacking library that lies beside the program (Zolknzip.dll,
// libZolknzip.so natively). The archive method loads it for its unpack phase
// and frees it afterwards. Used on the update thread only.

// Loads the library from the program's folder and looks up `UnZipIt`; a
// library without it is released again. 1 when usable (at once when loaded).
int loadUnzipLibrary();
// loadUnzipLibrary with the library looked for in `folder` instead.
int loadUnzipLibraryFrom(const char* folder);
// Releases the library; 0 when none was loaded.
int freeUnzipLibrary();
// 1 while the library is loaded.
int unzipLibraryLoaded();
// Decompresses the entry `name` of `archivePath` into `targetFolder` (without
// a trailing separator) through the library. 0 when it fails or none is loaded.
int unzipEntry(const char* archivePath, const char* name, const char* targetFolder);
