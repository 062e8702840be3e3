/*
 * Checks how update lists are taken apart, filtered and put together again, comparing whole texts
 * with their line ends. The ListSections tests call the section helpers directly. The PrepareTest
 * ones run prepareList on a fetched list against an installed drweb32.lst in a temporary folder
 * and look at four results: the rewritten text, the returned outcome, newVersions and the version
 * left in the settings. Settings and services carry over from one prepare call to the next within
 * a test, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Str.h"
#include "tests/support/TempFolder.h"
#include "tests/update/ListTestSettings.h"
#include "update/list/UpdateList.h"
#include "update/list/UpdateListSections.h"

namespace {

// Copies by length, so a zero byte in the list would show up in a comparison instead of cutting it
// short.
std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
Str str(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

} // namespace

// cutSection moves a section, header included, out of the list and into its result. A name that is
// not found gives an empty text and leaves the list unchanged, which is why "b" can still be cut
// after "B" has failed.
TEST(ListSections, CutSection) {
    Str list = str("[a]\r\nx\r\n[b]\r\ny");
    EXPECT_EQ(text(cutSection(list, "B")), ""); // exact case
    EXPECT_EQ(text(cutSection(list, "b")), "[b]\r\ny");
    EXPECT_EQ(text(list), "[a]\r\nx\r\n");
    EXPECT_EQ(text(cutSection(list, "a")), "[a]\r\nx\r\n");
    EXPECT_EQ(text(list), "");
    EXPECT_EQ(text(cutSection(list, "a")), "");

    // Only a "[" that begins a line opens a section.
    Str inLine = str("[a]\r\n+<[b]>x.dll, 1\r\n  [b]\r\ny");
    // Blanks before the bracket still count as the beginning of the line, but they are not part of
    // the section: the two spaces stay at the end of what is left.
    EXPECT_EQ(text(cutSection(inLine, "b")), "[b]\r\ny");
    EXPECT_EQ(text(inLine), "[a]\r\n+<[b]>x.dll, 1\r\n  ");
}

// The added header takes up to three digits after the first "drw" that has digits behind it, in
// either case: drw44401 gives 444, and DRWEBASE is passed over for Drw45001, which gives 450.
// Without such a name the version is 999. A text of five bytes or one with a section stays as it
// is.
TEST(ListSections, WrapBareList) {
    struct Case {
        const char* list;
        const char* result;
    } cases[] = {
        {"+drw44401.vdb, 1", "[444]\r\n+drw44401.vdb, 1"},
        {"+DRWEBASE.VDB, 1\r\n+Drw45001.vdb, 2", "[450]\r\n+DRWEBASE.VDB, 1\r\n+Drw45001.vdb, 2"},
        {"+a.vdb, 1\r\n+b.vdb, 2", "[999]\r\n+a.vdb, 1\r\n+b.vdb, 2"},
        {"x +drw4", "[4]\r\nx +drw4"},
        {"+drw4", "+drw4"},               // five bytes: too short
        {"[1]+a.vdb, 1", "[1]+a.vdb, 1"}, // has a section already
    };
    for (const Case& c : cases) {
        Str list = str(c.list);
        wrapBareList(list);
        EXPECT_EQ(text(list), c.result) << c.list;
    }
}

// The list itself is cut down to its version sections, while the other sections collect in extras
// in their old order. [0] is numeric but still goes to extras, so digits alone do not make a
// version section.
TEST(ListSections, SplitIntoHeadVersionsExtrasAndTail) {
    Str list = str("; head comment\r\n[DrWebUpdateList]\r\nx=1\r\n[444]\r\n+a, 1\r\n[info]\r\n"
                   "k=v\r\n[0]\r\n+z, 1\r\n[450]\r\n+b, 2\r\n[DrWebUpdateListEnd]\r\n; end\r\n");
    ListParts parts;
    splitList(list, parts);
    EXPECT_EQ(text(parts.head), "; head comment\r\n[DrWebUpdateList]\r\nx=1\r\n");
    EXPECT_EQ(text(list), "[444]\r\n+a, 1\r\n[450]\r\n+b, 2\r\n");
    EXPECT_EQ(text(parts.extras), "[info]\r\nk=v\r\n[0]\r\n+z, 1\r\n");
    EXPECT_EQ(text(parts.tail), "[DrWebUpdateListEnd]\r\n; end\r\n");

    Str bare = str("[444]\r\n+a, 1");
    // A list without markers gets both supplied, the end marker with a line break of its own in
    // front. The same parts object is used again, so the empty extras also show that the old ones
    // were cleared.
    splitList(bare, parts);
    EXPECT_EQ(text(parts.head), "[DrWebUpdateList]\r\n");
    EXPECT_EQ(text(parts.tail), "\r\n[DrWebUpdateListEnd]");
    EXPECT_EQ(text(parts.extras), "");
    EXPECT_EQ(text(bare), "[444]\r\n+a, 1");
}

// Blanks around lines and empty lines go, "+a.vdb, 1" is dropped after "+a.vdb, 12", and the two
// equal DrwToday lines become one, placed behind the other entries. The last argument places the
// program section: 0 leaves it out, 1 puts it after the end marker, 2 before it.
TEST(ListSections, ReassembleOrdersLinesAndPlacesTheProgramSection) {
    ListParts parts;
    parts.head = str("[DrWebUpdateList]\r\n");
    parts.extras = str("[info]\r\nk=v\r\n");
    parts.tail = str("[DrWebUpdateListEnd]");
    Str body = str("  [444]\r\n+DrwToday.vdb, 1\r\n+a.vdb, 12\r\n\r\n+b.vdb, 2  \r\n+a.vdb, 1\r\n"
                   "+DrwToday.vdb, 1");
    Str own = str("[Zolk.lst]\r\n+Zolk.exe, 1");
    const std::string lines = "[DrWebUpdateList]\r\n[444]\r\n+a.vdb, 12\r\n+b.vdb, 2\r\n"
                              "+DrwToday.vdb, 1\r\n[info]\r\nk=v\r\n";
    EXPECT_EQ(text(reassembleList(parts, body, own, 0)), lines + "[DrWebUpdateListEnd]");
    EXPECT_EQ(text(reassembleList(parts, body, own, 1)),
              lines + "[DrWebUpdateListEnd]\r\n[Zolk.lst]\r\n+Zolk.exe, 1");
    EXPECT_EQ(text(reassembleList(parts, body, own, 2)),
              lines + "[Zolk.lst]\r\n+Zolk.exe, 1\r\n[DrWebUpdateListEnd]");
}

namespace {

// A fetched list with an older, the current and a newer version.
const char* const fetched = "[DrWebUpdateList]\r\n"
                            "[433]\r\n+drw43301.vdb, 1\r\n"
                            "[444]\r\n+drw44401.vdb, 2\r\n+drwtoday.vdb, 3\r\n+drwebase.vdb, 4\r\n"
                            "[450]\r\n+drw45001.vdb, 5\r\n+drwtoday.vdb, 6\r\n+drwebase.vdb, 7\r\n"
                            "+<broken.vdb, 8\r\n+prog.exe, 9\r\n"
                            "[info]\r\nurl=x\r\n"
                            "[DrWebUpdateListEnd]\r\n";

// Starts each test with version 444 configured, detection switched off and no installed list; a
// test that needs one writes drweb32.lst itself.
struct PrepareTest : ::testing::Test {
    TempFolder folder;
    ListTestSettings settings;
    ListServices services;
    Str newVersions;
    std::string installedPath;
    PrepareTest() {
        settings.destination(folder.path());
        settings.s.AutoDrWebVer = 0;
        settings.s.DrWebVer = str("444");
        installedPath = folder.file("drweb32.lst");
    }
    // prepareList rewrites the list it is given, so the text is read back from the same Str after
    // the call.
    std::string prepare(const std::string& list, ListPrepared* result = nullptr) {
        Str l = str(list);
        ListPrepared r = prepareList(settings.s, installedPath.c_str(), l, newVersions, services);
        if (result) *result = r;
        return text(l);
    }
};

} // namespace

TEST_F(PrepareTest, KeepsCurrentDropsOlderAndAddsAcceptedNewerEntries) {
    // Here and in the tests below the outcome starts with a value that is not expected, so a call
    // that failed to set it would be noticed.
    ListPrepared result = ListPrepared::ready;
    EXPECT_EQ(
        prepare(fetched, &result),
        "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 2\r\n+drwebase.vdb, 4\r\n[450]\r\n"
        "+drw45001.vdb, 5\r\n+drwtoday.vdb, 6\r\n[info]\r\nurl=x\r\n[DrWebUpdateListEnd]\r\n");
    EXPECT_EQ(result, ListPrepared::newBases);
    EXPECT_EQ(text(newVersions), "450");

    // The warning setting changes only the outcome; the newer version is still reported in
    // newVersions.
    settings.s.WarnNewVer = 0;
    EXPECT_EQ(prepare(fetched, &result).size() > 0, true);
    EXPECT_EQ(result, ListPrepared::ready);
    EXPECT_EQ(text(newVersions), "450");
}

// With no 450 section to replace it, drwtoday keeps its value 3, but it still moves behind
// drwebase.
TEST_F(PrepareTest, WithoutOldBasesNewerVersionsAreDropped) {
    settings.s.SaveOldBases = 0;
    ListPrepared result = ListPrepared::newBases;
    EXPECT_EQ(prepare(fetched, &result),
              "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 2\r\n+drwebase.vdb, 4\r\n"
              "+drwtoday.vdb, 3\r\n[info]\r\nurl=x\r\n[DrWebUpdateListEnd]\r\n");
    EXPECT_EQ(result, ListPrepared::ready);
    EXPECT_EQ(text(newVersions), "");
}

// The fetched 444 section has one entry and the installed one three, so the installed lines stay
// and only drwtoday changes, from 1 to 9. The installed sections 999 and 433 and both stale
// program sections are not carried over.
TEST_F(PrepareTest, ShorterFetchedSectionMergesIntoTheInstalledOne) {
    folder.write("drweb32.lst", "[DrWebUpdateList]\r\n[999]\r\n+junk.vdb, 1\r\n[433]\r\n+old, 1\r\n"
                                "[444]\r\n+drw44401.vdb, 2\r\n+drw44402.vdb, 3\r\n"
                                "+drwtoday.vdb, 1\r\n[Zolk.lst]\r\n+stale.exe, 1\r\n"
                                "[DrWebUpdateListEnd]\r\n[Zolk.lst]\r\n+stale2.exe, 1\r\n");
    settings.s.UseZolkLst = 2;
    std::string fresh = "[DrWebUpdateList]\r\n[444]\r\n+drwtoday.vdb, 9\r\n"
                        "[Zolk.lst]\r\n+Zolk.upd, 5\r\n+evil.exe, 6\r\n;note\r\n"
                        "[DrWebUpdateListEnd]";
    // Of the fetched program section only what a fetched list may bring stays.
    EXPECT_EQ(prepare(fresh), "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 2\r\n"
                              "+drw44402.vdb, 3\r\n+drwtoday.vdb, 9\r\n[Zolk.lst]\r\n"
                              "+Zolk.upd, 5\r\n;note\r\n[DrWebUpdateListEnd]");
    // With 0 the program section is left out altogether, even the entries that passed before.
    settings.s.UseZolkLst = 0;
    EXPECT_EQ(prepare(fresh), "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 2\r\n"
                              "+drw44402.vdb, 3\r\n+drwtoday.vdb, 9\r\n[DrWebUpdateListEnd]");
}

TEST_F(PrepareTest, InstalledNewerSectionsStandInWhenTheFetchedListHasNone) {
    folder.write("drweb32.lst",
                 "[444]\r\n+drw44401.vdb, 2\r\n[450]\r\n+drw45003.vdb, 5\r\n+drwebase.vdb, 7\r\n");
    ListPrepared result = ListPrepared::ready;
    // Section 450 comes from the installed file and is filtered like a fetched one, so its
    // drwebase line is missing. The empty line before the end marker appears because the body ends
    // with a line break and the supplied marker brings another.
    EXPECT_EQ(prepare("[444]\r\n+drw44401.vdb, 2\r\n+drw44402.vdb, 3\r\n", &result),
              "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 2\r\n+drw44402.vdb, 3\r\n[450]\r\n"
              "+drw45003.vdb, 5\r\n\r\n[DrWebUpdateListEnd]");
    EXPECT_EQ(result, ListPrepared::newBases);
    EXPECT_EQ(text(newVersions), "450");
}

TEST_F(PrepareTest, BareListsTakeTheirVersionFromTheFirstBase) {
    settings.s.DrWebVer = str("");
    EXPECT_EQ(prepare("+drw44401.vdb, 1\r\n+drwtoday.vdb, 2\r\n"),
              "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 1\r\n+drwtoday.vdb, 2\r\n\r\n"
              "[DrWebUpdateListEnd]");
    EXPECT_EQ(text(settings.s.DrWebVer), "444");

    // The first call has stored 444 in the settings, so the version must be emptied again before
    // the second list can supply its own.
    settings.s.DrWebVer = str("");
    EXPECT_EQ(prepare("+a.vdb, 1\r\n+b.vdb, 2"),
              "[DrWebUpdateList]\r\n[999]\r\n+a.vdb, 1\r\n+b.vdb, 2\r\n\r\n[DrWebUpdateListEnd]");
    EXPECT_EQ(text(settings.s.DrWebVer), "999");
}

// With 450 as the current version, 433 and 444 are both older and go. The entries refused from 450
// when it was merely newer, such as prog.exe, now stay, since the current section is not filtered
// that way.
TEST_F(PrepareTest, DetectedVersionWinsWhenAsked) {
    settings.s.AutoDrWebVer = 1;
    settings.s.DrWebVer = str("");
    services.detectAntivirusVersion = [](Str& v) {
        v = str("450");
        return true;
    };
    ListPrepared result = ListPrepared::newBases;
    EXPECT_EQ(prepare(fetched, &result),
              "[DrWebUpdateList]\r\n[450]\r\n+drw45001.vdb, 5\r\n+drwebase.vdb, 7\r\n"
              "+<broken.vdb, 8\r\n+prog.exe, 9\r\n+drwtoday.vdb, 6\r\n[info]\r\nurl=x\r\n"
              "[DrWebUpdateListEnd]\r\n");
    EXPECT_EQ(result, ListPrepared::ready);
    EXPECT_EQ(text(settings.s.DrWebVer), "450");

    // When detection finds nothing the configured version stands.
    services.detectAntivirusVersion = [](Str&) { return false; };
    // The detected 450 was written into the settings by the call above, so 444 has to be set
    // again.
    settings.s.DrWebVer = str("444");
    EXPECT_EQ(prepare(fetched, &result).find("[433]"), std::string::npos);
    EXPECT_EQ(result, ListPrepared::newBases);
}

// The fetched list has sections, so none is derived from its entries, and the installed list holds
// only markers. With no version to compare against, nothing is dropped and no new bases are
// reported. The drwtoday lines still move to the end of the body, so 3 and 6 both end up under
// 450.
TEST_F(PrepareTest, NoVersionAnywhereLeavesTheSectionsAlone) {
    settings.s.DrWebVer = str("");
    folder.write("drweb32.lst", "[DrWebUpdateList]\r\n[DrWebUpdateListEnd]\r\n");
    ListPrepared result = ListPrepared::newBases;
    EXPECT_EQ(prepare(fetched, &result),
              "[DrWebUpdateList]\r\n[433]\r\n+drw43301.vdb, 1\r\n[444]\r\n+drw44401.vdb, 2\r\n"
              "+drwebase.vdb, 4\r\n[450]\r\n+drw45001.vdb, 5\r\n+drwebase.vdb, 7\r\n"
              "+<broken.vdb, 8\r\n+prog.exe, 9\r\n+drwtoday.vdb, 3\r\n+drwtoday.vdb, 6\r\n"
              "[info]\r\nurl=x\r\n[DrWebUpdateListEnd]\r\n");
    EXPECT_EQ(result, ListPrepared::ready);
    EXPECT_EQ(text(settings.s.DrWebVer), "");
}

TEST_F(PrepareTest, ALineOfPlusSignsBesideANewerVersion) {
    // From a fuzzed list: the current section's line of "+" is searched for the
    // newer version's entry, which once cost memory by the square of its length.
    std::string plus(60000, '+');
    // Squared, 60000 comes to 3.6 billion, so a quadratic cost would show here at once.
    std::string list = "[444]\r\n" + plus + "\r\n[450]\r\n+drw45001.vdb, 1\r\n";
    std::string prepared = prepare(list);
    EXPECT_TRUE(prepared.find("[444]\r\n" + plus + "\r\n[450]\r\n+drw45001.vdb, 1\r\n") !=
                std::string::npos);
    EXPECT_EQ(text(newVersions), "450");
}

TEST_F(PrepareTest, MainBaseIsPinnedToTheInstalledCrc) {
    std::string asked;
    // Stands in for reading the installed base: it records the path asked for and returns 1 for
    // success with a fixed checksum.
    services.fileCrc32 = [&](const char* path, std::uint32_t& crc) {
        asked = path;
        crc = 0xABCDEF01;
        return 1;
    };
    std::string list = prepare(fetched);
    EXPECT_EQ(asked, folder.file("drwebase.vdb"));
    EXPECT_NE(list.find("+drwebase.vdb, ABCDEF01"), std::string::npos);
    EXPECT_EQ(list.find("+drwebase.vdb, 4"), std::string::npos);

    // The platform prefix in front of the name is kept and only the checksum is replaced; the line
    // break at the end is lost on the way. The result is 0 both when the setting is off and when
    // no checksum can be read.
    Str plain = str("+a.vdb, 1\r\n+<wnt>drwebase.vdb, 1\r\n");
    settings.s.SkipMainBase = 0;
    EXPECT_EQ(pinMainBase(settings.s, plain, services), 0);
    settings.s.SkipMainBase = 1;
    EXPECT_EQ(pinMainBase(settings.s, plain, services), 1);
    EXPECT_EQ(text(plain), "+a.vdb, 1\r\n+<wnt>drwebase.vdb, ABCDEF01");
    services.fileCrc32 = [](const char*, std::uint32_t&) { return 0; };
    EXPECT_EQ(pinMainBase(settings.s, plain, services), 0);
}

// An installed section of thousands of lines of one head and a fetched list
// whose line of that head is long: merging would balloon, so preparing fails
// and hands the list back as fetched.
TEST_F(PrepareTest, MergeThatWouldBalloonFailsWithTheListAsFetched) {
    // About 40 KB of installed lines share the head "+a,". If each took over the fetched line of
    // 33 KiB, the 4000 of them would come to roughly 129 MiB.
    std::string installed = "[DrWebUpdateList]\r\n[444]\r\n";
    for (int i = 0; i < 4000; ++i)
        installed += "+a," + std::to_string(10000 + i) + "\r\n";
    installed += "[DrWebUpdateListEnd]\r\n";
    folder.write("drweb32.lst", installed);
    const std::string fresh = "[DrWebUpdateList]\r\n[444]\r\n+a," + std::string(33 * 1024, '1') +
                              "\r\n[DrWebUpdateListEnd]\r\n";
    ListPrepared result = ListPrepared::ready;
    EXPECT_EQ(prepare(fresh, &result), fresh);
    EXPECT_EQ(result, ListPrepared::tooLarge);
}
