#pragma once

// The export of the LZMA unpacking library that lies beside the program
// (Zolklzma.dll on Windows, libZolklzma.so natively):
//
//     int UnLzmaIt(const char* packedPath, const char* targetPath, int reserved);
//
// A plain C function with the platform's default calling convention (cdecl on
// 32-bit Windows), exported by its undecorated name. It unpacks `packedPath`,
// an LZMA-alone file (a 13-byte header: the properties byte, the 32-bit
// dictionary size and the 64-bit unpacked size, all ones when the size is
// unknown and the stream ends with an end marker), into `targetPath`,
// replacing a file of that name. Paths are in the system's ANSI code page.
// `reserved` is 0. Returns non-zero on success. On failure (a missing,
// damaged or truncated file, more than 1 GiB of output, a target that
// cannot be written) any earlier file at `targetPath` stays as it was and
// no partial output is left behind.

extern "C" {
using UnLzmaItFunction = int (*)(const char* packedPath, const char* targetPath, int reserved);

int UnLzmaIt(const char* packedPath, const char* targetPath, int reserved);
}

// The library's name as platform::libraryFileName takes it, and its export's name.
inline constexpr const char* unpackerLibraryName = "Zolklzma";
inline constexpr const char* unpackerExportName = "UnLzmaIt";
