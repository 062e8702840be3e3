/*
 * Packs three input bytes at a time into a 24-bit group and writes it as four characters of six
 * bits each, highest bits first.
 */
#include "net/Base64.h"

#include <string>

Str base64Encode(const Str& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.chars);
    std::int32_t n = bytes.length;
    for (std::int32_t i = 0; i < n; i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(p[i]) << 16;
        if (i + 1 < n) group |= static_cast<std::uint32_t>(p[i + 1]) << 8;
        if (i + 2 < n) group |= p[i + 2];
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        // Missing bytes count as zero bits and show as "=": the single byte 77 ("M") gives "TQ==".
        out += i + 1 < n ? alphabet[group >> 6 & 63] : '=';
        out += i + 2 < n ? alphabet[group & 63] : '=';
    }
    return fromBytes(out.data(), static_cast<std::int32_t>(out.size()), true);
}
