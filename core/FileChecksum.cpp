#include "core/FileChecksum.h"

#include "core/Crc32.h"
#include "core/Md5.h"
#include "platform/Files.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Reads go in large blocks: with the carry-less CRC the digest is far faster
// than the reads, so the number of read calls sets the speed of a whole
// installation's check (4 KiB blocks measured 4x slower than 256 KiB ones).
constexpr std::size_t blockSize = 256 * 1024;
constexpr std::size_t recordCountOffset = 256;
static_assert(recordCountOffset + 4 == baseHeadSize);

std::uint32_t littleEndian32(const unsigned char* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

// The read blocks, reused: a fresh 256 KiB allocation per file costs a mapping
// and its page faults every time. Kept here rather than per thread: a
// thread_local block is never freed where the thread's exit runs no
// destructors (mingw-w64), so every cycle's thread would leave one behind.
// The pool holds at most as many blocks as checksums ever ran at once.
class BlockPool {
  public:
    std::unique_ptr<unsigned char[]> take() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!free_.empty()) {
                std::unique_ptr<unsigned char[]> block = std::move(free_.back());
                free_.pop_back();
                return block;
            }
        }
        return std::unique_ptr<unsigned char[]>(new unsigned char[blockSize]);
    }
    void give(std::unique_ptr<unsigned char[]> block) {
        std::lock_guard<std::mutex> guard(lock_);
        free_.push_back(std::move(block));
    }

  private:
    std::mutex lock_;
    std::vector<std::unique_ptr<unsigned char[]>> free_;
};

BlockPool& blockPool() {
    static BlockPool pool;
    return pool;
}

// One block from the pool for the life of a checksum.
class PooledBlock {
  public:
    PooledBlock() : block_(blockPool().take()) {}
    ~PooledBlock() { blockPool().give(std::move(block_)); }
    PooledBlock(const PooledBlock&) = delete;
    PooledBlock& operator=(const PooledBlock&) = delete;
    unsigned char* get() const { return block_.get(); }

  private:
    std::unique_ptr<unsigned char[]> block_;
};

} // namespace

int openFileChecksum(ChecksumKind kind, platform::File& file, void* digest) {
    std::uint32_t crc = 0;
    Md5State md5;
    if (kind == ChecksumKind::crc32)
        crc32Begin(crc);
    else
        md5Begin(md5);

    PooledBlock block;
    unsigned char* buffer = block.get();
    long long got = 0;
    do {
        got = file.read(buffer, blockSize);
        if (got <= 0) break;
        if (kind == ChecksumKind::crc32)
            crc32Update(crc, buffer, static_cast<std::size_t>(got));
        else
            md5Update(md5, buffer, static_cast<std::size_t>(got));
    } while (got == static_cast<long long>(blockSize));

    const bool readToEnd = got >= 0;
    if (kind == ChecksumKind::crc32) {
        crc32End(crc);
        *static_cast<std::uint32_t*>(digest) = crc;
        return readToEnd ? 1 : 0;
    }
    md5End(static_cast<unsigned char*>(digest), md5);
    // A digest the service could not give is no digest, however well the file read.
    return readToEnd && md5.finished ? 1 : 0;
}

int fileChecksum(ChecksumKind kind, const char* fileName, void* digest,
                 platform::FileTime* lastWrite, std::uint64_t* size) {
    if (kind == ChecksumKind::crc32) {
        std::uint32_t begun = 0;
        crc32Begin(begun);
        *static_cast<std::uint32_t*>(digest) = begun;
    }

    platform::File file;
    if (!file.openRead(fileName, platform::Share::none)) return 0;
    if (size) {
        std::uint64_t bytes = 0;
        file.size(bytes);
        *size = bytes;
    }
    int result = openFileChecksum(kind, file, digest);
    if (lastWrite) {
        platform::FileTime time = 0;
        file.lastWriteTime(time);
        *lastWrite = time;
    }
    return result;
}

int fileCrc32(const char* fileName, std::uint32_t& crc, platform::FileTime* lastWrite,
              std::uint64_t* size) {
    return fileChecksum(ChecksumKind::crc32, fileName, &crc, lastWrite, size);
}

int fileMd5(const char* fileName, unsigned char digest[16], platform::FileTime* lastWrite,
            std::uint64_t* size) {
    return fileChecksum(ChecksumKind::md5, fileName, digest, lastWrite, size);
}

int copyFileCrc32(const char* from, const char* to, std::uint32_t& crc) {
    crc32Begin(crc);
    platform::File in;
    if (!in.openRead(from, platform::Share::read)) return 0;
    platform::File out;
    if (!out.create(to)) return 0;
    PooledBlock block;
    unsigned char* buffer = block.get();
    for (;;) {
        long long got = in.read(buffer, blockSize);
        if (got < 0) return 0;
        if (got == 0) break;
        crc32Update(crc, buffer, static_cast<std::size_t>(got));
        if (!out.write(buffer, static_cast<std::size_t>(got))) return 0;
    }
    crc32End(crc);
    platform::FileTime time = 0;
    if (in.lastWriteTime(time)) out.setTimes(time, time, time);
    return 1;
}

std::uint32_t baseRecordCountOf(const unsigned char* bytes, std::size_t size) {
    return size < recordCountOffset + 4 ? 0 : littleEndian32(bytes + recordCountOffset);
}

std::uint32_t baseRecordCount(const char* fileName) {
    platform::File file;
    if (!file.openRead(fileName, platform::Share::none)) return 0;
    unsigned char bytes[4];
    if (file.readAt(recordCountOffset, bytes, sizeof bytes) != static_cast<long long>(sizeof bytes))
        return 0;
    return littleEndian32(bytes);
}
