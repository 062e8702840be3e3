/*
 * Checks the conversions between numbers, flags and text. The parsers return whether there was
 * anything to read and deliver the number through a reference, so both are checked after a call.
 * Numbers are unsigned 32-bit values throughout the parsing and printing calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Numbers.h"

namespace {
std::string s(const Str& v) {
    return std::string(v.chars, static_cast<std::size_t>(v.length));
}
} // namespace

TEST(Numbers, Digits) {
    EXPECT_EQ(hexDigitValue('7'), 7);
    EXPECT_EQ(hexDigitValue('b'), 11);
    EXPECT_EQ(hexDigitValue('F'), 15);
    EXPECT_EQ(hexDigitValue('g'), -1);
    EXPECT_EQ(digitChar(9), '9');
    EXPECT_EQ(digitChar(10), 'A');
    EXPECT_EQ(digitChar(16), -1);
    EXPECT_EQ(digitChar(-1), -1);
}

TEST(Numbers, NumberToText) {
    // The width is a minimum: 255 in base 16 is padded from "FF" to eight digits, while 12345
    // keeps five digits at width 3.
    struct Case {
        std::uint32_t value;
        int base, width;
        const char* text;
    } cases[] = {{255, 16, 8, "000000FF"},
                 {0, 10, 0, "0"},
                 {5, 2, 0, "101"},
                 {4294967295u, 16, 0, "FFFFFFFF"},
                 {12345, 10, 3, "12345"}};
    for (const auto& c : cases) {
        Str out;
        ASSERT_EQ(numberToText(c.value, out, c.base, c.width), 1);
        EXPECT_EQ(s(out), c.text);
    }
    Str untouched = fromText("x", true);
    // Bases 17 and 1 are refused with 0, and the output keeps its old text.
    EXPECT_EQ(numberToText(1, untouched, 17, 0), 0);
    EXPECT_EQ(numberToText(1, untouched, 1, 0), 0);
    EXPECT_EQ(s(untouched), "x");
    EXPECT_EQ(s(fromInt(-1)), "4294967295");
    EXPECT_EQ(s(fromInt(42)), "42");
}

TEST(Numbers, Parsing) {
    std::uint32_t v = 99;
    EXPECT_EQ(parseNumber("12ab", v, 10), 1);
    EXPECT_EQ(v, 12u);
    EXPECT_EQ(parseNumber("ffz", v, 16), 1);
    EXPECT_EQ(v, 255u);
    // Text without a leading digit still returns 1 and sets the number to 0.
    EXPECT_EQ(parseNumber("x", v, 10), 1);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(parseNumber("4294967296", v, 10), 1); // wraps around
    EXPECT_EQ(v, 0u);

    v = 7;
    EXPECT_EQ(parseNumberStr(Str::borrow("12ab"), v, 10), 1);
    EXPECT_EQ(v, 12u);
    EXPECT_EQ(parseNumberStr(Str::borrow("ab"), v, 10), 1);
    EXPECT_EQ(v, 0u);
    v = 7;
    // Only the empty value returns 0 here, and the earlier 7 survives.
    EXPECT_EQ(parseNumberStr(Str(), v, 10), 0);
    EXPECT_EQ(v, 7u);
    // Only `length` characters are read.
    EXPECT_EQ(parseNumberStr(Str::borrow("1234", 2), v, 10), 1);
    EXPECT_EQ(v, 12u);
    EXPECT_EQ(toInt(Str::borrow("-5")), 0);
    EXPECT_EQ(toInt(Str::borrow("300 s")), 300);
}

TEST(Numbers, Flags) {
    for (const char* f : {"0", "00", "0x"})
        EXPECT_FALSE(toBool(Str::borrow(f))) << f;
    for (const char* t : {"x", "1", ""})
        EXPECT_TRUE(toBool(Str::borrow(t))) << t;
    // Empty text counts as true; "0x" is false despite its second character.
    EXPECT_TRUE(toBool(Str()));
    EXPECT_EQ(s(fromBool(true)), "1");
    EXPECT_EQ(s(fromBool(false)), "0");
}
