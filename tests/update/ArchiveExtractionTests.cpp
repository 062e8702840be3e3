// Extraction of single archives through the real unzip library, the archive
// index, and the work list, on archives Python's zipfile made when the tests
// started (tests/peers/make_archives.py fixtures).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/FileStateCache.h"
#include "core/Md5.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZipFixtures.h"
#include "update/archive/ArchiveExtraction.h"
#include "update/archive/ArchiveIndex.h"
#include "update/archive/ArchiveUpdateList.h"
#include "update/unpack/UnzipLibrary.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
Str str(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}
// Records taken an hour after now: every file written by the test is safely
// older than its record.
platform::FileTime anHourOn() {
    return platform::currentFileTime() + platform::FileTime{3600} * 10000000u;
}
std::string programFolder() {
    return std::filesystem::path(platform::moduleFileName()).parent_path().string();
}

// Gives each test a loaded library, a fresh root folder and an empty work folder inside it.
// Archives are copied beside the work folder, not into it, so workCount sees only what extraction
// left there.
class ArchiveExtraction : public ::testing::Test {
  protected:
    UnzipLibrary unzip;
    TempFolder root;
    // Must stay declared after root, because members are initialised in the order of declaration
    // and this one calls root.file.
    std::string work = root.file("work");
    void SetUp() override {
        std::filesystem::create_directory(work);
        // The library is looked for beside the test program. A failed assertion here keeps the
        // test's body from running.
        ASSERT_TRUE(unzip.loadFrom(programFolder().c_str()));
    }
    // Also runs after a test that has freed the library itself; a second free then just returns
    // false.
    void TearDown() override { unzip.free(); }
    // A copy of a fixture archive, since a damaged one is deleted.
    std::string copy(const std::string& name) {
        std::string to = root.file(name);
        std::filesystem::copy_file(zipFixture(name), to);
        return to;
    }
    std::string workFile(const std::string& name) const {
        return TempFolder::read(work + "/" + name);
    }
    // Counts the direct entries, folders included, without going into them.
    std::size_t workCount() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(work))
            ++n;
        return n;
    }
};

TEST_F(ArchiveExtraction, ExtractsChangedNonEmptyEntriesAndListsThemOnce) {
    std::string archive = copy("good.zip");
    CollectedEntries lines;
    // The work folder is new: nothing is looked for there until the first extraction.
    bool workEmpty = true;
    ASSERT_TRUE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines, nullptr, nullptr,
                                      &workEmpty));
    EXPECT_FALSE(workEmpty);
    // 13 characters: no blank after the comma; 14: one.
    EXPECT_EQ(text(lines.text()), "+stored.txt,   0B3E2CFF\r\n+deflated.bin, 9D7DE2B3\r\n"
                                  "+long13chars.v,41494201\r\n+longer14chars.v, CE648839")
        << text(lines.text());
    EXPECT_TRUE(workFile("stored.txt") == TempFolder::read(zipFixture("stored.txt")));
    EXPECT_TRUE(workFile("deflated.bin") == TempFolder::read(zipFixture("deflated.bin")));
    EXPECT_EQ(workCount(), 4u); // no empty.txt
    // Everything is in place now: nothing is extracted or listed again.
    CollectedEntries again;
    ASSERT_TRUE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), again, nullptr, nullptr,
                                      &workEmpty));
    EXPECT_EQ(text(again.text()), "");
    EXPECT_TRUE(std::filesystem::exists(archive));
}

// A file already installed with the header's CRC is listed, not extracted.
TEST_F(ArchiveExtraction, InstalledFilesAreListedWithoutExtraction) {
    std::string archive = copy("good.zip");
    std::string installed = root.file("installed");
    std::filesystem::create_directory(installed);
    std::filesystem::copy_file(zipFixture("deflated.bin"), installed + "/deflated.bin");
    // Right name but other bytes: the CRC differs from the header's, so the archive's copy has to
    // be extracted, while deflated.bin matches and is only listed.
    root.write("installed/stored.txt", "an older copy");
    CollectedEntries lines;
    ASSERT_TRUE(
        extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines, installed.c_str()));
    // Each of the first two lines has 15 characters up to the CRC, 8 of CRC and 2 of line end, so
    // 50 characters cover exactly these two.
    EXPECT_EQ(text(lines.text()).substr(0, 50),
              "+stored.txt,   0B3E2CFF\r\n+deflated.bin, 9D7DE2B3\r\n");
    EXPECT_TRUE(std::filesystem::exists(work + "/stored.txt"));
    EXPECT_FALSE(std::filesystem::exists(work + "/deflated.bin"));
}

