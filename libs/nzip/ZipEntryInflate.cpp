/*
 * Extracts one named entry of a ZIP archive to a file. The header walk finds the entry, then its
 * data are copied or inflated in chunks into a PendingFile while a CRC-32 runs over the output.
 * Only matching sizes and CRC lead to the commit; every earlier return lets the PendingFile delete
 * the partial output.
 */
#include "libs/nzip/ZipEntryInflate.h"

#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr std::uint16_t encryptedFlag = 0x0001;
constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflated = 8;

// A raw inflate stream; ends it on destruction.
class Inflater {
  public:
    // Negative window bits select raw deflate: ZIP entries have no zlib header or checksum, hence
    // the separate CRC-32.
    Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

  private:
    z_stream stream_{};
    bool ok_ = false;
};

// Reads up to `count` bytes of what is left of the entry's compressed data.
long long readInput(StdFile& archive, unsigned char* buffer, std::uint64_t& left) {
    // Capping by `left` keeps reads out of whatever follows the entry: 100000 bytes are asked for
    // as 65536, then 34464.
    std::size_t count = left < bufferSize ? static_cast<std::size_t>(left) : bufferSize;
    if (count == 0) return 0;
    long long got = archive.read(buffer, count);
    if (got > 0) left -= static_cast<std::uint64_t>(got);
    return got;
}

int copyStored(StdFile& archive, const ZipEntryHeader& header, PendingFile& output,
               unsigned char* buffer, std::uint32_t& crc) {
    // With both sizes equal, the caller's limit on the stated size also bounds this copy.
    if (header.compressedSize != header.uncompressedSize) return 0;
    std::uint64_t left = header.compressedSize;
    while (left > 0) {
        long long got = readInput(archive, buffer, left);
        // Zero means the file ended although the entry still owes data.
        if (got <= 0) return 0;
        crc = static_cast<std::uint32_t>(crc32(crc, buffer, static_cast<uInt>(got)));
        if (!output.write(buffer, static_cast<std::size_t>(got))) return 0;
    }
    return 1;
}

int inflateDeflated(StdFile& archive, const ZipEntryHeader& header, PendingFile& output,
                    unsigned char* input, std::uint32_t& crc) {
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[bufferSize]);
    Inflater inflater;
    if (!out || !inflater.ok()) return 0;
    z_stream& z = inflater.stream();
    std::uint64_t left = header.compressedSize;
    // Never exceeds uncompressedSize, so the unsigned subtraction below cannot wrap.
    std::uint64_t written = 0;
    for (;;) {
        // Once `left` is 0 this yields no input, yet inflate still runs to hand out output it
        // holds back.
        if (z.avail_in == 0) {
            long long got = readInput(archive, input, left);
            if (got < 0) return 0;
            z.next_in = input;
            z.avail_in = static_cast<uInt>(got);
        }
        z.next_out = out.get();
        z.avail_out = static_cast<uInt>(bufferSize);
        int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that this call made no progress; the checks at the end of the loop
        // decide whether that is final.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return 0;
        std::size_t produced = bufferSize - z.avail_out;
        // More than the header states is a damaged or hostile entry: stop before writing it.
        if (produced > header.uncompressedSize - written) return 0;
        crc = static_cast<std::uint32_t>(crc32(crc, out.get(), static_cast<uInt>(produced)));
        if (produced && !output.write(out.get(), produced)) return 0;
        written += produced;
        // A stream that ends short of the stated size fails too.
        if (status == Z_STREAM_END) return written == header.uncompressedSize;
        // No progress with the input used up: the data are cut short.
        if (produced == 0 && z.avail_in == 0 && left == 0) return 0;
        // The output buffer was empty, so being stuck with input left cannot resolve itself.
        if (status == Z_BUF_ERROR && z.avail_in != 0) return 0;
    }
}

} // namespace

int inflateZipEntry(StdFile& archive, const ZipEntryHeader& header, PendingFile& output,
                    std::uint64_t limit) {
    if (header.flags & encryptedFlag) return 0;
    // Checking the stated size suffices, as both methods write no more than that.
    if (header.uncompressedSize > limit) return 0;
    if (!archive.seek(header.dataOffset)) return 0;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bufferSize]);
    if (!buffer) return 0;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    int done = 0;
    if (header.method == methodStored)
        done = copyStored(archive, header, output, buffer.get(), crc);
    else if (header.method == methodDeflated)
        done = inflateDeflated(archive, header, output, buffer.get(), crc);
    // Any other method leaves `done` at 0 and fails here.
    return done && crc == header.crc ? 1 : 0;
}

int extractZipEntry(const char* archivePath, const char* name, const char* targetPath,
                    std::uint64_t limit) {
    StdFile archive;
    if (!archive.open(archivePath, "rb")) return 0;
    ZipHeaderWalk walk(archive);
    ZipEntryHeader header;
    std::size_t length = std::strlen(name);
    // The first match decides: if it fails, a later entry of the same name is not tried. Reading
    // its data moves the file position the walk shares, and the walk is not resumed afterwards.
    while (walk.next(header) == ZipRecord::entry) {
        if (header.name.size() != length || std::memcmp(header.name.data(), name, length) != 0)
            continue;
        PendingFile output(targetPath);
        if (!output.isOpen()) return 0;
        if (!inflateZipEntry(archive, header, output, limit)) return 0;
        return output.commit() ? 1 : 0;
    }
    return 0;
}
