#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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

// What a walk reads: positioned reads (bytes read, fewer only at the end, -1
// on an error) and the length.
class ZipBytes {
  public:
    virtual long long readAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
    virtual bool size(std::uint64_t& out) = 0;

  protected:
    ~ZipBytes() = default;
};

// A C stream as ZipBytes: a move and a buffered read.
class StdFileBytes : public ZipBytes {
  public:
    explicit StdFileBytes(StdFile& file) : file_(file) {}
    long long readAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        return file_.seek(offset) ? file_.read(buffer, count) : -1;
    }
    bool size(std::uint64_t& out) override { return file_.size(out); }

  private:
    StdFile& file_;
};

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
    explicit ZipHeaderWalk(StdFile& file) : stream_(std::in_place, file), bytes_(*stream_) {}
    // One read per header (and its name, when short) where `bytes` reads
    // without a buffer of its own.
    explicit ZipHeaderWalk(ZipBytes& bytes) : bytes_(bytes) {}
    ZipHeaderWalk(const ZipHeaderWalk&) = delete;
    ZipHeaderWalk& operator=(const ZipHeaderWalk&) = delete;

    // The next record; for `entry` fills `header`. After `centralDirectory` or
    // `damaged` every further call returns the same.
    ZipRecord next(ZipEntryHeader& header);

  private:
    ZipRecord stop(ZipRecord record) {
        ended_ = record;
        return record;
    }
    std::optional<StdFileBytes> stream_; // when made on a stream: bytes_ reads it
    ZipBytes& bytes_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    bool sizeKnown_ = false;
    ZipRecord ended_ = ZipRecord::entry;
};