// An archive whose MD5 record stands is taken from the headers kept with that
// record, once a cycle that confirmed the record walked it: the same lines,
// and a changed base is extracted from the archive itself. A change of the
// program's own ends what the record's look stood for, and the notes with it.
TEST_F(ArchiveExtraction, AnUnchangedArchiveIsTakenFromTheNotesOfItsWalk) {
    std::string archive = copy("good.zip");
    std::string installed = root.file("installed");
    std::filesystem::create_directory(installed);
    std::filesystem::copy_file(zipFixture("stored.txt"), installed + "/stored.txt");
    std::filesystem::copy_file(zipFixture("deflated.bin"), installed + "/deflated.bin");
    root.write("installed/long13chars.v", "thirteen");
    root.write("installed/longer14chars.v", "fourteen");
    const std::string cacheFile = root.file("Zolk.cache");
    std::string walked;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        std::filesystem::remove_all(work);
        std::filesystem::create_directory(work);
        if (cycle == 2) root.write("installed/stored.txt", "an older copy");
        FileStateCache cache(anHourOn);
        cache.open(cacheFile.c_str(), installed.c_str());
        cache.trustFolder(root.path().c_str());
        unsigned char digest[16];
        ASSERT_EQ(cache.md5(archive.c_str(), digest), 1);
        // Kept by the second cycle's walk: the first read the archive's MD5.
        EXPECT_EQ(cache.notes(ChecksumKind::md5, archive.c_str()).empty(), cycle < 2);
        CollectedEntries lines;
        ASSERT_TRUE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines,
                                          installed.c_str(), &cache));
        if (cycle == 0) walked = text(lines.text());
        EXPECT_EQ(text(lines.text()), walked);
        EXPECT_EQ(workCount(), cycle == 2 ? 1u : 0u);
        if (cycle == 2) {
            EXPECT_TRUE(workFile("stored.txt") == TempFolder::read(zipFixture("stored.txt")));
            EXPECT_TRUE(cache.notes(ChecksumKind::md5, archive.c_str()).empty());
        }
        ASSERT_TRUE(cache.save());
    }
}

TEST_F(ArchiveExtraction, ADamagedArchiveIsUndoneAndDeleted) {
    for (const char* name : {"truncated.zip", "descriptor.zip", "bomb.zip", "nothing.zip",
                             "method.zip", "badcrc.zip"}) {
        SCOPED_TRACE(name);
        std::string archive = copy(name);
        // A line for stored.txt collected from an earlier archive goes too.
        CollectedEntries lines(str("+stored.txt,   00000001\r\n+other.vdb,    00000002"));
        EXPECT_FALSE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines));
        EXPECT_FALSE(std::filesystem::exists(archive));
        // An empty folder means that entries extracted before the damage showed were removed
        // again.
        EXPECT_EQ(workCount(), 0u);
        // The list is checked for these two archives only: undoing takes out stored.txt but must
        // leave the line that another archive brought.
        if (std::string(name) == "truncated.zip" || std::string(name) == "badcrc.zip") {
            EXPECT_EQ(text(lines.text()), "+other.vdb,    00000002");
        }
    }
    CollectedEntries lines;
    // An archive that does not exist is a failure, not an archive with nothing changed.
    EXPECT_FALSE(
        extractChangedEntries(unzip, root.file("missing.zip").c_str(), work.c_str(), lines));
}

TEST_F(ArchiveExtraction, UnsafeEntryNamesAreNeitherExtractedNorListed) {
    std::string archive = copy("unsafe.zip");
    CollectedEntries lines;
    // An unsafe name does not make the archive a damaged one: the call succeeds and ok.txt is
    // still extracted.
    ASSERT_TRUE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines));
    EXPECT_EQ(text(lines.text()).substr(0, 8), "+ok.txt,");
    // No line break means a single line, so ok.txt is the only entry listed.
    EXPECT_EQ(text(lines.text()).find("\n"), std::string::npos);
    EXPECT_EQ(workCount(), 1u);
    // Looks in the folder above the work folder, where an entry climbing one level out would land.
    for (const auto& f : std::filesystem::directory_iterator(root.path()))
        EXPECT_EQ(f.path().filename().string().find("evil"), std::string::npos);
}

