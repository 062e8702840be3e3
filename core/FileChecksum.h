#pragma once
#include <cstdint>

#include "platform/FileTime.h"

namespace platform {
class File;
}

// Checksums of whole files. The file is opened without sharing, so a file that
// another process holds open (a base being written) fails rather than giving
// the digest of a half-written copy.

enum class ChecksumKind { crc32 = 0, md5 = 1 };

// Digest of `kind` of the file's bytes into `digest` (a std::uint32_t for CRC-32,
// 16 bytes for MD5); the file's last-write time and size into the outs that are
// not null. Non-zero when the file was read to its end (and, for MD5, the digest
// was obtained). When the file cannot be opened a CRC-32 out holds the begun,
// unfinished register.
int fileChecksum(ChecksumKind kind, const char* fileName, void* digest,
                 platform::FileTime* lastWrite, std::uint64_t* size);
// The digest of what is left of an open file, read to its end; as fileChecksum.
int openFileChecksum(ChecksumKind kind, platform::File& file, void* digest);
int fileCrc32(const char* fileName, std::uint32_t& crc, platform::FileTime* lastWrite,
              std::uint64_t* size);
int fileMd5(const char* fileName, unsigned char digest[16], platform::FileTime* lastWrite,
            std::uint64_t* size);

// Copies `from` into a new file `to` (replacing one there), with `from`'s
// last-write time as all three of its times, and takes the CRC-32 of the bytes
// as they pass: the copy is checked without reading it back. Non-zero when every
// byte was read and written; on failure `to` may hold part of the bytes.
int copyFileCrc32(const char* from, const char* to, std::uint32_t& crc);

// The record count a virus base keeps at byte offset 256 (32-bit little-endian);
// 0 when the file cannot be opened or has no four bytes there.
std::uint32_t baseRecordCount(const char* fileName);
// The same from a base's first `size` bytes (0 when they do not reach it).
std::uint32_t baseRecordCountOf(const unsigned char* bytes, std::size_t size);
// How many of a base's first bytes hold its record count.
constexpr std::size_t baseHeadSize = 260;
