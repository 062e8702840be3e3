#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "core/CommandLine.h"
#include "core/Crc32.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/Cp1251.h"
#include "tests/support/CycleFixture.h"
#include "tests/support/FileStateAging.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TmpfsMount.h"
#include "update/cycle/Cycle.h"
#include "update/engine/UpdateCycle.h"
#include "update/engine/UpdateEngine.h"
#include "update/engine/UpdateHold.h"
#include "update/list/ListEntry.h"
#include "update/log/Log.h"
#include "update/methods/FolderListUpdate.h"
#include "update/methods/ListInstall.h"

namespace {

// A source folder, an anti-virus folder and a configuration folder, with the
// engine's own methods (only the host is recorded).
class FolderUpdate {
  public:
    TempFolder root;
    RecordingHost host;
    UpdateEngine engine{host};
    std::string source, bases;

    FolderUpdate() : savedArgs_(programArgumentsText) {
        source = root.file("source");
        bases = root.file("bases");
        std::filesystem::create_directory(source);
        std::filesystem::create_directory(bases);
        std::string config = root.path() + platform::pathSeparator();
        configScope_.point(config);
        programArgumentsText.assignText("");
        settings("");
    }
    ~FolderUpdate() { programArgumentsText = savedArgs_; }

    void settings(const std::string& extra) {
        root.write("Zolk.ini", "[Zolk]\r\nSource=" + source + "\r\nDestination=" + bases +
                                   "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\n"
                                   // No time limit on the folder probe: under a loaded
                                   // wine its thread can take longer than the default 2 s.
                                   "ShareTimeout=0\r\n" +
                                   extra);
    }
    // A file in the source folder; returns its list line.
    std::string offer(const std::string& name, const std::string& bytes) {
        root.write("source/" + name, bytes);
        return listLine(name, bytes);
    }
    static std::string listLine(const std::string& name, const std::string& bytes) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", crc32Of(bytes.data(), bytes.size()));
        return "+" + name + ", " + crc;
    }
    void list(const std::string& entries) {
        root.write("source/drweb32.lst",
                   "[DrWebUpdateList]\r\n[444]\r\n" + entries + "[DrWebUpdateListEnd]\r\n");
    }
    std::string installed(const std::string& name) const {
        return TempFolder::read(bases + sep() + name);
    }
    bool has(const std::string& name) const {
        return platform::fileExists((bases + sep() + name).c_str());
    }
    std::string log() const { return TempFolder::read(root.file("Zolk.log")); }
    static std::string sep() { return std::string(1, platform::pathSeparator()); }

    // A virus base with a record count at offset 256.
    static std::string base(const char* tag, unsigned records) {
        std::string bytes(300, '\0');
        std::memcpy(bytes.data(), tag, std::strlen(tag));
        bytes[256] = static_cast<char>(records & 0xFF);
        bytes[257] = static_cast<char>(records >> 8);
        return bytes;
    }

  private:
    Str savedArgs_;
    ConfigDirectoryScope configScope_;
};

} // namespace