TEST_F(ArchiveExtraction, WithoutTheLibraryNothingIsExtracted) {
    unzip.free();
    // With the library loaded this archive is deleted, as the damage test shows, so its survival
    // here means it was not judged at all.
    std::string archive = copy("truncated.zip");
    CollectedEntries lines;
    // True does not prove that anything was extracted: without the library the call succeeds and
    // does nothing.
    EXPECT_TRUE(extractChangedEntries(unzip, archive.c_str(), work.c_str(), lines));
    EXPECT_TRUE(std::filesystem::exists(archive));
    EXPECT_EQ(workCount(), 0u);
    EXPECT_FALSE(unzip.free());
}

// The lines collected over a run: each archive's merge into the list kept from
// the one before gives what merging into the text gives, and the bound on
// rewritten text holds for each merge alone, a merge beyond it changing nothing.
TEST(CollectedEntries, MergesAsTheTextDoesOverManyArchives) {
    // Thousands of lines of two heads, as a merge never makes them.
    std::string start;
    for (int i = 0; i < 3000; ++i)
        start += "+a," + std::to_string(i) + "\r\n";
    for (int i = 0; i < 1200; ++i)
        start += "+b," + std::to_string(i) + "\r\n";
    CollectedEntries collected(str(start));
    // Gets the same merges done directly on the text, so the steps compare two ways of merging
    // rather than a fixed result.
    Str reference = str(start);
    // The steps cover new names, a name differing only in case, a deletion line, a comment, a
    // removal, and a head that 3000 lines share.
    struct Step {
        const char* lines;
        MergeMode mode;
    } steps[] = {
        {"+drw1.vdb, 00000001\r\n+drw2.vdb, 00000002", MergeMode::AddOrReplace},
        {"+DRW2.VDB, 0000000F\r\n-drw3.vdb\r\n; a comment", MergeMode::AddOrReplace},
        {"+drw1.vdb, 00000001", MergeMode::Remove},
        {"+a,x\r\n+drw4.vdb, 4", MergeMode::AddOrReplace},
    };
    for (const Step& step : steps) {
        collected.merge(str(step.lines), step.mode);
        mergeEntryLines(reference, str(step.lines), step.mode);
        // Stops at the first difference, since each step builds on the result of the one before.
        ASSERT_EQ(text(collected.text()), text(reference)) << step.lines;
    }

    // 3000 lines of 33 KiB would pass the bound: nothing changes.
    const std::string longLine = "+a," + std::string(33 * 1024, '1');
    collected.merge(str(longLine), MergeMode::AddOrReplace);
    ASSERT_EQ(text(collected.text()), text(reference));
    // 1200 lines of 20 KiB: under the bound each time, beyond it together.
    const std::string smallLong = "+b," + std::string(20 * 1024, '2');
    // Each long merge writes 1200 x 20 KiB, about 23 MiB, and the three together about 70 MiB. The
    // short merges between them make every long one rewrite the lines anew.
    for (const std::string& lines :
         {smallLong, std::string("+b,1"), smallLong, std::string("+b,1"), smallLong})
        collected.merge(str(lines), MergeMode::AddOrReplace);
    std::string merged = text(collected.text());
    // Had the last merge been refused, the short lines of the one before would still be here.
    EXPECT_NE(merged.find(smallLong + "\r\n" + smallLong), std::string::npos);
    EXPECT_EQ(merged.find("+b,1\r\n"), std::string::npos);
}

TEST(ArchiveIndex, ReadsItemsHrefsAndNames) {
    Str index = str("<html><ul>\r\n"
                    "<li><a href=\"http://h/a/drw44401.zip\">x</a> MD5: 00</li>\r\n"
                    "<li><a href=noquotes></li>\r\n"
                    "<li><a href=\"last.zip\"></li>"
                    "<LI><A HREF=\"b\\c\\drwtoday.zip\">no end on this line\r\n"
                    "   \r\n");
    std::string found;
    IndexItem item;
    // The returned position is where the next search starts; a negative one means that no item is
    // left.
    for (std::int32_t at = 0; (at = nextIndexItem(index, at, item)) >= 0;)
        found += text(item.href) + "|" + text(item.name) + "|" + text(item.text) + "\n";
    // The item with an unquoted href is passed over. The unclosed one runs to the end of its line
    // and keeps its opening tag. A name is what follows the last slash or backslash of the href.
    EXPECT_EQ(found,
              "http://h/a/drw44401.zip|drw44401.zip|<a href=\"http://h/a/drw44401.zip\">x</a> "
              "MD5: 00\n"
              "last.zip|last.zip|<a href=\"last.zip\">\n"
              "b\\c\\drwtoday.zip|drwtoday.zip|<LI><A HREF=\"b\\c\\drwtoday.zip\">no end on "
              "this line\n");
}

