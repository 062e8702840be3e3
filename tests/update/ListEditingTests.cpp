#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Str.h"
#include "tests/update/ListEditingReference.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListFilterMasks.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
Str str(const std::string& s) {
    return reference::toStr(s);
}

std::string merged(const std::string& target, const std::string& source, MergeMode mode) {
    Str t = str(target);
    mergeEntryLines(t, str(source), mode);
    return text(t);
}

// The recursive definition, for holding the iterative matcher to it.
bool recursiveMatch(const char* p, const char* t) {
    if (!*p) return !*t;
    if (*p == '*') return recursiveMatch(p + 1, t) || (*t && recursiveMatch(p, t + 1));
    if (!*t) return false;
    return (*p == '?' || *p == *t) && recursiveMatch(p + 1, t + 1);
}

} // namespace

TEST(Wildcards, Cases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool exact;
        bool noCase;
    } cases[] = {
        {"drwebase.*", "DRWEBASE.VDB", false, true},
        {"a?c", "ac", false, false},
        {"*", "", true, true},
        {"*.*", "name", false, false}, // not a file-system mask: the dot is needed
        {"drw*.vdb", "drw44401.vdb", true, true},
        {"drw???01.vdb", "DRW44401.VDB", false, true},
        {"*a*b*c", "xaybzc", true, true},
        {"", "", true, true},
        {"?", "", false, false},
        // cp1251 "база*" against "БАЗА.VDB"
        {"\xE1\xE0\xE7\xE0*", "\xC1\xC0\xC7\xC0.VDB", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.exact) << c.pattern << " " << c.text;
        EXPECT_EQ(wildcardMatchNoCase(c.pattern, c.text), c.noCase) << c.pattern << " " << c.text;
    }
}

TEST(Wildcards, AgreeWithTheRecursiveDefinition) {
    const char alphabet[] = "ab*?";
    std::vector<std::string> patterns{""};
    std::vector<std::string> texts{""};
    for (std::size_t n = 0; n < 5; ++n) {
        std::size_t size = patterns.size();
        for (std::size_t i = 0; i < size; ++i)
            if (patterns[i].size() == n)
                for (char c : std::string(alphabet))
                    patterns.push_back(patterns[i] + c);
        size = texts.size();
        for (std::size_t i = 0; i < size; ++i)
            if (texts[i].size() == n)
                for (char c : std::string("ab"))
                    texts.push_back(texts[i] + c);
    }
    for (const std::string& p : patterns)
        for (const std::string& t : texts)
            ASSERT_EQ(wildcardMatch(p.c_str(), t.c_str()), recursiveMatch(p.c_str(), t.c_str()))
                << p << " " << t;
}

TEST(Masks, ItemsQuotesAndDeletingMasks) {
    bool deleting = false;
    MaskList ignore(fromText(" drw*.vdb |-\"x?.txt\" junk|'unclosed|-*.BAK||", true), true);
    EXPECT_TRUE(ignore.matches(fromText("DRW44401.VDB", true), &deleting));
    EXPECT_FALSE(deleting);
    EXPECT_TRUE(ignore.matches(fromText("x1.txt", true), &deleting));
    EXPECT_TRUE(deleting);
    EXPECT_TRUE(ignore.matches(fromText("a.bak", true), &deleting));
    EXPECT_TRUE(deleting);
    EXPECT_FALSE(ignore.matches(fromText("unclosed", true)));
    EXPECT_FALSE(ignore.matches(fromText("", true))); // empty items are no masks

    // In an include list a leading "-" is part of the mask.
    MaskList include(fromText("-a.dll|\xC1\xC0\xC7\xC0*", true), false);
    EXPECT_TRUE(include.matches(fromText("-a.dll", true)));
    EXPECT_FALSE(include.matches(fromText("a.dll", true)));
    EXPECT_TRUE(include.matches(fromText("\xE1\xE0\xE7\xE0.dll", true)));
    EXPECT_TRUE(MaskList(fromText("", true), false).empty());
}

