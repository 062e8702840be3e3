// CRC-32 by carry-less multiplication (PCLMULQDQ), after Intel's "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ Instruction": eight 128-bit
// lanes fold 128 bytes per step, then fold into one lane, then to 64 and 32 bits
// (Barrett). Eight lanes rather than the paper's four keep more multiplies in
// flight; they measured about a tenth faster. This file alone is built with the
// instruction set enabled; callers come here only when the processor has it.
#include "core/Crc32.h"

#include "platform/Cpu.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)

#include <emmintrin.h>
#include <smmintrin.h>
#include <wmmintrin.h>

namespace {

constexpr std::uint64_t polynomialFull = 0x104C11DB7u; // x^32 + ... + 1, normal bit order

constexpr std::uint64_t reflect(std::uint64_t value, int bits) {
    std::uint64_t r = 0;
    for (int i = 0; i < bits; ++i)
        if (value >> i & 1) r |= std::uint64_t{1} << (bits - 1 - i);
    return r;
}

// The folding constant for a distance of `exponent` bits: x^exponent mod P,
// bit-reflected and shifted left by one (the reflected product is one bit short).
constexpr std::uint64_t fold(int exponent) {
    std::uint64_t r = 1;
    for (int i = 0; i < exponent; ++i) {
        r <<= 1;
        if (r >> 32 & 1) r ^= polynomialFull;
    }
    return reflect(r, 32) << 1;
}

// floor(x^64 / P), the Barrett constant, bit-reflected over 33 bits.
constexpr std::uint64_t barrettQuotient() {
    std::uint64_t remainder = 0, quotient = 0; // of x^64: walk its bits from the top
    for (int i = 64; i >= 0; --i) {
        remainder = remainder << 1 | (i == 64 ? 1 : 0);
        quotient <<= 1;
        if (remainder >> 32 & 1) {
            remainder ^= polynomialFull;
            quotient |= 1;
        }
    }
    return reflect(quotient, 33);
}

constexpr std::uint64_t fold1Low = fold(128 + 32), fold1High = fold(128 - 32);
constexpr std::uint64_t fold64 = fold(64);
constexpr std::uint64_t barrettMu = barrettQuotient();
constexpr std::uint64_t barrettPolynomial = reflect(polynomialFull, 33);
// The generator against the paper's published constants.
static_assert(fold(4 * 128 + 32) == 0x154442BD4u && fold(4 * 128 - 32) == 0x1C6E41596u);
static_assert(fold1Low == 0x1751997D0u && fold1High == 0x0CCAA009Eu && fold64 == 0x163CD6124u);
static_assert(barrettMu == 0x1F7011641u && barrettPolynomial == 0x1DB710641u);

constexpr std::size_t lanes = 8;
constexpr std::size_t laneBytes = 16;
constexpr std::size_t stepBytes = lanes * laneBytes;
constexpr std::uint64_t foldStepLow = fold(static_cast<int>(stepBytes * 8) + 32);
constexpr std::uint64_t foldStepHigh = fold(static_cast<int>(stepBytes * 8) - 32);

inline __m128i pair(std::uint64_t low, std::uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One lane moved forward by the distance of `k` and merged with `next`.
inline __m128i foldLane(__m128i lane, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, next), low);
}

// `count` is at least stepBytes and a multiple of laneBytes.
std::uint32_t foldBlocks(std::uint32_t state, const unsigned char* p, std::size_t count) {
    __m128i x[lanes];
    for (std::size_t i = 0; i < lanes; ++i)
        x[i] = load(p + i * laneBytes);
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(state)));
    p += stepBytes;
    count -= stepBytes;

    const __m128i kStep = pair(foldStepLow, foldStepHigh);
    for (; count >= stepBytes; p += stepBytes, count -= stepBytes)
        for (std::size_t i = 0; i < lanes; ++i)
            x[i] = foldLane(x[i], kStep, load(p + i * laneBytes));

    const __m128i k1 = pair(fold1Low, fold1High);
    __m128i v = x[0];
    for (std::size_t i = 1; i < lanes; ++i)
        v = foldLane(v, k1, x[i]);
    for (; count >= laneBytes; p += laneBytes, count -= laneBytes)
        v = foldLane(v, k1, load(p));

    // 128 bits to 64: the low half moves up against the high half...
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    v = _mm_xor_si128(_mm_srli_si128(v, 8), _mm_clmulepi64_si128(v, k1, 0x10));
    // ...then its low 32 bits against the rest.
    const __m128i k64 = pair(fold64, 0);
    v = _mm_xor_si128(_mm_srli_si128(v, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(v, mask32), k64, 0x00));

    // Barrett reduction of the 64 bits to the 32-bit remainder.
    const __m128i barrett = pair(barrettPolynomial, barrettMu);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(v, mask32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
    v = _mm_xor_si128(v, t);
    return static_cast<std::uint32_t>(_mm_extract_epi32(v, 1));
}

} // namespace

std::uint32_t crc32UpdateClmul(std::uint32_t state, const unsigned char* bytes, std::size_t count) {
    if (count >= stepBytes) {
        const std::size_t folded = count & ~(laneBytes - 1);
        state = foldBlocks(state, bytes, folded);
        bytes += folded;
        count -= folded;
    }
    return crc32UpdateTable(state, bytes, count);
}

bool crc32ClmulUsable() {
    return platform::cpuHasCarrylessMultiply();
}

#else

// Other processors: the table alone.
std::uint32_t crc32UpdateClmul(std::uint32_t state, const unsigned char* bytes, std::size_t count) {
    return crc32UpdateTable(state, bytes, count);
}

bool crc32ClmulUsable() {
    return false;
}

#endif
