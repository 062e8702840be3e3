/*
 * Reads one local header per call, at the offset worked out by the call before, and moves that
 * offset on only once the whole record has checked out. Each end or failure goes through stop,
 * which keeps the result, so later calls return it without touching the file. After a damaged
 * result the header may be partly filled.
 */
#include "libs/nzip/ZipHeaderWalk.h"

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::size_t localHeaderSize = 30;
constexpr std::uint16_t dataDescriptorFlag = 0x0008;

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
    unsigned char bytes[localHeaderSize];
    if (!file_.seek(offset_) || file_.read(bytes, 4) != 4) return stop(ZipRecord::damaged);
    std::uint32_t signature = read32(bytes);
    if (signature == centralHeaderSignature) return stop(ZipRecord::centralDirectory);
    if (signature != localHeaderSignature) return stop(ZipRecord::damaged);
    if (file_.read(bytes + 4, localHeaderSize - 4) != static_cast<long long>(localHeaderSize - 4))
        return stop(ZipRecord::damaged);

    header.flags = static_cast<std::uint16_t>(read16(bytes + 6));
    header.method = static_cast<std::uint16_t>(read16(bytes + 8));
    header.crc = read32(bytes + 14);
    header.compressedSize = read32(bytes + 18);
    header.uncompressedSize = read32(bytes + 22);
    std::uint32_t nameLength = read16(bytes + 26);
    std::uint32_t extraLength = read16(bytes + 28);
    if (header.flags & dataDescriptorFlag) return stop(ZipRecord::damaged);
    header.name.assign(nameLength, '\0');
    if (nameLength && file_.read(header.name.data(), nameLength) != nameLength)
        return stop(ZipRecord::damaged);

    // The sum is 64-bit: at offset 0, a 5-byte name and 10 compressed bytes put the data at 35 and
    // the next header at 45.
    header.dataOffset = offset_ + localHeaderSize + nameLength + extraLength;
    std::uint64_t next = header.dataOffset + header.compressedSize;
    // The next header must not lie beyond the end: its offset's last byte before it exists.
    unsigned char last;
    // next is at least 30 here, so the subtraction cannot wrap.
    if (!file_.seek(next - 1) || file_.read(&last, 1) != 1) return stop(ZipRecord::damaged);
    offset_ = next;
    return ZipRecord::entry;
}
