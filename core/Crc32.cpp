#include "core/Crc32.h"

#include <array>

namespace {

constexpr std::uint32_t polynomial = 0xEDB88320u;

// Slicing-by-8: tables[0] is the classic byte table; tables[k][i] is the
// register after i has been followed by k zero bytes, so eight bytes fold in
// with eight independent look-ups. The tables are constants, so no thread ever
// sees one half built.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables tables = makeTables();
static_assert(tables[0][1] == 0x77073096u && tables[0][255] == 0x2D02EF8Du);

// Byte order independent; compilers turn it into one load on little-endian targets.
inline std::uint32_t loadLittle32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

using UpdateFunction = std::uint32_t (*)(std::uint32_t, const unsigned char*, std::size_t);

UpdateFunction chooseUpdate() {
    return crc32ClmulUsable() ? crc32UpdateClmul : crc32UpdateTable;
}

} // namespace

std::uint32_t crc32UpdateTable(std::uint32_t state, const unsigned char* p, std::size_t count) {
    for (; count >= 8; p += 8, count -= 8) {
        const std::uint32_t low = state ^ loadLittle32(p);
        const std::uint32_t high = loadLittle32(p + 4);
        state = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^
                tables[5][(low >> 16) & 0xFF] ^ tables[4][low >> 24] ^ tables[3][high & 0xFF] ^
                tables[2][(high >> 8) & 0xFF] ^ tables[1][(high >> 16) & 0xFF] ^
                tables[0][high >> 24];
    }
    for (; count > 0; ++p, --count)
        state = tables[0][(state ^ *p) & 0xFF] ^ (state >> 8);
    return state;
}

void crc32Begin(std::uint32_t& state) {
    state = 0xFFFFFFFFu;
}

void crc32Update(std::uint32_t& state, const void* bytes, std::size_t count) {
    // Chosen once; the local static makes the choice safe from any thread.
    static const UpdateFunction update = chooseUpdate();
    if (count > 0) state = update(state, static_cast<const unsigned char*>(bytes), count);
}

void crc32End(std::uint32_t& state) {
    state = ~state;
}

std::uint32_t crc32Of(const void* bytes, std::size_t count) {
    std::uint32_t state;
    crc32Begin(state);
    crc32Update(state, bytes, count);
    crc32End(state);
    return state;
}
