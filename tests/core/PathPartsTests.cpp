/*
 * Checks how a path is split and how text between two marks is taken out. The results of the path
 * calls point at the tail of a path, while between() fills a Str and returns the position after
 * the closing mark.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/PathParts.h"

TEST(PathParts, FileNameAndExtension) {
    // A backslash takes precedence over a later slash, so the name starts after "a\".
    EXPECT_STREQ(fileNamePart("a\\b/c"), "b/c");
    EXPECT_STREQ(fileNamePart("x/y.lst"), "y.lst");
    EXPECT_STREQ(fileNamePart("plain"), "plain");
    EXPECT_STREQ(extensionPart("drweb32.lst"), "lst");
    EXPECT_STREQ(extensionPart("name"), "");
    EXPECT_STREQ(extensionPart("dir.d\\name"), "");
    EXPECT_STREQ(extensionPart("a.tar.gz"), "gz");
}

TEST(PathParts, Between) {
    const char* text = "x\"abc\"y";
    Str out;
    const char* rest = between(out, text, "\"", "\"");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(out.chars), "abc");
    EXPECT_STREQ(rest, "y");

    Str untouched = fromText("keep", true);
    EXPECT_EQ(between(untouched, text, "<", nullptr), nullptr);
    EXPECT_EQ(between(untouched, text, "\"", ">"), nullptr);
    EXPECT_STREQ(untouched.chars, "keep");

    // A null closing mark takes everything up to the terminating zero; a null opening mark starts
    // at the beginning.
    rest = between(out, "key=value", "=", nullptr);
    EXPECT_STREQ(out.chars, "value");
    EXPECT_EQ(*rest, 0);
    rest = between(out, "head;tail", nullptr, ";");
    EXPECT_STREQ(out.chars, "head");
    EXPECT_STREQ(rest, "tail");
}