TEST(FolderUpdate, FirstInstallThenNothingChanges) {
    FolderUpdate f;
    std::string a = FolderUpdate::base("base one", 512);
    std::string lines = f.offer("drwebase.vdb", a) + "\r\n" + f.offer("drw44401.vdb", "second") +
                        "\r\n" + f.offer("news.txt", "text") +
                        "\r\n; a comment the filter drops\r\n";
    f.list(lines);
    f.settings("SkipMainBase=0\r\n");

    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_EQ(f.installed("drwebase.vdb"), a);
    EXPECT_EQ(f.installed("drw44401.vdb"), "second");
    EXPECT_EQ(f.installed("news.txt"), "text");
    EXPECT_FALSE(f.has("drwebase.vdb.Zolk"));
    // The filter changed the list (the comment went), so the fetched one is kept as .bak.
    EXPECT_TRUE(f.has("drweb32.lst.bak"));
    EXPECT_EQ(f.installed("drweb32.lst").find("; a comment"), std::string::npos);
    std::string log = f.log();
    EXPECT_NE(log.find("drwebase.vdb - OK, " + cp1251(u8"записей ") + "512\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("news.txt - OK\r\n"), std::string::npos);
    // Each copied file was announced by name, in list order.
    std::vector<std::string> shown;
    for (const RecordingHost::Shown& s : f.host.shown) {
        EXPECT_EQ(s.kind, ProgressKind::fetching);
        shown.push_back(s.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"drwebase.vdb", "drw44401.vdb", "news.txt"}));

    // Second run: nothing is copied and nothing logged.
    platform::FileTime old = 130000000000000000ULL;
    Str keep = fromBytes(a.data(), static_cast<std::int32_t>(a.size()), true);
    keep.writeFile((f.bases + FolderUpdate::sep() + "drwebase.vdb").c_str(), &old);
    std::size_t logSize = f.log().size();
    ASSERT_EQ(f.engine.runCycle(false), 1);
    platform::FileTime now = 0;
    platform::fileLastWriteTime((f.bases + FolderUpdate::sep() + "drwebase.vdb").c_str(), now);
    EXPECT_EQ(now / 10000000, old / 10000000);
    EXPECT_EQ(f.log().size(), logSize);
}

TEST(FolderUpdate, ReportsListedAndReplacedFiles) {
    FolderUpdate f;
    f.list(f.offer("drw44401.vdb", "new") + "\r\n" + f.offer("drw44402.vdb", "same") + "\r\n");
    f.root.write("bases/drw44402.vdb", "same");
    Settings s;
    loadSettings(s, 1, nullptr);
    Cycle cycle(f.engine, false);
    ASSERT_EQ(folderListUpdate(cycle, s, false, false), 1);
    EXPECT_STREQ(cycle.listedFiles.chars, "drweb32.lst\r\ndrw44401.vdb\r\ndrw44402.vdb");
    EXPECT_STREQ(cycle.updatedFiles.chars, "drweb32.lst\r\ndrw44401.vdb");
}

TEST(FolderUpdate, ADamagedSourceFileNeverReplacesTheInstalledBase) {
    FolderUpdate f;
    std::string good = FolderUpdate::base("good", 7);
    f.root.write("bases/drw44401.vdb", "installed");
    // The list names the good content; the source folder holds a damaged copy.
    f.list(FolderUpdate::listLine("drw44401.vdb", good) + "\r\n");
    f.root.write("source/drw44401.vdb", "damaged");
    f.settings("");
    EXPECT_EQ(f.engine.runCycle(false), 0);
    EXPECT_EQ(f.installed("drw44401.vdb"), "installed");
    EXPECT_FALSE(f.has("drw44401.vdb.Zolk"));
    EXPECT_NE(f.log().find("drw44401.vdb - " + cp1251(u8"ошибка CRC")), std::string::npos);
}

// An entry whose CRC column is empty lists no CRC: the file is copied as it is,
// as the network method fetches it, and counts as replaced.
TEST(FolderUpdate, AnEntryWithoutACrcIsInstalledUnchecked) {
    FolderUpdate f;
    f.root.write("bases/readme.txt", "old readme");
    f.root.write("source/readme.txt", "new readme");
    f.list("+readme.txt,\r\n");
    Settings s;
    loadSettings(s, 1, nullptr);
    Cycle cycle(f.engine, false);
    f.engine.log().setEnabled(true);
    EXPECT_EQ(folderListUpdate(cycle, s, false, false), 1);
    EXPECT_EQ(f.installed("readme.txt"), "new readme");
    EXPECT_STREQ(cycle.updatedFiles.chars, "drweb32.lst\r\nreadme.txt");
    EXPECT_NE(f.log().find("readme.txt - OK"), std::string::npos) << f.log();
}

TEST(FolderUpdate, MinusEntryDeletesMatchingFiles) {
    FolderUpdate f;
    f.root.write("bases/drw43301.vdb", "old");
    f.root.write("bases/drw43302.vdb", "old");
    f.root.write("bases/drw44401.vdb", "keep");
    f.list("-drw433*.vdb,\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_FALSE(f.has("drw43301.vdb"));
    EXPECT_FALSE(f.has("drw43302.vdb"));
    EXPECT_TRUE(f.has("drw44401.vdb"));
}

TEST(FolderUpdate, BackupOnlyWhenPreparingChangedTheList) {
    FolderUpdate f;
    f.list(f.offer("drw44401.vdb", "x") + "\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    // Offer the installed form itself: preparing and filtering leave it unchanged.
    std::string installedList = f.installed("drweb32.lst");
    f.root.write("source/drweb32.lst", installedList);
    f.root.write("bases/drweb32.lst.bak", "stale");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_FALSE(f.has("drweb32.lst.bak"));
    EXPECT_EQ(f.installed("drweb32.lst"), installedList);
}

TEST(FolderUpdate, UnsafeNamesAreNeverWritten) {
    FolderUpdate f;
    std::string outside = f.root.file("evil.vdb");
    f.root.write("source/evil.vdb", "evil");
    f.list("+..\\evil.vdb, 00000000\r\n+../evil.vdb, 00000000\r\n+..,00000000\r\n"
           "+C:evil.vdb, 00000000\r\n" +
           f.offer("drw44401.vdb", "fine") + "\r\n");
    // "..\\evil.vdb" stands for "evil.vdb" of the folder natively, where it
    // fails its CRC: the cycle then installs nothing of the set.
    f.engine.runCycle(false);
    EXPECT_FALSE(platform::fileExists(outside.c_str()));
    EXPECT_FALSE(f.has("evil.vdb"));
    EXPECT_FALSE(f.has("drw44401.vdb.Zolk"));
}

TEST(FolderUpdate, Unreachable) {
    FolderUpdate f;
    Settings s;
    loadSettings(s, 1, nullptr);
    // Distribution to a folder that is not there: skipped silently.
    std::string savedDestination = s.Destination;
    std::strcpy(s.Destination, f.root.file("missing").c_str());
    Cycle cycle(f.engine, false);
    EXPECT_EQ(folderListUpdate(cycle, s, true, false), 1);
    EXPECT_FALSE(platform::fileExists(f.root.file("Zolk.log").c_str()));
    // An unreachable source logs the connection error with the source.
    std::strcpy(s.Destination, savedDestination.c_str());
    std::strcpy(s.Source, f.root.file("nowhere").c_str());
    f.engine.log().setEnabled(true);
    EXPECT_EQ(folderListUpdate(cycle, s, false, false), 0);
    EXPECT_NE(f.log().find(cp1251(u8"ошибка соединения c ") + f.root.file("nowhere")),
              std::string::npos);
}

TEST(FolderUpdate, AFileHeldOpenWithoutSharingCountsAsChanged) {
    TempFolder dir;
    std::string path = dir.write("drwebase.vdb", "bytes");
    UpdateListEntry entry;
    entry.crc = crc32Of("bytes", 5);
    EXPECT_FALSE(isFileNeeded(path.c_str(), entry));
    platform::File holder;
    ASSERT_TRUE(holder.openReadWrite(path.c_str(), false, platform::Share::none));
    // Windows refuses the checksum's open; POSIX has no such sharing rule.
    EXPECT_EQ(isFileNeeded(path.c_str(), entry), platform::pathSeparator() == '\\');
    EXPECT_TRUE(isFileNeeded(dir.file("missing").c_str(), entry));
}

// A fetched line of a head that the installed list holds thousands of times
// would multiply into gigabytes when merged: preparing fails, the installed list
// stays and the list is logged as not taken.
TEST(FolderUpdate, AListThatWouldBalloonWhenMergedIsNotInstalled) {
    FolderUpdate f;
    std::string installed = "[DrWebUpdateList]\r\n[444]\r\n";
    for (int i = 0; i < 4000; ++i)
        installed += "+a," + std::to_string(10000 + i) + "\r\n";
    installed += "[DrWebUpdateListEnd]\r\n";
    f.root.write("bases/drweb32.lst", installed);
    f.list("+a," + std::string(33 * 1024, '1') + "\r\n");
    EXPECT_EQ(f.engine.runCycle(false), 0);
    EXPECT_TRUE(f.installed("drweb32.lst") == installed);
    EXPECT_NE(f.log().find("drweb32.lst - "), std::string::npos);
}

namespace {

// The log without its time stamps and with the test's folder named alike.
std::string comparableLog(const FolderUpdate& f) {
    std::string log = f.log(), out;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        out += line.size() > 22 ? line.substr(22) : line;
        out += '\n';
        at = end + 1;
    }
    for (std::size_t p; (p = out.find(f.root.path())) != std::string::npos;)
        out.replace(p, f.root.path().size(), "ROOT");
    return out;
}

} // namespace

// The same cycles, with the state cache and without it ("StateCache=0"), leave
// the same log and the same installed files: a first install, a cycle in which
// nothing changed, a base rewritten behind the same size and last-write time, a
// base deleted, and a cache file torn in between.
TEST(FolderUpdate, TheStateCacheChangesNothingACycleDoes) {
    std::map<std::string, std::string> logs, files;
    for (const char* setting : {"", "StateCache=0\r\n"}) {
        SCOPED_TRACE(setting);
        FolderUpdate f;
        std::string cacheFile = f.root.file("Zolk.cache");
        std::string a = FolderUpdate::base("base one", 512);
        f.list(f.offer("drwebase.vdb", a) + "\r\n" + f.offer("drw44401.vdb", "second") + "\r\n" +
               f.offer("news.txt", "text") + "\r\n");
        f.settings(std::string("SkipMainBase=0\r\nLogEmptyUpdates=1\r\n") + setting);
        auto cycle = [&] {
            ASSERT_EQ(f.engine.runCycle(false), 1);
            // Trusted at once, as if an interval had passed.
            if (!*setting && platform::fileExists(cacheFile.c_str())) {
                EXPECT_TRUE(ageFileStates(cacheFile));
            }
        };
        cycle(); // installs
        cycle(); // records what it found
        cycle(); // nothing changed
        std::string second = f.bases + FolderUpdate::sep() + "drw44401.vdb";
        platform::FileTime was = 0;
        ASSERT_TRUE(platform::fileLastWriteTime(second.c_str(), was));
        {
            platform::File file;
            ASSERT_TRUE(file.openReadWrite(second.c_str(), false, platform::Share::none));
            ASSERT_TRUE(file.writeAt(0, "SECOND", 6));
            ASSERT_TRUE(file.setTimes(was, was, was));
        }
        cycle();
        platform::deleteFile((f.bases + FolderUpdate::sep() + "news.txt").c_str());
        cycle();
        if (!*setting) f.root.write("Zolk.cache", TempFolder::read(cacheFile).substr(0, 40));
        cycle();
        EXPECT_EQ(platform::fileExists(cacheFile.c_str()), *setting == 0);

        logs[setting] = comparableLog(f);
        for (const char* name : {"drwebase.vdb", "drw44401.vdb", "news.txt", "drweb32.lst"})
            files[setting] += std::string(name) + "=" + f.installed(name) + "\n";
    }
    EXPECT_EQ(logs[""], logs["StateCache=0\r\n"]);
    EXPECT_EQ(files[""], files["StateCache=0\r\n"]);
    // What happened: the install, the rewritten base and the deleted one.
    EXPECT_NE(logs[""].find("drw44401.vdb - OK"), logs[""].rfind("drw44401.vdb - OK")) << logs[""];
    EXPECT_NE(logs[""].find("news.txt - OK\r\n"), logs[""].rfind("news.txt - OK\r\n"));
}

// A cycle takes the recorded CRC of a file whose state did not move: a record
// that says an installed file is not the listed one brings it again. The
// record is keyed on the file's whole state, so it only ever speaks for the
// file as it was recorded.
TEST(FolderUpdate, ACycleTakesTheRecordedCrcOfAnUnchangedFile) {
    FolderUpdate f;
    std::string cacheFile = f.root.file("Zolk.cache");
    f.list(f.offer("drw44401.vdb", "second") + "\r\n");
    f.settings("SkipMainBase=0\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    ASSERT_EQ(f.engine.runCycle(false), 1);
    ASSERT_TRUE(ageFileStates(cacheFile, "drw44401.vdb", 0x12345678));
    std::size_t before = f.log().size();
    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_NE(f.log().find("drw44401.vdb - OK", before), std::string::npos) << f.log();
    // The fresh copy is another file: its own CRC is read and recorded.
    before = f.log().size();
    ASSERT_TRUE(ageFileStates(cacheFile));
    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_EQ(f.log().size(), before);
}

// One file that fails its CRC: the cycle installs nothing of the set, not even
// the files that arrived whole, nor the list; nothing staged stays behind.
TEST(FolderUpdate, AFailedFileLeavesTheWholeInstalledSetAsItWas) {
    FolderUpdate f;
    f.list(f.offer("drwebase.vdb", "base 1") + "\r\n" + f.offer("drw44401.vdb", "daily 1") +
           "\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    std::string list1 = f.installed("drweb32.lst");

    f.list(f.offer("drwebase.vdb", "base 2") + "\r\n" +
           FolderUpdate::listLine("drw44401.vdb", "daily 2") + "\r\n" +
           f.offer("drw44402.vdb", "added") + "\r\n-gone*.vdb,\r\n");
    f.root.write("source/drw44401.vdb", "damaged");
    f.root.write("bases/gone1.vdb", "stays");
    EXPECT_EQ(f.engine.runCycle(false), 0);
    EXPECT_EQ(f.installed("drwebase.vdb"), "base 1");
    EXPECT_EQ(f.installed("drw44401.vdb"), "daily 1");
    EXPECT_EQ(f.installed("drweb32.lst"), list1);
    EXPECT_TRUE(f.has("gone1.vdb"));
    EXPECT_FALSE(f.has("drw44402.vdb"));
    for (const auto& entry : std::filesystem::directory_iterator(f.bases))
        EXPECT_EQ(entry.path().string().find(".Zolk"), std::string::npos) << entry.path();
    std::string log = f.log();
    EXPECT_NE(log.find("drw44401.vdb - " + cp1251(u8"ошибка CRC")), std::string::npos) << log;
    EXPECT_EQ(log.find("drwebase.vdb - OK"), log.rfind("drwebase.vdb - OK")) << log;
}

// A "-" entry and a later "+" entry of the same file: a copy as listed stays.
TEST(FolderUpdate, AFileDeletedAndListedAgainStaysWhenItIsAsListed) {
    FolderUpdate f;
    f.root.write("bases/drw44401.vdb", "same");
    f.root.write("bases/drw44402.vdb", "old");
    f.list("-drw444*.vdb,\r\n" + f.offer("drw44401.vdb", "same") + "\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    EXPECT_EQ(f.installed("drw44401.vdb"), "same");
    EXPECT_FALSE(f.has("drw44402.vdb"));
}

// Two updates, a cycle that changes nothing, then a rollback: the files of the
// first update come back byte for byte, automatic updates are held until
// Zolk.ini changes, and a second rollback puts the second update back.
TEST(FolderUpdate, RollbackPutsThePreviousSetBackAndHoldsAutomaticUpdates) {
    FolderUpdate f;
    std::string base1 = FolderUpdate::base("base one", 10);
    std::string base2 = FolderUpdate::base("base two", 20);
    f.settings("SkipMainBase=0\r\n");
    f.list(f.offer("drwebase.vdb", base1) + "\r\n" + f.offer("drw44401.vdb", "daily 1") + "\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    std::string list1 = f.installed("drweb32.lst");
    EXPECT_EQ(f.engine.rollback(), RollbackResult::done); // the first install added them all
    EXPECT_FALSE(f.has("drwebase.vdb"));
    releaseUpdateHold();
    ASSERT_EQ(f.engine.runCycle(false), 1);

    f.list(f.offer("drwebase.vdb", base2) + "\r\n" + f.offer("drw44402.vdb", "added") + "\r\n" +
           "-drw44401.vdb,\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    std::string list2 = f.installed("drweb32.lst");
    ASSERT_EQ(f.installed("drwebase.vdb"), base2);
    ASSERT_FALSE(f.has("drw44401.vdb"));
    ASSERT_EQ(f.engine.runCycle(false), 1); // nothing changes: the kept set stays

    EXPECT_EQ(f.engine.rollback(), RollbackResult::done);
    EXPECT_EQ(f.installed("drwebase.vdb"), base1);
    EXPECT_EQ(f.installed("drw44401.vdb"), "daily 1");
    EXPECT_EQ(f.installed("drweb32.lst"), list1);
    EXPECT_FALSE(f.has("drw44402.vdb"));
    std::string log = f.log();
    EXPECT_NE(log.find(cp1251(u8"обновление откачено, восстановлено файлов: 4")), std::string::npos)
        << log;
    EXPECT_TRUE(updatesHeld());

    EXPECT_EQ(f.engine.rollback(), RollbackResult::done);
    EXPECT_EQ(f.installed("drwebase.vdb"), base2);
    EXPECT_EQ(f.installed("drw44402.vdb"), "added");
    EXPECT_EQ(f.installed("drweb32.lst"), list2);
    EXPECT_FALSE(f.has("drw44401.vdb"));

    // A change of the settings ends the hold.
    EXPECT_TRUE(updatesHeld());
    std::filesystem::last_write_time(f.root.file("Zolk.ini"),
                                     std::filesystem::last_write_time(f.root.file("Zolk.ini")) +
                                         std::chrono::seconds(5));
    EXPECT_FALSE(updatesHeld());
    f.root.write("Zolk.hold", "[Zolk hold 1]\r\nSettings=1\r\n");
    EXPECT_FALSE(updatesHeld());
}

TEST(FolderUpdate, NothingToRollBack) {
    FolderUpdate f;
    EXPECT_EQ(f.engine.rollback(), RollbackResult::nothing);
    EXPECT_NE(f.log().find(cp1251(u8"откатывать нечего")), std::string::npos) << f.log();
    EXPECT_FALSE(updatesHeld());
}

#ifndef _WIN32
// The anti-virus folder on a small volume that cannot take the new files: the
// cycle fails before it touches anything and says how much is missing.
TEST(FolderUpdate, AVolumeTooSmallForTheStagedFilesTouchesNothing) {
    FolderUpdate f;
    TmpfsMount volume(f.bases, "256k");
    if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    f.settings("SkipMainBase=0\r\n");
    f.list(f.offer("drwebase.vdb", "base 1") + "\r\n");
    ASSERT_EQ(f.engine.runCycle(false), 1);
    std::string list1 = f.installed("drweb32.lst");

    f.list(f.offer("drwebase.vdb", std::string(200 * 1024, 'a')) + "\r\n" +
           f.offer("drw44401.vdb", std::string(200 * 1024, 'b')) + "\r\n");
    EXPECT_EQ(f.engine.runCycle(false), 0);
    EXPECT_EQ(f.installed("drwebase.vdb"), "base 1");
    EXPECT_EQ(f.installed("drweb32.lst"), list1);
    EXPECT_FALSE(f.has("drw44401.vdb"));
    for (const auto& entry : std::filesystem::directory_iterator(f.bases))
        EXPECT_EQ(entry.path().string().find(".Zolk"), std::string::npos) << entry.path();
    std::string log = f.log();
    EXPECT_NE(log.find(cp1251(u8"недостаточно места на диске")), std::string::npos) << log;
}
#endif
