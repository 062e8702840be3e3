#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileChecksum.h"
#include "platform/FileState.h"
#include "platform/FileTime.h"

// One remembered checksum, but for the file it belongs to: the digest of `kind`
// of a file while it had `state`, as taken at `recordedAt` (the moment before
// its bytes were read).
struct FileStateFacts {
    ChecksumKind kind = ChecksumKind::crc32;
    platform::FileState state;
    platform::FileTime recordedAt = 0;
    // CRC-32: the first four bytes, least significant first. MD5: all sixteen.
    unsigned char digest[16] = {};
};

// The same for the file at `path`, with what a caller derived from the same
// bytes (FileStateCache::keepNotes), often nothing.
struct FileStateRecord : FileStateFacts {
    std::string path;
    std::string notes;
};

// The most bytes of notes one record may hold.
inline constexpr std::size_t maxFileStateNotes = 1u << 20;

// The most records one cache file may hold; a file that claims more is foreign.
inline constexpr std::uint32_t maxFileStateRecords = 1u << 20;

// The cache file "Zolk.cache", whole: the magic "ZolkStat", the format version,
// the folder it describes, the records, and the CRC-32 of everything before it
// (all numbers little-endian). Version 2 gives each record its notes; a file of
// version 1, without them, is still read.
std::string encodeFileStates(std::string_view folder, const std::vector<FileStateRecord>& records);

// A record as decodeFileStateViews gives it: the path borrows the cache file's
// bytes.
struct FileStateView : FileStateFacts {
    std::string_view path;
    std::string_view notes;
};

// Reads a cache file back. A user could plant or damage it, so every length is
// held to what is left and the trailing CRC-32 to the bytes: false, with
// nothing in `records`, for a file that is torn, of another version or not one
// at all.
bool decodeFileStates(std::string_view bytes, std::string& folder,
                      std::vector<FileStateRecord>& records);
// decodeFileStates with the records' paths left in `bytes`, which must outlive
// them: a cache of thousands of records is read without a copy of each path.
bool decodeFileStateViews(std::string_view bytes, std::string& folder,
                          std::vector<FileStateView>& records);
