/*
 * Checks the string type: who owns the characters, how changes reallocate, and how searching,
 * trimming and file access behave. A Str either owns its buffer or borrows someone else's, which
 * the owned field tells, and many checks compare that field or the pointer itself. Length counts
 * bytes, so zeros inside the text are allowed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Str.h"
#include "tests/support/TempFolder.h"

namespace {
std::string s(const Str& v) {
    return std::string(v.chars, static_cast<std::size_t>(v.length));
}
} // namespace

TEST(Str, EmptyValueOwnsNothingAndReleaseIsIdempotent) {
    Str a = fromText("abc", true);
    EXPECT_EQ(a.owned, 1);
    a.release();
    // The second release must find nothing left to free.
    a.release();
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(a.owned, 0);
    EXPECT_STREQ(a.chars, "");
    // A length of zero never owns a buffer, even when a copy is asked for.
    Str b = fromBytes("xyz", 0, true);
    EXPECT_EQ(b.owned, 0);
    Str c = fromText("ab", true);
    c.resize(0);
    EXPECT_EQ(c.owned, 0);
}

TEST(Str, CopyDeepCopiesOwnedAndBorrowsBorrowed) {
    char text[] = "hello";
    Str borrowed = Str::borrow(text);
    Str copy = borrowed;
    EXPECT_EQ(copy.owned, 0);
    // Copying a borrowed value copies only the pointer, so both depend on the life of text.
    EXPECT_EQ(copy.chars, text);

    Str owned = fromText("hello", true);
    Str deep = owned;
    EXPECT_EQ(deep.owned, 1);
    EXPECT_NE(deep.chars, owned.chars);
    EXPECT_TRUE(deep.equals(owned));

    // An owned value must not free its buffer before copying from it.
    deep = deep; // self-assignment keeps the value
    EXPECT_EQ(s(deep), "hello");
    deep.assignText(nullptr);
    EXPECT_TRUE(deep.empty());
}

TEST(Str, ChangesAllocateExactTerminatedBuffers) {
    Str v = Str::borrow("abc");
    // Growing a borrowed value moves it to a buffer of its own and fills the two new bytes with
    // zeros.
    v.resize(5);
    EXPECT_EQ(v.owned, 1);
    EXPECT_EQ(v.length, 5);
    EXPECT_EQ(std::string(v.chars, 5), std::string("abc\0\0", 5));
    v.resize(2);
    EXPECT_EQ(s(v), "ab");
    EXPECT_EQ(v.chars[2], 0);
    v.append("cd", 2);
    v.append(nullptr, 0);
    EXPECT_EQ(s(v), "abcd");
    Str w = concat(v, Str::borrow("!"));
    EXPECT_EQ(s(w), "abcd!");
    EXPECT_EQ(s(v), "abcd");
}

TEST(Str, TrimKeepsHighBytesAndEmptiesBlankText) {
    // Blanks and control bytes up to 0x20 are trimmed. 0xC0 and 0xE9 must stay, although they are
    // negative where char is signed.
    Str v = fromText(" \t\r\n\xC0\xE9 x \x01\x1F ", true);
    v.trimLeft();
    v.trimRight();
    EXPECT_EQ(s(v), "\xC0\xE9 x");
    Str blank = fromText(" \x01\x02 ", true);
    blank.trimRight();
    EXPECT_TRUE(blank.empty());
    Str nothing = Str::borrow("x");
    nothing.trimLeft();
    EXPECT_EQ(nothing.owned, 0); // unchanged, no reallocation
}

TEST(Str, FindAndRfind) {
    Str v = Str::borrow("abcabc");
    struct Case {
        const char* pattern;
        // The empty pattern is found at 0 from the left and at the length, 6, from the right.
        int find, rfind;
    } cases[] = {{"", 0, 6},          {"a", 0, 3},   {"bc", 1, 4}, {"abcabc", 0, 0},
                 {"abcabcd", -1, -1}, {"x", -1, -1}, {"cab", 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(v.find(c.pattern), c.find) << c.pattern;
        EXPECT_EQ(v.rfind(c.pattern), c.rfind) << c.pattern;
    }
    // With a count of 1 only "c" is compared, so the "x" does not matter.
    EXPECT_EQ(v.find("cx", 1), 2); // explicit count
    EXPECT_EQ(Str::borrow("AbCaBc").findNoCase("BCA"), 1);
    EXPECT_EQ(Str::borrow("AbCaBc").rfindNoCase("bc"), 4);
}

TEST(Str, SubstringClampsTheCount) {
    Str v = Str::borrow("abcdef");
    EXPECT_EQ(s(v.substring(2, -1, true)), "cdef");
    // 100 is cut to the four characters after index 2, the same as -1, which means the rest.
    EXPECT_EQ(s(v.substring(2, 100, true)), "cdef");
    EXPECT_EQ(s(v.substring(1, 2, true)), "bc");
    Str borrowed = v.substring(1, -1, false);
    EXPECT_EQ(borrowed.owned, 0);
    // The borrowed part points into the text of v instead of copying it.
    EXPECT_EQ(borrowed.chars, v.chars + 1);
}

TEST(Str, FindTextForms) {
    const char* text = "Hello World";
    EXPECT_EQ(findText(text, "World"), text + 6);
    EXPECT_EQ(findText(text, "world"), nullptr);
    EXPECT_EQ(findTextNoCase(text, "WORLD"), text + 6);
}

TEST(Str, WriteThenReadGivesSameBytesAndTime) {
    TempFolder dir;
    std::string name = dir.file("f.bin");
    // Six bytes with a zero, a line break and 0xFF show that nothing is cut or translated on the
    // way.
    Str data = fromBytes("a\0b\r\n\xFF", 6, true);
    platform::FileTime when = 133000000000000000ULL; // 2022
    ASSERT_EQ(data.writeFile(name.c_str(), &when), 1);
    Str back;
    platform::FileTime got = 0;
    ASSERT_EQ(back.readFile(name.c_str(), &got), 1);
    EXPECT_TRUE(back.equals(data));
    // There are 10000000 time units to a second; comparing whole seconds tolerates a file system
    // that stores times more coarsely.
    EXPECT_EQ(got / 10000000, when / 10000000);

    Str keep = fromText("keep", true);
    EXPECT_EQ(keep.readFile(dir.file("missing").c_str()), 0);
    EXPECT_EQ(s(keep), "keep");

    Str empty;
    // An empty value still writes a file, and reading it back succeeds with no bytes.
    ASSERT_EQ(empty.writeFile(name.c_str()), 1);
    ASSERT_EQ(back.readFile(name.c_str()), 1);
    EXPECT_TRUE(back.empty());
}
