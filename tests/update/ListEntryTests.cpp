/*
 * Holds the parser and the writer of update list lines to fixed examples. Single lines go through
 * parsed(), which hands back the filled entry; a whole list is walked by feeding the pointer from
 * one parseEntry call into the next. A line that cannot be read is reported through wellFormed and
 * does not end the walk. The last test joins both directions: a line from entryLineFor must parse
 * back to the same name and CRC.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Str.h"
#include "platform/SystemFolders.h"
#include "update/list/ListEntry.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}

// Each line gets its own entry, so a value left by an earlier line cannot pass for one the parser
// set.
UpdateListEntry parsed(const char* line) {
    UpdateListEntry e;
    parseEntryLine(fromText(line, true), e);
    return e;
}

} // namespace

// The head runs from the marker to the comma and keeps the condition and the "|" part; the path
// drops both. So "+sub\b.vdb|old, 5" has the head "+sub\b.vdb|old", the path "sub\b.vdb" and the
// name "b.vdb".
TEST(ListEntry, ParsesEntryLines) {
    struct Case {
        const char* line;
        char marker;
        const char* head;
        const char* path;
        const char* name;
        const char* ext;
        std::uint32_t crc;
        int crcPresent;
        int hasDir;
        int os;
    } cases[] = {
        {"+drw44401.vdb, 1A2B3C4D", '+', "+drw44401.vdb", "drw44401.vdb", "drw44401.vdb", "vdb",
         0x1A2B3C4D, 1, 0, 0},
        {"  =drw44401.vdb,1234ABCD  ", '=', "=drw44401.vdb", "drw44401.vdb", "drw44401.vdb", "vdb",
         0x1234ABCD, 1, 0, 0},
        {"-drw*.VDB,", '-', "-drw*.VDB", "drw*.VDB", "drw*.VDB", "vdb", 0, 0, 0, 0},
        {"!<W95>x.DLL, ff", '!', "!<W95>x.DLL", "x.DLL", "x.DLL", "dll", 0xFF, 1, 0, 2},
        {"+<other>y.txt, 0", '+', "+<other>y.txt", "y.txt", "y.txt", "txt", 0, 1, 0, 0},
        // The CRC is read up to the first non-digit; something after the comma counts.
        {"+a.vdb, 12xyz", '+', "+a.vdb", "a.vdb", "a.vdb", "vdb", 0x12, 1, 0, 0},
        {"+a.vdb, zz", '+', "+a.vdb", "a.vdb", "a.vdb", "vdb", 0, 1, 0, 0},
        // "|" cuts the path; the name comes from the last "\" when there is one.
        {"+sub\\b.vdb|old, 5", '+', "+sub\\b.vdb|old", "sub\\b.vdb", "b.vdb", "vdb", 5, 1, 1, 0},
        {"+a\\b/c.vdb, 1", '+', "+a\\b/c.vdb", "a\\b/c.vdb", "b/c.vdb", "vdb", 1, 1, 1, 0},
        // Without a backslash the whole path is the name.
        {"+x/y.vdb, 1", '+', "+x/y.vdb", "x/y.vdb", "x/y.vdb", "vdb", 1, 1, 0, 0},
        // No comma: empty path and name, the whole line is the head.
        {"+drweb32.lst", '+', "+drweb32.lst", "", "", "", 0, 0, 0, 0},
        {"[444]", '[', "[444]", "", "", "", 0, 0, 0, 0},
        {"; comment, 12", ';', "; comment", "comment", "comment", "", 0x12, 1, 0, 0},
        // An unknown macro stays as its lower-cased name.
        {"+%Progs%\\z.exe, 1", '+', "+%Progs%\\z.exe", "progs\\z.exe", "z.exe", "exe", 1, 1, 1, 0},
        // Cyrillic name (cp1251 "БАЗА.VDB"): the extension is lower-cased.
        {"+\xC1\xC0\xC7\xC0.VDB, 7", '+', "+\xC1\xC0\xC7\xC0.VDB", "\xC1\xC0\xC7\xC0.VDB",
         "\xC1\xC0\xC7\xC0.VDB", "vdb", 7, 1, 0, 0},
    };
    for (const Case& c : cases) {
        UpdateListEntry e = parsed(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(e.wellFormed, 1);
        EXPECT_EQ(e.marker, c.marker);
        EXPECT_EQ(text(e.head), c.head);
        EXPECT_EQ(text(e.path), c.path);
        EXPECT_EQ(text(e.name), c.name);
        EXPECT_EQ(text(e.ext), c.ext);
        EXPECT_EQ(e.crc, c.crc);
        // A CRC of 0 is ambiguous alone: "-drw*.VDB," has none, while "+a.vdb, zz" has one that
        // reads as 0.
        EXPECT_EQ(e.crcPresent, c.crcPresent);
        EXPECT_EQ(e.hasDir, c.hasDir);
        // "<W95>" gives 2. The unknown "<other>" gives 0, the same as no condition, yet is still
        // cut from the path.
        EXPECT_EQ(e.osCondition, c.os);
    }
}

TEST(ListEntry, MacrosNameTheSystemFolders) {
    UpdateListEntry e = parsed("+<wnt>%windir%\\system32\\x.dll, 1A2B3C4D");
    EXPECT_EQ(e.osCondition, 1);
    EXPECT_EQ(text(e.name), "x.dll");
    EXPECT_EQ(e.hasDir, 1);
    // The folder differs between machines, so the expected path is built from the platform call;
    // the text after the macro follows unchanged.
    EXPECT_EQ(text(e.path), platform::windowsDirectory() + "\\system32\\x.dll");
    EXPECT_EQ(e.crc, 0x1A2B3C4Du);

    e = parsed("+%SYSDIR%\\drivers\\d.sys, 2");
    EXPECT_EQ(text(e.path), platform::systemDirectory() + "\\drivers\\d.sys");
#ifdef _WIN32
    EXPECT_FALSE(platform::windowsDirectory().empty());
#endif
}

TEST(ListEntry, UnclosedConditionOrMacroIgnoresTheLine) {
    for (const char* line : {"+<wnt drw.vdb, 1", "+%windir\\x.dll, 1", "+<wnt>%sysdir, 1"}) {
        UpdateListEntry e = parsed(line);
        EXPECT_EQ(e.wellFormed, 0) << line;
    }
}

TEST(ListEntry, WalksNonEmptyLinesAndKeepsGoingPastBadOnes) {
    Str list = fromText("\r\n  +a.vdb, 1\n\n+<bad.vdb, 2\r-c.vdb,\r\n\r\n", true);
    UpdateListEntry e;
    std::string seen;
    // Null ends the walk. The bad line still returns a position to go on from, with wellFormed at
    // 0, which puts the "?" between the two names.
    for (const char* p = parseEntry(list.chars, e); p; p = parseEntry(p, e))
        seen += (e.wellFormed ? text(e.name) : std::string("?")) + ";";
    EXPECT_EQ(seen, "a.vdb;?;c.vdb;");
}

TEST(ListEntry, WritesEntryLinesAlignedToColumn13) {
    // The name is padded to 13 characters after the comma is added: 5 for "a.vdb" plus 8 blanks. A
    // name of 13 leaves no blank, and a longer one gets a single blank again.
    EXPECT_EQ(text(entryLineFor(fromText("a.vdb", true), 0xABC)), "+a.vdb,        00000ABC");
    EXPECT_EQ(text(entryLineFor(fromText("drw44401.vdb", true), 0x1A2B3C4D)),
              "+drw44401.vdb, 1A2B3C4D");
    EXPECT_EQ(text(entryLineFor(fromText("abcdefghi.txt", true), 1)), "+abcdefghi.txt,00000001");
    EXPECT_EQ(text(entryLineFor(fromText("abcdefghij.txt", true), 1)), "+abcdefghij.txt, 00000001");
    // What the program writes, it reads back.
    UpdateListEntry e = parsed(entryLineFor(fromText("Zolk.exe", true), 0xFFFFFFFF).chars);
    EXPECT_EQ(text(e.name), "Zolk.exe");
    EXPECT_EQ(e.crc, 0xFFFFFFFFu);
}
