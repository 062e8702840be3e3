// Moving a body between a socket and a file or memory. A file being received
// with a known total size carries a resume trailer after its data at every
// moment: each block goes out together with the new trailer in one positioned
// write, which the next block overwrites.
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "net/HttpConnection.h"
#include "net/ResumeTrailer.h"

namespace {

constexpr std::int32_t defaultBufferSize = 2048;
constexpr std::int32_t chunkLineSize = 260;

} // namespace

std::int32_t HttpConnection::receiveBody(BodyFile* file, Str* memory) {
    std::uint32_t start = transfer.position;
    if (chunked) {
        std::int32_t r;
        do {
            r = receiveChunk(file, memory);
        } while (r > 0);
    } else if (transfer.sizeKnown) {
        std::int64_t n = receiveData(file, transfer.remaining, memory, stream());
        if (n != static_cast<std::int64_t>(transfer.remaining)) errorFlag = 1;
    } else {
        receiveData(file, -1, memory, stream());
    }
    if (!keepAliveGranted || errorFlag) close();
    if (errorFlag) return -1;
    return static_cast<std::int32_t>(transfer.position - start);
}

std::int32_t HttpConnection::receiveChunk(BodyFile* file, Str* memory) {
    errorFlag = 0;
    char line[chunkLineSize];
    std::int32_t n = readLine(line, chunkLineSize);
    std::uint32_t size = 0;
    if (!parseChunkSize(line, n, chunkLineSize, size)) {
        errorFlag = 1;
        return -1;
    }
    // The last chunk: nothing after it is read.
    if (size == 0) return 0;
    if (receiveData(file, static_cast<std::int64_t>(size), memory, stream()) !=
        static_cast<std::int64_t>(size)) {
        errorFlag = 1;
        return -1;
    }
    char crlf[2];
    if (!receiveExactly(crlf, 2) || crlf[0] != '\r' || crlf[1] != '\n') {
        errorFlag = 1;
        return -1;
    }
    return static_cast<std::int32_t>(size);
}

bool HttpConnection::storeBlock(BodyFile& target, char* block, std::int32_t count) {
    platform::File& file = *target.file;
    std::uint64_t at = target.offset;
    target.offset += static_cast<std::uint64_t>(count);
    if (transfer.sizeKnown && transfer.position == transfer.totalSize) {
        // Complete: the data alone, cut after it (drops a trailer from before).
        return file.writeAt(at, block, static_cast<std::size_t>(count)) &&
               file.truncate(target.offset);
    }
    if (transfer.sizeKnown) {
        // The block buffer has room for the trailer after the data.
        encodeResumeTrailer(reinterpret_cast<unsigned char*>(block + count), transfer.totalSize,
                            transfer.position);
        return file.writeAt(at, block, static_cast<std::size_t>(count) + resumeTrailerSize);
    }
    return file.writeAt(at, block, static_cast<std::size_t>(count));
}

std::int64_t HttpConnection::receiveData(BodyFile* file, std::int64_t count, Str* memory,
                                         ByteStream& from) {
    errorFlag = 0;
    std::int32_t blockSize = bufferSize > 0 ? bufferSize : defaultBufferSize;
    std::vector<char> block(static_cast<std::size_t>(blockSize) + resumeTrailerSize);
    // Memory bodies grow here and join the target once, not a copy per block.
    std::string collected;
    std::int64_t total = 0;
    bool failed = false;
    bool unlimited = count < 0;
    while (unlimited || count > 0) {
        std::int32_t want =
            !unlimited && count < blockSize ? static_cast<std::int32_t>(count) : blockSize;
        std::int32_t n = receiveSome(from, block.data(), want, receiveTimeout);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        transfer.position += static_cast<std::uint32_t>(n);
        total += n;
        if (!unlimited) count -= n;
        if (file) {
            if (!storeBlock(*file, block.data(), n)) {
                failed = true;
                break;
            }
        } else if (memory) {
            if (memory->length + static_cast<std::int64_t>(collected.size()) + n > maxMemoryBody) {
                failed = true;
                break;
            }
            collected.append(block.data(), static_cast<std::size_t>(n));
        }
        if (file && progress)
            progress->moved(transfer.position, transfer.sizeKnown ? transfer.totalSize : 0);
    }
    if (memory && !collected.empty())
        memory->append(collected.data(), static_cast<std::int32_t>(collected.size()));
    // Leave the file position after the data for whoever writes next.
    if (file) file->file->seek(file->offset);
    if (failed) {
        errorFlag = 1;
        return -1;
    }
    return total;
}

std::int64_t HttpConnection::sendData(platform::File* file, std::int64_t count, const Str* memory,
                                      ByteStream& to) {
    std::int32_t blockSize = bufferSize > 0 ? bufferSize : defaultBufferSize;
    if (!file && memory && count > memory->length) count = memory->length;
    if (count <= 0) return 0;
    std::vector<char> block(static_cast<std::size_t>(blockSize));
    std::int64_t sent = 0;
    while (sent < count) {
        std::int64_t want = count - sent < blockSize ? count - sent : blockSize;
        const char* bytes;
        if (file) {
            long long n = file->read(block.data(), static_cast<std::size_t>(want));
            if (n < 0) return -1;
            if (n == 0) break;
            want = n;
            bytes = block.data();
        } else if (memory) {
            bytes = memory->chars + sent;
        } else {
            break;
        }
        if (!to.sendAll(bytes, static_cast<std::size_t>(want))) return -1;
        sent += want;
        if (file && progress)
            progress->moved(static_cast<std::uint64_t>(sent), static_cast<std::uint64_t>(count));
    }
    return sent;
}
