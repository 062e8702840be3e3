/*
 * Packs the two sizes of a partial download into a fixed 16-byte record and unpacks them only if
 * both CRCs agree. The byte order is written out by hand, so the record does not depend on the
 * machine.
 */
#include "net/ResumeTrailer.h"

#include "core/Crc32.h"

namespace {

void storeLe(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t loadLe(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

void encodeResumeTrailer(unsigned char out[resumeTrailerSize], std::uint32_t totalSize,
                         std::uint32_t received) {
    storeLe(out, totalSize);
    storeLe(out + 4, received);
    // This check must be stored before the next one, which covers it as well.
    storeLe(out + 8, crc32Of(out, 8));
    storeLe(out + 12, crc32Of(out, 12));
}

bool decodeResumeTrailer(const unsigned char in[resumeTrailerSize], std::uint32_t& totalSize,
                         std::uint32_t& received) {
    // On a mismatch both outputs keep their old values.
    if (crc32Of(in, 12) != loadLe(in + 12) || crc32Of(in, 8) != loadLe(in + 8)) return false;
    totalSize = loadLe(in);
    received = loadLe(in + 4);
    return true;
}
