#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Str.h"
#include "tests/update/ListEditingReference.h"
#include "update/list/KeyedEntryList.h"
#include "update/list/ListEditing.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}

// Lines mostly in the shape the keyed list takes (names alike but for case or
// a prefix, section lines), now and then one that is not.
struct KeyedLines {
    std::mt19937 random{2027};
    std::string line() {
        static const char* const names[] = {
            "drw44401.vdb",  "DRW44401.VDB",   "drw44401.vd", "drw4440.vdb", "a",
            "abcdefghi.jkl", "abcdefghij.klm", "x_y.z"};
        static const char* const blanks[] = {"", " ", "    ", "             "};
        static const char* const crcs[] = {"0000ABCD", "12345678", "FFFFFFFF"};
        static const char* const others[] = {"[444]",
                                             "[445]",
                                             "[44]",
                                             "-drw44401.vdb,",
                                             "+a-b.vdb, 00000000",
                                             "+a, 0000abcd",
                                             ";drw44401.vdb",
                                             "+drw44401.vdb, 1234567 "};
        const unsigned pick = random() % 20;
        if (pick < 3) return others[random() % 3];      // section lines, in the shape
        if (pick == 3) return others[3 + random() % 5]; // out of it
        return std::string("+") + names[random() % 8] + "," + blanks[random() % 4] +
               crcs[random() % 3];
    }
    std::string list(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i) text += "\r\n";
            text += line();
        }
        return text;
    }
};

} // namespace

// Whatever the keyed list takes, it merges as the plain text operations do;
// what it refuses is left to them.
TEST(KeyedEntryList, MergesAsThePlainTextOperations) {
    KeyedLines r;
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string expected = r.list(static_cast<int>(r.random() % 8));
        KeyedEntryList list;
        if (!list.assign(reference::toStr(expected))) continue;
        ASSERT_EQ(text(list.text()), expected);
        for (int step = 0; step < 12; ++step) {
            const std::string source = r.list(static_cast<int>(r.random() % 4) + 1);
            const MergeMode mode = r.random() % 2 ? MergeMode::AddOrReplace : MergeMode::Remove;
            if (!list.merge(reference::toStr(source), mode)) break;
            ++taken;
            expected = reference::mergeEntryLines(expected, source, mode);
            ASSERT_EQ(text(list.text()), expected)
                << "round " << round << " step " << step << " mode " << static_cast<int>(mode)
                << "\nsource: " << source;
            ASSERT_EQ(list.empty(), expected.empty());
        }
    }
    // Most merges went the keyed way.
    EXPECT_GT(taken, 5000);
}

// Texts out of the shape, refused as a list and as lines to merge: a break at
// either end, a bare LF, blanks, lower-case digits, another marker, a section
// line of more than digits. Two lines of one key make no list, but may be merged.
TEST(KeyedEntryList, RefusesWhatIsOutOfTheShape) {
    const struct {
        const char* text;
        bool source;
    } cases[] = {
        {"+a.vdb, 0000ABCD\r\n", false},
        {"\r\n+a.vdb, 0000ABCD", false},
        {"+a.vdb, 0000ABCD\n+b.vdb, 0000ABCD", false},
        {" +a.vdb, 0000ABCD", false},
        {"+a.vdb, 0000abcd", false},
        {"=a.vdb, 0000ABCD", false},
        {"[4a4]", false},
        {"+a.vdb, 0000ABCD\r\n+A.VDB, 12345678", true},
    };
    for (const auto& c : cases) {
        KeyedEntryList list;
        EXPECT_FALSE(list.assign(reference::toStr(c.text))) << c.text;
        EXPECT_TRUE(list.empty());
        ASSERT_TRUE(list.assign(reference::toStr("+b.vdb, 0000ABCD")));
        EXPECT_EQ(list.merge(reference::toStr(c.text), MergeMode::AddOrReplace), c.source)
            << c.text;
    }
    KeyedEntryList list;
    ASSERT_TRUE(list.assign(reference::toStr("+b.vdb, 0000ABCD")));
    EXPECT_FALSE(list.merge(reference::toStr("+b.vdb, 0000ABCD"), MergeMode::UpdateCrc));
    EXPECT_EQ(text(list.text()), "+b.vdb, 0000ABCD");
}