TEST(ListEditing, AppendLineUnlessPresent) {
    struct Case {
        const char* list;
        const char* line;
        const char* result;
    } cases[] = {
        {"", "+a.vdb, 1", "+a.vdb, 1"},
        {"+a.vdb, 1", "+a.vdb, 1", "+a.vdb, 1"},
        // Present after a line break, also as the start of a longer line.
        {"x\r\n+a.vdb, 12", "+a.vdb, 1", "x\r\n+a.vdb, 12"},
        // The first line has no line break before it; case counts.
        {"+a.vdb, 1\r\nx", "+a.vdb, 1", "+a.vdb, 1\r\nx\r\n+a.vdb, 1"},
        {"x\r\n+A.vdb, 1", "+a.vdb, 1", "x\r\n+A.vdb, 1\r\n+a.vdb, 1"},
        // Only CR LF counts as the break before it.
        {"x\n+a.vdb, 1", "+a.vdb, 1", "x\n+a.vdb, 1\r\n+a.vdb, 1"},
    };
    for (const Case& c : cases) {
        Str list = fromText(c.list, true);
        appendLineUnlessPresent(list, fromText(c.line, true));
        EXPECT_EQ(text(list), c.result) << c.list;
    }
}

TEST(ListEditing, CollectorMatchesAppendLineUnlessPresent) {
    std::mt19937 random(7);
    // With lines in the program's own shape, which the collector looks up
    // whole until one out of it comes, and lines that start with them.
    const char* words[] = {"+a.vdb",
                           "+a.vdb, 1",
                           "+b",
                           "+a",
                           "x",
                           "+a.vdb, 12",
                           "y z",
                           "+a.vdb, 0000000A",
                           "+A.vdb, 0000000A",
                           "+a.vdb,0000000A",
                           "+a.vdb, 0000000A x",
                           "[444]",
                           "[444]]"};
    const std::size_t count = sizeof words / sizeof words[0];
    for (int round = 0; round < 2000; ++round) {
        LineCollector collector;
        Str list;
        for (int i = 0; i < 12; ++i) {
            // The old words, the shaped ones and what starts with them, or all.
            const std::size_t from = round % 3 == 1 ? 7 : 0;
            const std::size_t to = round % 3 == 0 ? 7 : count;
            const char* w = words[from + random() % (to - from)];
            collector.add(w);
            appendLineUnlessPresent(list, fromText(w, true));
        }
        ASSERT_EQ(collector.text(), text(list));
    }
}

TEST(ListEditing, RemoveLine) {
    Str list = fromText("a.vdb\r\n  \xC1\xC0\xC7\xC0.VDB\r\n  b.vdb\r\nb.vdb", true);
    EXPECT_TRUE(removeLine(list, "\xE1\xE0\xE7\xE0.vdb"));
    EXPECT_EQ(text(list), "a.vdb\r\n  b.vdb\r\nb.vdb");
    EXPECT_TRUE(removeLine(list, "B.VDB")); // only the first
    EXPECT_EQ(text(list), "a.vdb\r\n  b.vdb");
    EXPECT_FALSE(removeLine(list, "a.vd"));
}

