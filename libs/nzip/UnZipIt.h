#pragma once

// The export of the ZIP unpacking library that lies beside the program
// (Zolknzip.dll on Windows, libZolknzip.so natively):
//
//     int WINAPI UnZipIt(const char* archivePath, const char* entryName,
//                        const char* targetFolder);
//
// With the standard Windows calling convention (the callee removes its
// arguments), exported by its undecorated name. It decompresses the first
// entry named `entryName` (exact bytes) of the archive into the file of that
// name inside `targetFolder` (given without a trailing separator), replacing a
// file of that name. Paths are in the system's ANSI code page. Only stored and
// deflated entries are taken. Returns non-zero on success. It fails, leaving
// any earlier file of that name as it was and no partial output behind, for a
// name that could leave the folder, a missing entry, a damaged archive, an
// encrypted entry or another compression method, data that do not match the
// header's CRC-32, and output beyond the size the header states or beyond
// 1 GiB.

#ifndef ZOLK_WINAPI
#define ZOLK_WINAPI
#endif

extern "C" {
using UnZipItFunction = int(ZOLK_WINAPI*)(const char* archivePath, const char* entryName,
                                          const char* targetFolder);

int ZOLK_WINAPI UnZipIt(const char* archivePath, const char* entryName, const char* targetFolder);
}

// The library's name as platform::libraryFileName takes it, and its export's name.
inline constexpr const char* unzipLibraryName = "Zolknzip";
inline constexpr const char* unzipExportName = "UnZipIt";
