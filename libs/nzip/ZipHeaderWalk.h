#pragma once
#include <cstdint>
#include <string>

#include "libs/lzma/StdFile.h"

// One local file header of a ZIP archive (little-endian fields at fixed offsets).
struct ZipEntryHeader {
    std::uint16_t flags = 0;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::string name;             // the raw bytes of the name
    std::uint64_t dataOffset = 0; // where the entry's data begin
};

enum class ZipRecord { entry, centralDirectory, damaged };

// Walks the local headers of an archive from its start with positioned reads,
// so memory does not grow with the archive. Each header gives the next one's
// offset: 30 + name length + extra length + compressed size further on. The
// walk ends at the first central directory header. Anything else in place of a
// header, a header or name cut short, a next offset beyond the end of the file
// and a header that leaves its sizes to a trailing data descriptor make the
// archive damaged; an archive with no entry at all is damaged as well (its
// first record is no local header).
class ZipHeaderWalk {
  public:
    explicit ZipHeaderWalk(StdFile& file) : file_(file) {}

    // The next record; for `entry` fills `header`. After `centralDirectory` or
    // `damaged` every further call returns the same.
    ZipRecord next(ZipEntryHeader& header);

  private:
    ZipRecord stop(ZipRecord record) {
        ended_ = record;
        return record;
    }
    StdFile& file_;
    std::uint64_t offset_ = 0;
    ZipRecord ended_ = ZipRecord::entry;
};
