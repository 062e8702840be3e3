#include "core/Numbers.h"

#include <utility>

int numberToText(std::uint32_t value, Str& out, int base, int minWidth) {
    if (base < 2 || base > 16) return 0;
    // Base 2 needs the most digits, 32, so 40 is enough.
    char digits[40];
    int n = 0;
    // Digits come out lowest first and are reversed below. The test at the end lets 0 still
    // produce one digit.
    do {
        digits[n++] =
            static_cast<char>(digitChar(static_cast<int>(value % static_cast<unsigned>(base))));
        value /= static_cast<unsigned>(base);
    } while (value != 0);
    Str text;
    text.resize(n > minWidth ? n : minWidth);
    // For 5 in base 10 with minWidth 3, n is 1 and pad is 2, which gives "005".
    int pad = text.length - n;
    for (int i = 0; i < pad; ++i)
        text.chars[i] = '0';
    for (int i = 0; i < n; ++i)
        text.chars[pad + i] = digits[n - 1 - i];
    out = std::move(text);
    return 1;
}

Str fromInt(std::int32_t value) {
    Str s;
    // A negative value is written unsigned: -1 becomes "4294967295", which toInt turns back into
    // -1.
    numberToText(static_cast<std::uint32_t>(value), s, 10, 0);
    return s;
}

namespace {
int digitIn(char c, int base) {
    int d = hexDigitValue(c);
    return d >= 0 && d < base ? d : -1;
}
} // namespace

int parseNumber(const char* text, std::uint32_t& out, int base) {
    std::uint32_t value = 0;
    for (int d; (d = digitIn(*text, base)) >= 0; ++text)
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    out = value;
    return 1;
}

int parseNumberStr(const Str& text, std::uint32_t& out, int base) {
    if (text.length == 0) return 0;
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < text.length; ++i) {
        int d = digitIn(text.chars[i], base);
        if (d < 0) break;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    out = value;
    return 1;
}

std::int32_t toInt(const Str& text) {
    std::uint32_t value = 0;
    if (!parseNumberStr(text, value, 10)) return 0;
    return static_cast<std::int32_t>(value);
}

// Only the first character counts: "01" is false, "no" is true.
bool toBool(const Str& text) {
    return text.chars[0] != '0';
}

Str fromBool(bool value) {
    return fromText(value ? "1" : "0", true);
}