TEST(ArchiveIndex, ComparesByDigestOrByDescriptors) {
    TempFolder folder;
    std::string path = folder.write("a.zip", "archive bytes");
    Md5State md5;
    md5Begin(md5);
    // 13 is the length of the text without its terminating zero, matching both the file written
    // above and the size in the old item.
    md5Update(md5, "archive bytes", 13);
    unsigned char digest[16];
    md5End(digest, md5);
    std::string hex;
    for (unsigned char b : digest) {
        static const char d[] = "0123456789abcdef";
        // High half first: the byte 0x4f gives 4, then f.
        hex += d[b >> 4];
        hex += d[b & 15];
    }
    Str name = str("a.zip");
    Str none;
    const std::string old = "<li><a href=\"a.zip\">a.zip</a> (01.01.2026, size: 13)</li>";
    // Expected is 1 for unchanged, 2 for changed, and 3 when there is nothing to compare with, be
    // it a missing file or no old item. An item with an MD5 is judged by the file's digest, one
    // without it by date and size against the old item; with neither it counts as changed.
    struct Case {
        std::string item, old;
        const char* file;
        int expected;
    } cases[] = {
        {"<a href=\"a.zip\"> MD5:  " + hex + "</a>", "", path.c_str(), 1},
        {"<a href=\"a.zip\"> md5:" + std::string(32, '0'), "", path.c_str(), 2},
        {"<a href=\"a.zip\"> MD5: " + hex, "", "missing.zip", 3},
        {"<a href=\"a.zip\">a.zip</a> (01.01.2026, size: 13)", old, path.c_str(), 1},
        {"<a href=\"a.zip\">a.zip</a> (02.01.2026, size: 13)", old, path.c_str(), 2},
        {"<a href=\"a.zip\">a.zip</a> (01.01.2026, size: 14)", old, path.c_str(), 2},
        {"<a href=\"a.zip\">a.zip</a> no descriptors", old, path.c_str(), 2},
        {"<a href=\"b.zip\">b.zip</a> (01.01.2026, size: 13)", "", path.c_str(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The name has to agree with the href in the item's text, so it is chosen from that text.
        Str itemName = c.item.find("b.zip") != std::string::npos ? str("b.zip") : str("a.zip");
        EXPECT_EQ(compareIndexItem(c.file, itemName, str(c.item), str(c.old)), c.expected);
    }
}

TEST(ArchiveUpdateList, MergesTheCollectedLinesIntoTheInstalledList) {
    TempFolder folder;
    // The installed list that the Destination folder must hold: a head, the 444 section, two
    // further sections and an end mark.
    folder.write("drweb32.lst", "[DrWebUpdateList]\r\n[444]\r\n+drw44401.vdb, 11111111\r\n"
                                "+drw44402.vdb, 22222222\r\n[info]\r\nx=1\r\n[Zolk.lst]\r\n"
                                "+zolk.exe, 1\r\n[DrWebUpdateListEnd]\r\n");
    Settings s;
    std::snprintf(s.Destination, pathBufferSize, "%s", folder.path().c_str());
    Str lines = str("+drw44402.vdb, 33333333\r\n+drwtoday.vdb, 44444444");
    // The argument is input and output at once: collected lines go in, the whole new list comes
    // back.
    buildArchiveUpdateList(s, lines);
    // The section's own lines go first and are replaced and added to; the
    // program's section is gone, head, extra section and tail stay.
    EXPECT_EQ(text(lines), "[DrWebUpdateList]\r\n+drw44401.vdb, 11111111\r\n[444]\r\n"
                           "+drw44402.vdb, 33333333\r\n+drwtoday.vdb, 44444444\r\n[info]\r\nx=1\r\n"
                           "[DrWebUpdateListEnd]\r\n");
    // Without an installed list the lines only get their version section.
    std::snprintf(s.Destination, pathBufferSize, "%s", folder.file("none").c_str());
    // The first call overwrote the lines with a whole list, so they are set anew before the
    // second.
    lines = str("+drw44402.vdb, 33333333");
    buildArchiveUpdateList(s, lines);
    EXPECT_EQ(text(lines), "[444]\r\n+drw44402.vdb, 33333333");
}

} // namespace
