// Moving a body between a stream and a file or memory. A file being received
// with a known total size carries a resume trailer after its data at every
// moment: each block goes out together with the new trailer in one positioned
// write, which the next block overwrites: a trailer costs no call of its own,
// and a process that dies mid-transfer still leaves a part that resumes. Every
// byte written is folded into the body file's CRC register.
#include <cstring>
#include <memory>
#include <string>

#include "core/Crc32.h"
#include "net/BodyPump.h"
#include "net/ResumeTrailer.h"
#include "net/StreamReading.h"

namespace {

constexpr std::int32_t defaultBufferSize = 2048;

void foldIntoCrc(BodyFile& target, std::uint64_t at, const char* bytes, std::int32_t count) {
    if (!target.crcKnown) return;
    // The register holds the file's bytes from its start: a write elsewhere
    // leaves it behind the file.
    if (at != target.crcBytes) {
        target.crcKnown = false;
        return;
    }
    crc32Update(target.crc, bytes, static_cast<std::size_t>(count));
    target.crcBytes += static_cast<std::uint64_t>(count);
    // The lead runs on only from the file's start (a resumed file has none).
    if (at < BodyFile::leadSize && at == target.leadBytes) {
        std::size_t n = BodyFile::leadSize - static_cast<std::size_t>(at);
        if (n > static_cast<std::size_t>(count)) n = static_cast<std::size_t>(count);
        std::memcpy(target.lead + at, bytes, n);
        target.leadBytes = static_cast<std::size_t>(at) + n;
    }
}

} // namespace

bool BodyPump::storeBlock(BodyFile& target, char* block, std::int32_t count) {
    platform::File& file = *target.file;
    std::uint64_t at = target.offset;
    target.offset += static_cast<std::uint64_t>(count);
    std::size_t written = static_cast<std::size_t>(count);
    bool stored;
    if (transfer_.sizeKnown && transfer_.position == transfer_.totalSize) {
        // Complete: the data alone, cut after it when anything (a trailer from
        // before) still stands there.
        stored = file.writeAt(at, block, written) &&
                 (target.end <= target.offset || file.truncate(target.offset));
        if (stored) target.end = target.offset;
    } else {
        if (transfer_.sizeKnown) {
            // The block buffer has room for the trailer after the data.
            encodeResumeTrailer(reinterpret_cast<unsigned char*>(block + count),
                                transfer_.totalSize, transfer_.position);
            written += resumeTrailerSize;
        }
        stored = file.writeAt(at, block, written);
        if (stored && target.end < at + written) target.end = at + written;
    }
    if (stored)
        foldIntoCrc(target, at, block, count);
    else
        target.crcKnown = false;
    return stored;
}

std::int64_t BodyPump::receive(BodyFile* file, std::int64_t count, Str* memory, ByteStream& from,
                               std::int32_t& timedOut) {
    std::int32_t blockSize = bufferSize > 0 ? bufferSize : defaultBufferSize;
    // Not zero-filled: only received bytes are ever read from it, and a cycle
    // of small files would otherwise clear a whole block for each of them.
    auto storage = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockSize) +
                                                          resumeTrailerSize);
    char* const block = storage.get();
    // Memory bodies grow here and join the target once, not a copy per block.
    std::string collected;
    std::int64_t total = 0;
    bool failed = false;
    bool unlimited = count < 0;
    while (unlimited || count > 0) {
        std::int32_t want =
            !unlimited && count < blockSize ? static_cast<std::int32_t>(count) : blockSize;
        if (transfer_.sizeKnown) {
            // Nothing is read past the resource's known end, where it would
            // land after the end of the file: a body that claims more is broken.
            std::uint32_t room = transfer_.position < transfer_.totalSize
                                     ? transfer_.totalSize - transfer_.position
                                     : 0;
            if (room == 0) {
                failed = true;
                break;
            }
            if (static_cast<std::uint32_t>(want) > room) want = static_cast<std::int32_t>(room);
        }
        std::int32_t n = receiveSome(from, block, want, settings_.receiveTimeout, timedOut);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        transfer_.position += static_cast<std::uint32_t>(n);
        total += n;
        if (!unlimited) count -= n;
        if (file) {
            if (!storeBlock(*file, block, n)) {
                failed = true;
                break;
            }
        } else if (memory) {
            if (memory->length + static_cast<std::int64_t>(collected.size()) + n > maxMemoryBody) {
                failed = true;
                break;
            }
            collected.append(block, static_cast<std::size_t>(n));
        }
        if (file && settings_.progress)
            settings_.progress->moved(transfer_.position,
                                      transfer_.sizeKnown ? transfer_.totalSize : 0);
    }
    if (memory && !collected.empty())
        memory->append(collected.data(), static_cast<std::int32_t>(collected.size()));
    return failed ? -1 : total;
}

std::int64_t BodyPump::send(platform::File* file, std::int64_t count, const Str* memory,
                            ByteStream& to) {
    std::int32_t blockSize = bufferSize > 0 ? bufferSize : defaultBufferSize;
    if (!file && memory && count > memory->length) count = memory->length;
    if (count <= 0) return 0;
    // A body sent from memory (a request's) needs no block at all.
    std::unique_ptr<char[]> block;
    if (file) block = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockSize));
    std::int64_t sent = 0;
    while (sent < count) {
        std::int64_t want = count - sent < blockSize ? count - sent : blockSize;
        const char* bytes;
        if (file) {
            long long n = file->read(block.get(), static_cast<std::size_t>(want));
            if (n < 0) return -1;
            if (n == 0) break;
            want = n;
            bytes = block.get();
        } else if (memory) {
            bytes = memory->chars + sent;
        } else {
            break;
        }
        if (!to.sendAll(bytes, static_cast<std::size_t>(want))) return -1;
        sent += want;
        if (file && settings_.progress)
            settings_.progress->moved(static_cast<std::uint64_t>(sent),
                                      static_cast<std::uint64_t>(count));
    }
    return sent;
}
