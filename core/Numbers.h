#pragma once
#include <cstdint>

#include "core/Str.h"

// Digits, numbers and flags in text form.

// Inline: the lists parse and write a CRC column on every entry line.
inline int hexDigitValue(char c) { // 0-15, or -1
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
inline int digitChar(int value) { // '0'-'9', 'A'-'F', or -1
    if (value >= 0 && value <= 9) return '0' + value;
    if (value >= 10 && value <= 15) return 'A' + value - 10;
    return -1;
}
// Digits of `value` in `base` (2-16), left-padded with "0" to `minWidth`.
// Returns 0 and leaves `out` alone for any other base.
int numberToText(std::uint32_t value, Str& out, int base, int minWidth);
Str fromInt(std::int32_t value);
// Leading digits of `base` with 32-bit wrap-around; always succeeds (0 when none).
int parseNumber(const char* text, std::uint32_t& out, int base);
// As parseNumber over at most `text.length` characters; fails only for an empty value.
int parseNumberStr(const Str& text, std::uint32_t& out, int base);
std::int32_t toInt(const Str& text);
bool toBool(const Str& text);
Str fromBool(bool value);
