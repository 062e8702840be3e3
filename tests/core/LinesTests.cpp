/*
 * Checks how text is cut into lines, a first command-line word and list items. nextLine and
 * firstToken return the position where reading goes on and put the piece itself into a Str. A null
 * return means that nothing was cut, which is what ends the loop in lines().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Lines.h"

namespace {
std::vector<std::string> lines(const char* text, bool skipEmpty) {
    std::vector<std::string> out;
    Str line;
    for (const char* p = text; (p = nextLine(p, line, skipEmpty));)
        out.emplace_back(line.chars);
    return out;
}
} // namespace

TEST(Lines, NextLine) {
    using V = std::vector<std::string>;
    EXPECT_EQ(lines("a\r\n\r\n  b", true), (V{"a", "b"}));
    // "\r\n" counts as one break: with empty lines kept, nothing appears between "c" and "d".
    EXPECT_EQ(lines("a\nb\rc\r\nd", false), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(lines("\r\nx", false), (V{"", "x"}));
    EXPECT_EQ(lines("\r\nx", true), (V{"x"}));
    EXPECT_EQ(lines("", false), V{});
    Str line;
    EXPECT_EQ(nextLine(nullptr, line, false), nullptr);
}

TEST(Lines, FirstToken) {
    Str token;
    const char* text = "\"C:\\Program Files\\x.exe\" /GO";
    const char* rest = firstToken(token, text);
    EXPECT_STREQ(token.chars, "C:\\Program Files\\x.exe");
    EXPECT_STREQ(rest, " /GO");

    rest = firstToken(token, "zolk.exe /dir:x");
    EXPECT_STREQ(token.chars, "zolk.exe");
    EXPECT_STREQ(rest, " /dir:x");

    rest = firstToken(token, "alone");
    EXPECT_STREQ(token.chars, "alone");
    EXPECT_STREQ(rest, "");

    Str keep = fromText("keep", true);
    // A quote that is never closed gives null and leaves the old token in place.
    EXPECT_EQ(firstToken(keep, "\"unclosed"), nullptr);
    EXPECT_STREQ(keep.chars, "keep");
}

TEST(Lines, ListItem) {
    struct Case {
        const char* text;
        int index;
        const char* item;
    } cases[] = {{"a|b|c", 0, "a"}, {"a|b|c", 2, "c"}, {"a|b|c", 3, ""}, {"a||c", 1, ""},
                 {"a||c", 2, "c"},  {"a|b|", 2, ""},   {"", 0, ""},      {" x |y", 0, " x "}};
    for (const auto& c : cases) {
        // Starts with old text, so an index past the end must actively empty the item.
        Str item = fromText("stale", true);
        listItem(item, c.index, c.text, "|");
        EXPECT_STREQ(item.chars, c.item) << c.text << " " << c.index;
    }
}
