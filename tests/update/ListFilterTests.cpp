/*
 * Checks which entries of an update list are acted on, and which files on disk disappear while the
 * list is read. An EntryWalker goes through the list with the settings and the list's origin; a
 * call to next() skips entries that do not apply and may delete files of the skipped ones. Walking
 * is therefore not a pure read, and the tests look at the temporary folder after it as well as at
 * the accepted names. The version rules, the section lookup and the rewriting of a whole list are
 * also tested apart from that walk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Str.h"
#include "tests/support/TempFolder.h"
#include "tests/update/ListTestSettings.h"
#include "update/list/ListEntryFilter.h"
#include "update/list/ListFilter.h"
#include "update/list/UpdateListVersions.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}

// Names of the entries the walker accepts, ";"-terminated.
std::string accepted(const std::string& list, const Settings& settings,
                     ListOrigin origin = ListOrigin::fetched) {
    // The whole list is walked to its end, so deletions caused by skipped entries have happened by
    // the time the names are returned.
    Str l = fromText(list.c_str(), true);
    EntryWalker walker(l, settings, origin);
    UpdateListEntry e;
    std::string names;
    while (walker.next(e))
        names += std::string(1, e.marker) + text(e.name) + ";";
    return names;
}

// One list serves several tests, with a line for each rule. The two broken lines stand before good
// ones to show that the walk goes on. "drwebase.vdb" occurs under both [444] and [450], so taking
// it from the wrong section would show up as a second copy in the result.
const char* const sampleList = "[DrWebUpdateList]\r\n"
                               "[444]\r\n"
                               "+drw44401.vdb, 1\r\n"
                               "+<broken.vdb, 1\r\n"
                               "+%windir\\x.vdb, 1\r\n"
                               "+drw43301.vdb, 2\r\n"
                               "=drw45002.vdb, 3\r\n"
                               "!drw45007.vdb, 4\r\n"
                               "+drwebase.vdb, 5\r\n"
                               "+prog.exe, 6\r\n"
                               "+readme.txt, 7\r\n"
                               "-old*.vdb,\r\n"
                               ";comment, 1\r\n"
                               "[zolk.LST]\r\n"
                               "+Zolk.exe, 8\r\n"
                               "[450]\r\n"
                               "+drwebase.vdb, 9\r\n"
                               "+drw45010.vdb, A\r\n"
                               "+other.dll, B\r\n"
                               "[DrWebUpdateListEnd]\r\n";

// Each test gets a new folder and new settings, so files deleted by one test are present again in
// the next. The four files cover the current version, an older one, and a newer one on both sides
// of the limit of 5: 45002 is held back, 45007 is not.
struct FilterTest : ::testing::Test {
    TempFolder folder;
    ListTestSettings settings;
    FilterTest() {
        settings.destination(folder.path());
        settings.s.DrWebVer = fromText("444", true);
        settings.s.SkipFirstBefore = 5;
        for (const char* name : {"drw44401.vdb", "drw43301.vdb", "drw45002.vdb", "drw45007.vdb"})
            folder.write(name, "x");
    }
    bool exists(const char* name) const { return std::filesystem::exists(folder.file(name)); }
};

} // namespace

// The digits after "drw" are split into version and archive number. Against 444, "drw43301" is
// older and "drw45002" is newer with 2 below the limit of 5, so both are early; "drw45007" is past
// the limit. The prefix must open the name, which is why "xdrw43301.vdb" passes.
TEST(VersionRules, SkipsOlderAndEarlyNewerBases) {
    ListTestSettings t;
    Settings& s = t.s;
    s.DrWebVer = fromText("444", true);
    s.SkipFirstBase = 1;
    s.SaveOldBases = 1;
    s.SkipFirstBefore = 5;
    struct Case {
        const char* name;
        bool early;
    } cases[] = {{"drw44403.vdb", false},  {"drw43301.vdb", true},     {"DRW45002.VDB", true},
                 {"drw45007.vdb", false},  {"drw450.vdb", false},      {"drwtoday.vdb", false},
                 {"xdrw43301.vdb", false}, {"drwdrw43301.vdb", false}, {"drw4.vdb", true}};
    for (const Case& c : cases)
        EXPECT_EQ(isEarlyNewVersionArchive(s, c.name), c.early) << c.name;
    EXPECT_FALSE(isOtherVersionArchive(s, "drw45001.zip")); // old bases are kept

    // Turning SaveOldBases off moves the newer bases from one rule to the other: 450 is no longer
    // early but counts as another version, while the older 433 stays early.
    s.SaveOldBases = 0;
    EXPECT_FALSE(isEarlyNewVersionArchive(s, "drw45002.vdb")); // newer ones then pass this rule
    EXPECT_TRUE(isEarlyNewVersionArchive(s, "drw43301.vdb"));
    EXPECT_TRUE(isOtherVersionArchive(s, "drw45001.zip"));
    EXPECT_FALSE(isOtherVersionArchive(s, "drw44412.zip"));

    // SkipFirstBase switches the early rule off as a whole, for older bases too.
    s.SkipFirstBase = 0;
    EXPECT_FALSE(isEarlyNewVersionArchive(s, "drw43301.vdb"));

    // Without a version number in the settings every name passes.
    s.SkipFirstBase = 1;
    // SaveOldBases is still 0 here, so both rules would otherwise be active. "v444" counts as
    // having no number because the digits do not come first.
    for (const char* version : {"", "v444"}) {
        s.DrWebVer = fromText(version, true);
        EXPECT_FALSE(isEarlyNewVersionArchive(s, "drw43301.vdb")) << version;
        EXPECT_FALSE(isOtherVersionArchive(s, "drw43301.vdb")) << version;
    }
    // Archives of 4.40: 450 is taken from its fifth archive on.
    s.DrWebVer = fromText("440", true);
    s.SaveOldBases = 1;
    EXPECT_FALSE(isEarlyNewVersionArchive(s, "drw44012.zip"));
    EXPECT_TRUE(isEarlyNewVersionArchive(s, "drw45004.zip"));
    // The limit itself passes: archive 4 is below 5 and held back, archive 5 is not.
    EXPECT_FALSE(isEarlyNewVersionArchive(s, "drw45005.zip"));
}

// The "!" entry comes back with the marker "+". From [450] only the numbered base is taken, not
// "drwebase.vdb" or "other.dll". "Zolk.exe" is accepted only with the installed origin.
TEST_F(FilterTest, AcceptsWhatAppliesAndDeletesHeldBackBases) {
    // The program section is trusted only in the list this machine installed.
    EXPECT_EQ(accepted(sampleList, settings.s),
              "+drw44401.vdb;+drw45007.vdb;+drwebase.vdb;+readme.txt;-old*.vdb;+drw45010.vdb;");
    EXPECT_EQ(accepted(sampleList, settings.s, ListOrigin::installed),
              "+drw44401.vdb;+drw45007.vdb;+drwebase.vdb;+readme.txt;-old*.vdb;+Zolk.exe;"
              "+drw45010.vdb;");
    EXPECT_TRUE(exists("drw44401.vdb"));
    // Both held-back bases are removed from the folder, not merely left out of the result; the "="
    // marker of 45002 does not protect it.
    EXPECT_FALSE(exists("drw43301.vdb"));
    EXPECT_FALSE(exists("drw45002.vdb"));
    EXPECT_TRUE(exists("drw45007.vdb"));
}

TEST_F(FilterTest, IncludeListAndTexts) {
    // The include list adds to what is accepted by default and does not replace it: the bases
    // still pass although no mask names them. "*.EXE" brings in "prog.exe" but not "Zolk.exe",
    // whose section still bars it in a fetched list.
    settings.s.IncludeList = fromText("*.EXE|other.dll", true);
    settings.s.UpdateTXT = 0;
    // other.dll is included but lies outside the current version's section.
    EXPECT_EQ(accepted(sampleList, settings.s),
              "+drw44401.vdb;+drw45007.vdb;+drwebase.vdb;+prog.exe;-old*.vdb;+drw45010.vdb;");
}

TEST_F(FilterTest, IgnoreListSkipsAndDeletingMasksDelete) {
    // With the version rule off, a file that disappears can only have been removed by the mask,
    // not as a held-back base.
    settings.s.SkipFirstBase = 0;
    settings.s.IgnoreList = fromText("drw*.vdb", true); // drwebase.vdb matches too
    EXPECT_EQ(accepted(sampleList, settings.s), "+readme.txt;-old*.vdb;");
    EXPECT_TRUE(exists("drw44401.vdb") && exists("drw43301.vdb"));

    // The same mask with a leading "-" accepts the same entries but also deletes. The files must
    // still exist at this point, so the check for the plain mask has to come first.
    settings.s.IgnoreList = fromText("-drw*.vdb", true);
    EXPECT_EQ(accepted(sampleList, settings.s), "+readme.txt;-old*.vdb;");
    for (const char* name : {"drw44401.vdb", "drw43301.vdb", "drw45002.vdb", "drw45007.vdb"})
        EXPECT_FALSE(exists(name)) << name;
}

TEST_F(FilterTest, NothingOutsideTheTargetFolderIsDeletedOrAccepted) {
    TempFolder outside;
    outside.write("victim.vdb", "x");
    // A file of the same name stands in the target folder too, to catch a deletion that uses only
    // the last part of an entry's path.
    folder.write("victim.vdb", "x");
    settings.s.IgnoreList = fromText("-victim.vdb", true);
    // Covers an absolute path, parent folders at the start, at the end and alone, a forward slash,
    // and a drive letter without a backslash. Only the last entry, with a plain name behind the
    // macro, is left to accept.
    std::string list = "[444]\r\n+" + outside.file("victim.vdb") + ", 1\r\n" +
                       "+..\\victim.vdb, 1\r\n" + "+a/b.vdb, 1\r\n" + "+x\\.., 1\r\n" +
                       "+C:evil.vdb, 1\r\n" + "+.., 1\r\n" + "+%windir%\\victim.vdb, 1\r\n" +
                       "+%windir%\\x.vdb, 1\r\n";
    EXPECT_EQ(accepted(list, settings.s), "+x.vdb;");
    EXPECT_TRUE(outside.read(outside.file("victim.vdb")) == "x");
    EXPECT_TRUE(exists("victim.vdb"));
}

TEST_F(FilterTest, UrlTargetsNeitherDeleteNorKeepFolders) {
    // The fixture's files stay in the local folder while the target becomes a URL, so a local
    // deletion would be noticed.
    settings.destination("ftp://mirror.example/bases");
    Str list = fromText("[444]\r\n+drw43301.vdb, 1\r\n+%windir%\\sub\\x.vdb, 2\r\n+y.vdb, 3", true);
    EntryWalker walker(list, settings.s, ListOrigin::fetched);
    UpdateListEntry e;
    // The first accepted entry is already the second line: the old base is skipped as usual, but
    // its local file stays.
    ASSERT_TRUE(walker.next(e));
    EXPECT_EQ(text(e.name), "x.vdb");
    // The folder part is dropped for a URL target, so the flag is cleared although the line named
    // a folder.
    EXPECT_EQ(e.hasDir, 0);
    ASSERT_TRUE(walker.next(e));
    EXPECT_EQ(text(e.path), "ftp://mirror.example/bases/y.vdb");
    EXPECT_FALSE(walker.next(e));
    EXPECT_TRUE(exists("drw43301.vdb"));
}

// A bare name is given the full path of the target folder, while a path with its own subfolder
// stays as written and is marked by hasDir. The "=" marker reaches the caller as "+".
TEST_F(FilterTest, EntryPathsInTheTargetFolder) {
    Str list = fromText("[444]\r\n=a.vdb, 1\r\n+sub\\b.vdb, 2", true);
    EntryWalker walker(list, settings.s, ListOrigin::fetched);
    UpdateListEntry e;
    ASSERT_TRUE(walker.next(e));
    EXPECT_EQ(e.marker, '+');
    EXPECT_EQ(text(e.path), folder.file("a.vdb"));
    ASSERT_TRUE(walker.next(e));
    EXPECT_EQ(text(e.path), "sub\\b.vdb");
    EXPECT_EQ(e.hasDir, 1);
}

TEST(EntrySections, WalkBackToTheNearestBracket) {
    ListTestSettings settings;
    // cp1251: a section named "БАЗА" found as "[база]".
    Str list = fromText("[DrWebUpdateList]\r\n[\xC1\xC0\xC7\xC0]\r\n+a.vdb, 1\r\n[x]\r\n+b", true);
    EntryWalker walker(list, settings.s, ListOrigin::fetched);
    const std::string section = "[\xE1\xE0\xE7\xE0]";
    std::int32_t afterA = 38; // the "[" of "[x]": the line before it still counts
    ASSERT_EQ(list.chars[afterA], '[');
    EXPECT_TRUE(walker.liesInSection(afterA, section));
    EXPECT_TRUE(walker.liesInSection(afterA - 1, section));
    EXPECT_FALSE(walker.liesInSection(afterA + 1, section));
    EXPECT_FALSE(walker.liesInSection(list.length, section));
    EXPECT_FALSE(walker.liesInSection(0, section));
    // Section names are compared without regard to case, as the Cyrillic one above is.
    EXPECT_TRUE(walker.liesInSection(list.length, "[X]"));
}

TEST_F(FilterTest, FilterKeepsHeadersAndAcceptedLines) {
    Str list = fromText(sampleList, true);
    // Accepted lines are copied as they stand in the list: "!" stays, although the walker reports
    // "+" for that entry. Headers stay even when nothing below them is accepted, as with
    // "[zolk.LST]", and the last line ends without a break.
    filterUpdateList(settings.s, list);
    EXPECT_EQ(text(list), "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 1\r\n!drw45007.vdb, 4\r\n"
                          "+drwebase.vdb, 5\r\n+readme.txt, 7\r\n-old*.vdb,\r\n[zolk.LST]\r\n"
                          "[450]\r\n+drw45010.vdb, A\r\n[DrWebUpdateListEnd]");
    Str untouched = fromText(" a \r\n\r\n;x", true);
    // With the filter off even blank lines and outer spaces must survive, so the text may not be
    // taken apart and rebuilt.
    settings.s.EnableFilter = 0;
    filterUpdateList(settings.s, untouched);
    EXPECT_EQ(text(untouched), " a \r\n\r\n;x");
}

// What a hostile source may put into a list, wherever it stands: nothing lands
// but names every list may carry (and the program copy in the program section).
TEST_F(FilterTest, AHostileListPlantsNoProgramsAndDeletesOnlyBases) {
    // These names join the fixture's four bases, giving the wide "-*.*" below something to match
    // of several kinds: programs, a list, a backup, a text and a base.
    for (const char* name : {"drweb32.exe", "drweb32.dll", "drweb32.lst", "Zolk.upd", "old.bak",
                             "readme.txt", "drwtoday.vdb"})
        folder.write(name, "x");
    const std::string list = "[DrWebUpdateList]\r\n"
                             "[444]\r\n"
                             "+drw44401.vdb, 1\r\n"
                             "+<[Zolk.lst]>x.dll, 1\r\n" // a "[" inside a line opens nothing
                             "+nul.vdb, 1\r\n"
                             "+evil.exe., 1\r\n"
                             "+DRWEB3~1.LST, 1\r\n"
                             "+x.vdb:evil.exe, 1\r\n"
                             "-*.*,\r\n"
                             "[DrWebUpdateListEnd]\r\n"
                             "[Zolk.lst]\r\n"
                             "+evil.dll, 2\r\n"
                             "+Zolk.upd, 3\r\n"
                             "=evil.exe, 4\r\n"
                             "-*.exe,\r\n";
    // The deleting mask "-*.*" is itself accepted under [444]; what it may remove is limited
    // later. In the program section only "Zolk.upd" passes, and the deleting mask there does not.
    EXPECT_EQ(accepted(list, settings.s), "+drw44401.vdb;-*.*;+Zolk.upd;");

    // A second walk is needed because the helper returns only names, while deleteMatchingFiles
    // takes the entry.
    Str l = fromText(list.c_str(), true);
    EntryWalker walker(l, settings.s, ListOrigin::fetched);
    UpdateListEntry e;
    while (walker.next(e))
        walker.deleteMatchingFiles(e);
    // "-*.*" matches all of these names, yet they stay: among the files checked, only those ending
    // in ".vdb" or ".txt" go.
    for (const char* kept : {"drweb32.exe", "drweb32.dll", "drweb32.lst", "Zolk.upd", "old.bak"})
        EXPECT_TRUE(exists(kept)) << kept;
    for (const char* gone : {"readme.txt", "drwtoday.vdb", "drw44401.vdb"})
        EXPECT_FALSE(exists(gone)) << gone;
}
