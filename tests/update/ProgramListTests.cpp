/*
 * Runs update command lists against throwaway folders and checks the files, logs and records they
 * leave behind. A small class builds the folder layout; a test writes the command file, calls
 * run(), then reads back the installed list, the log and the line a helper program wrote about its
 * own start. Most behaviour sits in one table of cases, each with a fresh folder. The stop tests
 * put the run on a second thread, wait until the helper has started, then stop it and join before
 * checking. The last test goes through the whole engine instead of the list alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/CommandLine.h"
#include "core/Crc32.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/ProgramRun.h"
#include "settings/Settings.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/CycleFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/update/fixtures/Recorder.h"
#include "update/engine/UpdateEngine.h"
#include "update/log/Log.h"
#include "update/programs/ProgramList.h"
#include "update/programs/VariableExpansion.h"

namespace {

// A string rather than a char, so that it can start or continue a chain of + with literals.
std::string sep() {
    return std::string(1, platform::pathSeparator());
}

std::string crcOf(const std::string& bytes) {
    // Eight hex digits and the closing zero. "%08X" pads with zeros, so a small CRC still has the
    // width the list entries use.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", crc32Of(bytes.data(), bytes.size()));
    return crc;
}

// A configuration folder holding "Zolk.lst", an anti-virus folder "bases" with
// the recorder in it, and a folder "upd" of files to copy in.
class ProgramListRun {
  public:
    // Declared first, so it is built before the paths derived from it and destroyed after the
    // other members, configScope_ among them.
    TempFolder root;
    std::string bases, upd;
    Settings s;
    // Both go in and come out of a run: listed starts with two names from the constructor, updated
    // starts empty, and copied files are appended to them.
    Str listed, updated;
    // What the engine holds for its cycles: the runner a stop reaches, the log.
    platform::ProgramRunner runner;
    UpdateLog events;

    ProgramListRun() {
        bases = root.file("bases");
        upd = root.file("upd");
        std::filesystem::create_directory(bases);
        std::filesystem::create_directory(upd);
        installRecorder(bases);
        std::string config = root.path() + sep();
        configScope_.point(config);
        std::strcpy(s.Destination, bases.c_str());
        std::strcpy(s.Source, upd.c_str());
        s.UseZolkLst = 1;
        events.setEnabled(true);
        listed.assignText("drweb32.lst\r\ndrwebase.vdb");
    }

    // Calling this again before another run() gives the same folder a new set of commands.
    void program(const std::string& lines) { root.write("Zolk.lst", lines); }
    // Unlike root.write, this sets the file's time, which the backup and version checks depend on.
    // The size is passed along, so zero bytes inside an executable do not cut the content short.
    static void write(const std::string& path, const std::string& bytes, platform::FileTime time) {
        Str text = fromBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()), true);
        text.writeFile(path.c_str(), &time);
    }
    void installedList(const std::string& text, platform::FileTime time) {
        write(base("drweb32.lst"), text, time);
    }
    // The intact entries are read afresh each time, so a second run sees what the first one
    // recorded in the installed list.
    void run() {
        Str intact;
        readIntactEntries(s, intact);
        runProgramList(s, runner, events, listed, updated, intact);
    }
    std::string base(const std::string& name) const { return bases + sep() + name; }
    std::string read(const std::string& name) const { return TempFolder::read(base(name)); }
    bool has(const std::string& name) const { return platform::fileExists(base(name).c_str()); }
    std::string log() const { return TempFolder::read(root.file("Zolk.log")); }
    // What the recorder saw: the working folder with its arguments, one start a line.
    std::string record() const { return read("record.txt"); }

  private:
    ConfigDirectoryScope configScope_;
};

// The CRCs are made up: the one for a.vdb must be replaced when that file is copied in, while the
// one for drwebase.vdb must survive.
const std::string installed444 =
    "[DrWebUpdateList]\r\n[444]\r\n+drwebase.vdb, 11111111\r\n+a.vdb, 00000000\r\n"
    "[DrWebUpdateListEnd]\r\n";
// A fixed time, so a test can tell whether a rewritten list kept it.
constexpr platform::FileTime listTime = 130000000000000000ULL;

} // namespace

TEST(ProgramList, ExpandsVariables) {
    // The value itself contains a percent pair. If inserted text were scanned again, %X% would be
    // looked up as a variable too and the expected "v%X%" would not come out.
    platform::setEnvironmentVariable("ZOLK_TEST_VALUE", "v%X%");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%b", "a%b"},                     // unmatched: stays
        {"100%%", "100%"},                  // "%%" is "%"
        {"x%ZOLK_UNDEFINED_X%y", "xy"},     // undefined: vanishes
        {"[%ZOLK_TEST_VALUE%]", "[v%X%]"},  // inserted values are not scanned again
        {"%ZOLK_TEST_VALUE%%%%", "v%X%%%"}, // scanning goes on after the closing "%"
        {"%%%a", "%%a"},                    // then an unmatched "%"
        {"", ""},
    };
    // In the fifth row the name's closing "%" is followed by three more: two of them become one
    // "%", the last is unmatched and stays, so "v%X%" gains "%%".
    for (const auto& c : cases) {
        Str text = fromText(c.in, true);
        expandVariables(text);
        EXPECT_STREQ(text.chars, c.out) << c.in;
    }
}

// The commands are built by a function, not stored as text, because they contain paths that exist
// only once the case has its folder.
TEST(ProgramList, Commands) {
    struct Case {
        const char* name;
        std::function<void(ProgramListRun&)> setUp;
        std::function<std::string(ProgramListRun&)> lines;
        std::function<void(ProgramListRun&)> check;
    } cases[] = {
        {"copies, records the block, then runs the next block's program hidden",
         [](ProgramListRun& f) {
             // b.vdb has no entry in the installed list, unlike a.vdb, and c.txt falls outside the
             // *.vdb mask.
             f.root.write("upd/a.vdb", "base a");
             f.root.write("upd/b.vdb", "base b");
             f.root.write("upd/c.txt", "not matched");
             f.installedList(installed444, listTime);
         },
         [](ProgramListRun& f) {
             // "===" closes the copying block, so its files are recorded before the recorder
             // starts. The quotes keep "two words" together as one argument.
             return "+" + f.upd + sep() +
                    "*.vdb\r\n===\r\n!!recorder.exe %WORKPATH% \"two words\"\r\n";
         },
         [](ProgramListRun& f) {
             EXPECT_EQ(f.read("a.vdb"), "base a");
             EXPECT_EQ(f.read("b.vdb"), "base b");
             EXPECT_FALSE(f.has("c.txt"));
             // Entries are padded so that the CRC starts after 15 characters: "+a.vdb," is 7
             // characters plus 8 spaces, "+Zolk.upd," is 10 plus 5.
             std::string list = f.read("drweb32.lst");
             // The main part's entry gets the copied file's CRC; the section records both.
             EXPECT_NE(
                 list.find("[444]\r\n+drwebase.vdb, 11111111\r\n+a.vdb,        " + crcOf("base a")),
                 std::string::npos)
                 << list;
             // b.vdb shows up here but not in the main part, which gains no new entries from a
             // copy.
             EXPECT_NE(list.find("[DrWebUpdateListEnd]\r\n[Zolk.lst]\r\n+a.vdb,        " +
                                 crcOf("base a") + "\r\n+b.vdb,        " + crcOf("base b")),
                       std::string::npos)
                 << list;
             // %WORKPATH% expands to the folder without a closing separator, although the fixture
             // sets the folder with one.
             std::string config = f.root.path();
             EXPECT_EQ(f.record(), f.bases + "|[" + config + "][two words]\n");
             // The list keeps its time; its state before the run is kept as .bak.
             platform::FileTime t = 0;
             platform::fileLastWriteTime(f.base("drweb32.lst").c_str(), t);
             EXPECT_EQ(t, listTime);
             EXPECT_EQ(f.read("drweb32.lst.bak"), installed444);
             EXPECT_FALSE(f.has("drweb32.lst.Zolk"));
             EXPECT_NE(f.log().find("a.vdb - OK"), std::string::npos) << f.log();
             // Copied names go after those already listed, with a line break between names and
             // none at the end.
             EXPECT_STREQ(f.listed.chars, "drweb32.lst\r\ndrwebase.vdb\r\na.vdb\r\nb.vdb");
             EXPECT_STREQ(f.updated.chars, "a.vdb\r\nb.vdb");
         }},
        {"a --- pair takes lines into the section unchanged", nullptr,
         [](ProgramListRun&) { return std::string("---\r\n  ;note\r\n100%%\r\n===\r\n---\r\n"); },
         [](ProgramListRun& f) {
             // Inside the pair "===" is plain text and does not end the block. Leading spaces are
             // still dropped and variables still expanded: "  ;note" becomes ";note" and "100%%"
             // becomes "100%".
             std::string list = f.read("drweb32.lst");
             EXPECT_NE(list.find("[Zolk.lst]\r\n;note\r\n100%\r\n==="), std::string::npos) << list;
             EXPECT_FALSE(f.has("drweb32.lst.bak")); // there was no list before
         }},
        {"a program that overruns its limit is ended; '.abc' keeps the limit", nullptr,
         [](ProgramListRun&) { return std::string(".2\r\n.abc\r\n!recorder.exe sleep 60\r\n"); },
         [](ProgramListRun& f) {
             // Ended long before its sleep is over (the run's own time is checked
             // below); a start slower than the limit on a loaded machine leaves no line.
             std::string record = f.record();
             EXPECT_TRUE(record.empty() || record == f.bases + "|[sleep][60]\n") << record;
             EXPECT_FALSE(f.has("drweb32.lst"));
         }},
        {"'-*.bak' deletes every .bak and prevents a new backup",
         [](ProgramListRun& f) {
             f.installedList(installed444, listTime);
             f.root.write("bases/drweb32.lst.bak", "old");
             f.root.write("bases/x.bak", "x");
             f.root.write("upd/a.vdb", "base a");
         },
         [](ProgramListRun& f) { return "-*.bak\r\n+" + f.upd + sep() + "a.vdb\r\n"; },
         [](ProgramListRun& f) {
             EXPECT_FALSE(f.has("drweb32.lst.bak"));
             EXPECT_FALSE(f.has("x.bak"));
             // The deletion is recorded as the mask itself, not as the names it matched, and with
             // nothing after the comma because there is no CRC to give.
             EXPECT_NE(f.read("drweb32.lst").find("[Zolk.lst]\r\n-*.bak,\r\n+a.vdb,"),
                       std::string::npos)
                 << f.read("drweb32.lst");
         }},
        {"'-old.vdb' records the deletion in place of the recorded copy",
         [](ProgramListRun& f) {
             f.installedList(
                 installed444 +
                     "[Zolk.lst]\r\n+old.vdb,      12345678\r\n+keep.vdb,     87654321\r\n",
                 listTime);
             f.root.write("bases/old.vdb", "old");
             // The name is put among the listed files so that the check can see the deletion take
             // it out again.
             f.listed.appendText("\r\nold.vdb");
         },
         [](ProgramListRun&) { return std::string("-old.vdb\r\n"); },
         [](ProgramListRun& f) {
             EXPECT_FALSE(f.has("old.vdb"));
             std::string list = f.read("drweb32.lst");
             EXPECT_EQ(list.find("+old.vdb"), std::string::npos) << list;
             EXPECT_NE(list.find("-old.vdb,"), std::string::npos) << list;
             // Entries the commands do not name are carried over as they were, even though no
             // keep.vdb exists in the folder here.
             EXPECT_NE(list.find("+keep.vdb,     87654321"), std::string::npos) << list;
             EXPECT_EQ(std::string(f.listed.chars).find("old.vdb"), std::string::npos);
         }},
        {"'*' leaves a Zolk.upd it cannot tell older alone and still records it",
         [](ProgramListRun& f) { f.root.write("bases/Zolk.upd", "newer"); },
         [](ProgramListRun&) { return std::string("*\r\n"); },
         [](ProgramListRun& f) {
             EXPECT_EQ(f.read("Zolk.upd"), "newer");
             // The recorded CRC is that of the file left in place, not that of the running
             // program.
             EXPECT_NE(f.read("drweb32.lst").find("+Zolk.upd,     " + crcOf("newer")),
                       std::string::npos);
         }},
        {"'*' puts the running program in as Zolk.upd", nullptr,
         [](ProgramListRun&) { return std::string("*\r\n"); },
         [](ProgramListRun& f) {
             // The running program is the test executable, so its own bytes are the expected
             // content.
             EXPECT_EQ(f.read("Zolk.upd"), TempFolder::read(platform::moduleFileName()));
             EXPECT_NE(f.updated.find("Zolk.upd"), -1);
         }},
        {"reports: '>>' with nothing updated writes an empty file; '>' the listed files",
         [](ProgramListRun& f) { f.root.write("bases/updated.txt", "stale"); },
         [](ProgramListRun&) { return std::string(">>updated.txt\r\n> \"listed files.txt\"\r\n"); },
         [](ProgramListRun& f) {
             // Existence is checked separately, since a file that is not there also reads as an
             // empty string.
             EXPECT_TRUE(f.has("updated.txt"));
             EXPECT_EQ(f.read("updated.txt"), "");
             EXPECT_EQ(f.read("listed files.txt"), "drweb32.lst\r\ndrwebase.vdb");
             EXPECT_FALSE(f.has("drweb32.lst")); // no copies, nothing recorded
         }},
        {"quoted masks; an unclosed quote and a missing program do nothing",
         [](ProgramListRun& f) {
             f.root.write("upd/with space.vdb", "spaced");
             f.root.write("upd/plain.vdb", "plain");
         },
         [](ProgramListRun& f) {
             // The first line has no "+" and copies all the same. The second and fourth lack their
             // closing quote, so neither the copy nor the start takes place.
             return "\"" + f.upd + sep() + "with space.vdb\"\r\n+\"" + f.upd + sep() +
                    "plain.vdb\r\n!missing-program.exe\r\n!\"recorder.exe\r\n";
         },
         [](ProgramListRun& f) {
             EXPECT_EQ(f.read("with space.vdb"), "spaced");
             EXPECT_FALSE(f.has("plain.vdb"));
             EXPECT_FALSE(f.has("record.txt"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no files, lists or log lines carry over.
        ProgramListRun f;
        // A case without preparation has an empty function here, and calling that would throw.
        if (c.setUp) c.setUp(f);
        f.program(c.lines(f));
        auto start = std::chrono::steady_clock::now();
        f.run();
        // No case waits for a program's own end beyond a second.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        c.check(f);
    }
}

// After a first run the recorded CRC matches the copied file, so the second run has nothing to
// copy. It must still name the file as listed, but neither report it as updated nor add to the
// log.
TEST(ProgramList, IntactFilesAreListedButNotUpdatedAgain) {
    ProgramListRun f;
    f.root.write("upd/a.vdb", "base a");
    f.program("+" + f.upd + sep() + "a.vdb\r\n");
    f.run();
    std::size_t logSize = f.log().size();
    // Without a first log entry, the comparison of sizes at the end would prove nothing.
    ASSERT_GT(logSize, 0u);

    Str intact;
    readIntactEntries(f.s, intact);
    EXPECT_EQ(std::string(intact.chars), "+a.vdb,        " + crcOf("base a") + "\r\n");
    // Both lists are reset, so whatever they hold afterwards comes from the second run.
    f.listed.assignText("drweb32.lst");
    f.updated.release();
    f.run();
    EXPECT_STREQ(f.listed.chars, "drweb32.lst\r\na.vdb");
    EXPECT_STREQ(f.updated.chars, "");
    EXPECT_EQ(f.log().size(), logSize);

    // A changed file is no longer intact.
    f.root.write("bases/a.vdb", "changed");
    // intact still holds the entry from the earlier call, so this also shows that the call
    // replaces the old content.
    readIntactEntries(f.s, intact);
    EXPECT_STREQ(intact.chars, "");
}

TEST(ProgramList, StopEndsTheProgramAndTheRun) {
    ProgramListRun f;
    f.root.write("upd/a.vdb", "a");
    f.root.write("upd/b.vdb", "b");
    f.root.write("upd/c.vdb", "c");
    // The program stands between two copies of one block, with a further block behind it. That
    // tells apart what was done before the stop, the rest of the block, and the blocks after it.
    f.program("+" + f.upd + sep() + "c.vdb\r\n!recorder.exe sleep 60\r\n+" + f.upd + sep() +
              "a.vdb\r\n===\r\n+" + f.upd + sep() + "b.vdb\r\n");
    auto start = std::chrono::steady_clock::now();
    // run() does not return while the recorder sleeps, so the stop has to come from another
    // thread.
    std::thread runner([&] { f.run(); });
    // The recorder creates its file before it writes the line: wait for the whole line.
    auto recorded = [&] {
        std::string r = f.record();
        return !r.empty() && r.back() == '\n';
    };
    // The wait has a limit: if the recorder never starts, the stop and join still happen and the
    // record check below fails instead of the test hanging.
    while (!recorded() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f.runner.stop();
    runner.join();
    // Under the recorder's 60 seconds of sleep, so a run that merely waited for its end would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    EXPECT_EQ(f.record(), f.bases + "|[sleep][60]\n");
    EXPECT_TRUE(f.has("c.vdb"));  // copied before the stop: stays
    EXPECT_FALSE(f.has("a.vdb")); // the block ended at the program
    EXPECT_FALSE(f.has("b.vdb")); // no further block
    // The block is recorded when it completes. This one was cut short, so even the copied c.vdb
    // leaves no entry.
    EXPECT_FALSE(f.has("drweb32.lst"));

    // The next run is not held by the old stop.
    f.program("+" + f.upd + sep() + "b.vdb\r\n");
    // Uses the same runner object that was stopped above.
    f.run();
    EXPECT_TRUE(f.has("b.vdb"));
}

TEST(ProgramList, SelfUpdateWeighsProductVersions) {
    // Beside the Windows test program: fake programs of known product versions
    // (the test program itself is 4.44.0.1). Native executables carry none.
    std::filesystem::path beside = std::filesystem::path(platform::moduleFileName()).parent_path();
    std::string higher = (beside / "fake_av_444_1_0.exe").string();
    std::string lower = (beside / "fake_av_433.exe").string();
    // Without these programs there are no versions to weigh, so the test is skipped rather than
    // failed.
    if (!platform::fileExists(higher.c_str())) GTEST_SKIP() << "no executables with versions here";
    std::string self = TempFolder::read(platform::moduleFileName());
    struct Case {
        const std::string* upd;
        platform::FileTime time;
        bool replaced;
    } cases[] = {
        {&higher, listTime, false}, // a higher version stays
        {&lower, listTime, true},   // a lower, older one is replaced
        {&lower, platform::currentFileTime() + 36000000000ULL, false}, // ... unless it is newer
    };
    for (const auto& c : cases) {
        ProgramListRun f;
        std::string bytes = TempFolder::read(*c.upd);
        ProgramListRun::write(f.base("Zolk.upd"), bytes, c.time);
        f.program("*\r\n");
        f.run();
        // Equal bytes mean the running program took the file's place; otherwise the fake program
        // must still be there.
        EXPECT_EQ(f.read("Zolk.upd") == self, c.replaced) << *c.upd;
        // Holds for each row: the entry is written whether or not the file was replaced.
        EXPECT_NE(f.read("drweb32.lst").find("+Zolk.upd,"), std::string::npos);
    }
}

// Here the stop is given to the engine, which has to pass it on to the program its cycle is
// waiting for.
TEST(ProgramList, StoppingTheCycleEndsTheWaitedForProgram) {
    CycleFixture f;
    UpdateEngine engine(f.host); // the engine's own folder method
    std::string source = f.dir.file("source"), bases = f.dir.file("bases");
    std::filesystem::create_directory(source);
    std::filesystem::create_directory(bases);
    installRecorder(bases);
    f.dir.write("source/a.vdb", "a");
    // The CRC is worked out from the content of a.vdb, so the source folder is consistent in
    // itself.
    f.dir.write("source/drweb32.lst", "[DrWebUpdateList]\r\n[444]\r\n+a.vdb, " + crcOf("a") +
                                          "\r\n[DrWebUpdateListEnd]\r\n");
    f.dir.write("extra.txt", "extra");
    // The copy is in a second block, which must not be reached once the first one has been
    // stopped.
    f.dir.write("Zolk.lst",
                "!recorder.exe sleep 60\r\n===\r\n+" + f.dir.file("extra.txt") + "\r\n");
    f.settings("Source=" + source + "\r\nDestination=" + bases +
               "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShareTimeout=0\r\nUseZolkLst=1\r\n");

    auto start = std::chrono::steady_clock::now();
    // runCycle stays busy while the recorder sleeps, so the cycle gets its own thread and this one
    // is free to call stop().
    std::thread cycle([&] { engine.runCycle(false); });
    std::string record = bases + sep() + "record.txt";
    while (!platform::fileExists(record.c_str()) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.stop();
    cycle.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    EXPECT_EQ(TempFolder::read(record), bases + "|[sleep][60]\n");
    EXPECT_EQ(TempFolder::read(bases + sep() + "a.vdb"), "a"); // the update itself was done
    // Shows that the stop ended the rest of the command list as well as the program.
    EXPECT_FALSE(platform::fileExists((bases + sep() + "extra.txt").c_str()));
}
