/*
 * Checks `readIniValue` against a table of small file texts, each run through `lookup`, which
 * returns what the call left in its output string. The rows fix how keys match, when the default
 * applies, and how repeated keys combine.
 */
#include <gtest/gtest.h>

#include "core/IniValue.h"

namespace {
std::string lookup(const char* file, const char* key, const char* def = nullptr,
                   const char* join = nullptr) {
    // The output starts out non-empty, so a read that left it untouched would show up as "stale",
    // for instance in the last row, which expects "".
    Str out = fromText("stale", true);
    readIniValue(Str::borrow(file), key, out, def, join);
    return out.chars;
}
} // namespace

// Without a join text the last of two equal keys wins; with "|" the values are joined and empty
// ones add no separator. "Key=" with default "d" still gives "", so the default stands in for an
// absent key, not for an empty value.
TEST(IniValue, Lookups) {
    struct Case {
        const char* file;
        const char* key;
        const char* def;
        const char* join;
        const char* value;
    } cases[] = {
        {"Source=x\r\n", "Source", "d", nullptr, "d"},               // first line: not found
        {"[Zolk]\r\nsource=x\r\n", "Source", nullptr, nullptr, "x"}, // any case
        {"[Zolk]\r\n Source=x\r\n", "Source", "d", nullptr, "d"},    // blank before the key
        {"[Zolk]\r\nSource =x\r\n", "Source", "d", nullptr, "d"},    // blank before "="
        {"[Zolk]\r\nProxyOverride=x\r\n", "Proxy", "d", nullptr, "d"},
        {"[Zolk]\r\nProxy=a\r\nProxy=b\r\n", "Proxy", nullptr, nullptr, "b"},
        {"[Zolk]\r\nSources=a\r\nSources=b\r\n", "Sources", nullptr, "|", "a|b"},
        {"[Zolk]\r\nSources=\r\nSources=a\r\nSources=\r\nSources=b", "Sources", nullptr, "|",
         "a|b"},
        {"[Zolk]\r\nKey=  \t value \x01\r\n", "Key", nullptr, nullptr, "value"},
        {"[Zolk]\r\nKey=", "Key", "d", nullptr, ""},
        {"[Zolk]\r\nKey=v\rNext=w", "Key", nullptr, nullptr, "v"},
        {"[Zolk]\r\nOther=1\r\n", "Key", nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookup(c.file, c.key, c.def, c.join), c.value) << c.file;
}
