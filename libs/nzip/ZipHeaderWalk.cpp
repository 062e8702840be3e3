#include "libs/nzip/ZipHeaderWalk.h"

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::size_t localHeaderSize = 30;
constexpr std::uint16_t dataDescriptorFlag = 0x0008;
// Name bytes read with the header: the names of anti-virus bases are short.
constexpr std::size_t inlineName = 98;

std::uint32_t read16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
// Low byte first: the bytes 50 4b 03 04 read as 0x04034b50.
std::uint32_t read32(const unsigned char* p) {
    return read16(p) | read16(p + 2) << 16;
}

} // namespace

ZipRecord ZipHeaderWalk::next(ZipEntryHeader& header) {
    if (ended_ != ZipRecord::entry) return ended_;
    // The header and, as a rule, its name in one read.
    unsigned char bytes[localHeaderSize + inlineName];
    const long long got = bytes_.readAt(offset_, bytes, sizeof bytes);
    if (got < 4) return stop(ZipRecord::damaged);
    std::uint32_t signature = read32(bytes);
    if (signature == centralHeaderSignature) return stop(ZipRecord::centralDirectory);
    if (signature != localHeaderSignature) return stop(ZipRecord::damaged);
    if (got < static_cast<long long>(localHeaderSize)) return stop(ZipRecord::damaged);

    header.flags = static_cast<std::uint16_t>(read16(bytes + 6));
    header.method = static_cast<std::uint16_t>(read16(bytes + 8));
    header.crc = read32(bytes + 14);
    header.compressedSize = read32(bytes + 18);
    header.uncompressedSize = read32(bytes + 22);
    std::uint32_t nameLength = read16(bytes + 26);
    std::uint32_t extraLength = read16(bytes + 28);
    if (header.flags & dataDescriptorFlag) return stop(ZipRecord::damaged);
    if (got >= static_cast<long long>(localHeaderSize + nameLength)) {
        header.name.assign(reinterpret_cast<const char*>(bytes) + localHeaderSize, nameLength);
    } else {
        header.name.assign(nameLength, '\0');
        if (bytes_.readAt(offset_ + localHeaderSize, header.name.data(), nameLength) !=
            static_cast<long long>(nameLength))
            return stop(ZipRecord::damaged);
    }

    header.dataOffset = offset_ + localHeaderSize + nameLength + extraLength;
    std::uint64_t next = header.dataOffset + header.compressedSize;
    // The next header must not lie beyond the end: the byte before it exists.
    // The length is learnt once, instead of a read at every entry's end.
    if (!sizeKnown_) {
        if (!bytes_.size(size_)) return stop(ZipRecord::damaged);
        sizeKnown_ = true;
    }
    if (next > size_) return stop(ZipRecord::damaged);
    offset_ = next;
    return ZipRecord::entry;
}