TEST(ListEditing, FindEntryKey) {
    struct Case {
        const char* text;
        const char* key;
        std::int32_t from;
        std::int32_t at;
    } cases[] = {
        {"+A.VDB, 1", "+a.vdb", 0, 0},
        {"+a.vdb|x", "+a.vdb", 0, 0},
        {"+a.vdbx", "+a.vdb", 0, -1},
        {"+a.vdbx\r\n+a.vdb", "+a.vdb", 0, 9},
        {"+a.vdb\r\n+a.vdb", "+a.vdb", 1, 8},
        {"x+a.vdb,", "+a.vdb", 0, 1}, // the character before is not looked at
        {"abc", "", 0, -1},
        {"+\xC1\xC0\xC7\xC0.vdb\t1", "+\xE1\xE0\xE7\xE0.VDB", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findEntryKey(fromText(c.text, true), fromText(c.key, true), c.from), c.at)
            << c.text << " / " << c.key;
}

TEST(ListEditing, MergeCases) {
    using M = MergeMode;
    struct Case {
        const char* target;
        const char* source;
        MergeMode mode;
        const char* result;
    } cases[] = {
        {"+b.vdb, 0000ABCD\r\n+a.vdb, 1", "-b.vdb,", M::AddOrReplace, "+a.vdb, 1\r\n-b.vdb,"},
        {"+c.vdb, 0000000A\r\nx\r\n+c.vdb, 0000000A", "+c.vdb,  1A2B3C4D", M::AddOrReplace,
         "+c.vdb,  1A2B3C4D\r\nx\r\n+c.vdb,  1A2B3C4D"},
        {"+a, 1\r\n+drwebase.vdb, 00000001\r\n+<wnt>drwebase.vdb, 1\r\n+x.vdb, 1",
         "+drwebase.vdb, ABCDEF01", M::UpdateCrc,
         "+a, 1\r\n+drwebase.vdb, ABCDEF01\r\n+<wnt>drwebase.vdb, ABCDEF01\r\n+x.vdb, 1"},
        {"A\r\n+x.vdb, 2\r\nB", "+x.vdb, 1", M::Remove, "A\r\nB"},
        {";text\r\n+a, 1", ";text", M::AddOrReplace, ";text\r\n+a, 1\r\n;text"},
        {"", "+a.vdb, 1\r\n\r\n+b.vdb, 2", M::AddOrReplace, "+a.vdb, 1\r\n+b.vdb, 2"},
        // Lines without a CRC do nothing in UpdateCrc mode; broken lines nothing anywhere.
        {"+a.vdb, 1", "+a.vdb,\r\n+<a.vdb, 5", M::UpdateCrc, "+a.vdb, 1"},
        {"+a.vdb, 1", "+<a.vdb, 5", M::AddOrReplace, "+a.vdb, 1"},
        // Case does not matter for the key; the replaced line keeps its break.
        {"+A.VDB, 1\r\n[444]", "+a.vdb, 2", M::AddOrReplace, "+a.vdb, 2\r\n[444]"},
        // A line that begins another one is present, but not at the very start of the
        // text nor behind a break other than CR LF.
        {"x\r\n+ab, 1", "+a", M::AddOrReplace, "x\r\n+ab, 1"},
        {"\r\n+ab, 1", "+a", M::AddOrReplace, "\r\n+ab, 1\r\n+a"},
        {"x\r\n\r+ab, 1", "+a", M::AddOrReplace, "x\r\n\r+ab, 1\r\n+a"},
        {"x\r\n \r\n+ab, 1", " \r\n+c", M::AddOrReplace, "x\r\n \r\n+ab, 1\r\n+c"},
        // A replacement's leading blanks belong to the break before it: cutting the
        // line above takes them along.
        {"-b.vdb, 1\r\n+a.vdb, 1\r\nz", " +a.vdb, 9\r\n+b.vdb, 2", M::AddOrReplace,
         "+a.vdb, 9\r\nz\r\n+b.vdb, 2"},
        // Cyrillic names (cp1251 "БАЗА.VDB" / "база.vdb").
        {"+\xC1\xC0\xC7\xC0.VDB, 1\r\nz", "+\xE1\xE0\xE7\xE0.vdb, 2", M::Remove, "z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(merged(c.target, c.source, c.mode), c.result) << c.target << " <- " << c.source;
        EXPECT_EQ(reference::mergeEntryLines(c.target, c.source, c.mode), c.result)
            << "reference: " << c.target << " <- " << c.source;
    }
}

// Random lists of a few similar names, markers and odd layouts.
struct RandomLists {
    std::mt19937 random{12345};
    std::string line() {
        static const char* const names[] = {"a.vdb",
                                            "A.VDB",
                                            "b.vdb",
                                            "ab.vdb",
                                            "a",
                                            "a.vdbx",
                                            "drwebase.vdb",
                                            "x\\a.vdb",
                                            "\xC1\xC0\xC7\xC0.vdb",
                                            "\xE1\xE0\xE7\xE0.VDB"};
        static const char* const markers[] = {"+", "-",      "=",  "!",  ";",
                                              "[", "+<wnt>", " +", "x+", "  -"};
        static const char* const tails[] = {", 1",   ", 0000ABCD", ",",    "",
                                            ",  12", "|old, 3",    " , 4", ",1 ; c"};
        return std::string(markers[random() % 10]) + names[random() % 10] + tails[random() % 8];
    }
    std::string list(int count) {
        static const char* const breaks[] = {"\r\n",  "\n",       "\r",     "\r\n\r\n", "\r\n  ",
                                             " \r\n", "\n\r\n\t", "\r\n\n", "\r\n\r"};
        std::string text = random() % 4 == 0 ? "\r\n" : "";
        for (int i = 0; i < count; ++i) {
            if (i) text += breaks[random() % 9];
            text += line();
        }
        if (random() % 3 == 0) text += breaks[random() % 9];
        return text;
    }
    MergeMode mode() { return static_cast<MergeMode>(random() % 3); }
};

TEST(ListEditing, IndexedMergeMatchesTheReference) {
    RandomLists r;
    for (int round = 0; round < 1500; ++round) {
        std::string target = r.list(static_cast<int>(r.random() % 8));
        std::string source = r.list(static_cast<int>(r.random() % 4) + 1);
        MergeMode mode = r.mode();
        ASSERT_EQ(merged(target, source, mode), reference::mergeEntryLines(target, source, mode))
            << "mode " << static_cast<int>(mode) << "\ntarget: " << target
            << "\nsource: " << source;
    }
}

// One indexed list carried through many single-line merges, as preparing a list does;
// enough of them that the list moves from scanning for keys to its anchor index.
TEST(ListEditing, IndexedListStaysExactOverManyEdits) {
    RandomLists r;
    for (int round = 0; round < 400; ++round) {
        std::string expected = r.list(static_cast<int>(r.random() % 10));
        EditableList list(str(expected));
        for (int step = 0; step < 60; ++step) {
            std::string line = r.line();
            MergeMode mode = r.mode();
            mergeEntryLine(list, str(line), mode);
            reference::mergeLine(expected, line, mode);
            ASSERT_EQ(text(list.text()), expected)
                << "round " << round << " step " << step << " mode " << static_cast<int>(mode)
                << " line " << line;
        }
    }
}

TEST(ListEditing, EntryDiffers) {
    Str list = fromText(
        "[444]\r\n+<x a.vdb, 1\r\n+\xC1\xC0\xC7\xC0.vdb, 0000ABCD\r\n+b.vdb, 2\r\n+b.vdb, 3", true);
    EXPECT_FALSE(entryDiffers(list, "\xE1\xE0\xE7\xE0.VDB", 0xABCD));
    EXPECT_TRUE(entryDiffers(list, "\xE1\xE0\xE7\xE0.VDB", 0xABCE));
    EXPECT_FALSE(entryDiffers(list, "b.vdb", 2)); // the first entry of the name decides
    EXPECT_TRUE(entryDiffers(list, "b.vdb", 3));
    EXPECT_TRUE(entryDiffers(list, "a.vdb", 1)); // its line is broken
    EXPECT_TRUE(entryDiffers(list, "c.vdb", 0));
}

TEST(ListEditing, MarkedNameLookup) {
    EditableList list(fromText("[444]\r\nx+DRW.vdb, 1\r\n-y.vdb,", true));
    EXPECT_TRUE(list.containsMarkedName("drw.vdb"));
    EXPECT_TRUE(list.containsMarkedName("drw.vd")); // anywhere, also inside a longer text
    EXPECT_FALSE(list.containsMarkedName("y.vdb"));
    list.cutToNextLine({1, 0});
    list.trimEnd();
    EXPECT_FALSE(list.containsMarkedName("drw.vdb"));
    EXPECT_EQ(text(list.text()), "[444]\r\n-y.vdb,");
}

TEST(ListEditing, MarkedNameLookupOfLongNames) {
    // Names longer than the indexed start of a tail are compared whole.
    EditableList list(
        fromText("+drw44401-extended-name.vdb, 1\r\n+drw44401-extended-other.vdb, 2\r\n"
                 "x+drw44401-extended-name.vd",
                 true));
    EXPECT_TRUE(list.containsMarkedName("drw44401-extended-name.vdb"));
    EXPECT_TRUE(list.containsMarkedName("drw44401-extended-other.vdb"));
    EXPECT_TRUE(list.containsMarkedName("drw44401-extended-"));
    EXPECT_FALSE(list.containsMarkedName("drw44401-extended-third.vdb"));
    EXPECT_FALSE(list.containsMarkedName("drw44401-extended-name.vdb, 1\r\n")); // one line only
    list.cutToNextLine({0, 0});
    EXPECT_FALSE(list.containsMarkedName("drw44401-extended-name.vdb"));
}

TEST(ListEditing, MarkedNameLookupOnALineOfPlusSigns) {
    // A line of 60,000 "+" (from a fuzzed list): indexing the rest of the line
    // after every "+" took memory by the square of its length.
    std::string plus(60000, '+');
    EditableList list(fromText(("[444]\r\n" + plus + "a.vdb\r\n").c_str(), true));
    EXPECT_TRUE(list.containsMarkedName("a.vdb"));
    EXPECT_TRUE(list.containsMarkedName(std::string(30000, '+') + "a.vdb"));
    EXPECT_FALSE(list.containsMarkedName(plus));
    EXPECT_FALSE(list.containsMarkedName("b.vdb"));
}

// Tens of thousands of lines of one head, as a mirror can set up over two
// cycles: each search for the head must find its next line without walking
// all the others, or these merges would take minutes. (Compared whole, without
// a printed diff of such long texts.)
TEST(ListEditing, MergesIntoManyLinesOfOneHead) {
    using M = MergeMode;
    const int count = 50000;
    for (const std::string& name : {std::string("a"), std::string("drweb-long-base-name.vdb")}) {
        const std::string head = "+" + name;
        std::string target;
        std::string replaced;
        std::string crcs;
        std::string oppositeAdded;
        const std::size_t blanks = name.size() < 12 ? 13 - name.size() : 1;
        for (int i = 0; i < count; ++i) {
            target += head + "," + std::to_string(i) + "\r\n";
            replaced += (i ? "\r\n" : "") + head + ",1";
            crcs += (i ? "\r\n" : "") + head + "," + std::string(blanks, ' ') + "0000000F";
            if (i) oppositeAdded += head + "," + std::to_string(i) + "\r\n";
        }
        oppositeAdded += "-" + name + ",";
        EXPECT_TRUE(merged(target, head + ",1", M::AddOrReplace) == replaced) << name;
        EXPECT_TRUE(merged(target, head + ",1", M::Remove).empty()) << name;
        EXPECT_TRUE(merged(target, head + ", F", M::UpdateCrc) == crcs) << name;
        // The opposite entry takes out the first of them and is appended.
        EXPECT_TRUE(merged(target, "-" + name + ",", M::AddOrReplace) == oppositeAdded) << name;
    }
}

// A long line merged into thousands of lines of its head would multiply into
// gigabytes; the merge fails and leaves the target as it was.
TEST(ListEditing, MergeThatWouldGrowBeyondAFetchedListFails) {
    std::string target;
    for (int i = 0; i < 4000; ++i)
        target += "+a," + std::to_string(i) + "\r\n";
    const std::string longLine = "+a," + std::string(33 * 1024, '1');
    Str t = str(target);
    EXPECT_EQ(mergeEntryLines(t, str(longLine), MergeMode::AddOrReplace), 0);
    EXPECT_EQ(text(t), target);

    // Well below the bound the same merge goes through.
    std::string small;
    for (int i = 0; i < 100; ++i)
        small += "+a," + std::to_string(i) + "\r\n";
    t = str(small);
    EXPECT_EQ(mergeEntryLines(t, str(longLine), MergeMode::AddOrReplace), 1);
    EXPECT_EQ(t.length, 100 * static_cast<std::int32_t>(longLine.size() + 2) - 2);
}
