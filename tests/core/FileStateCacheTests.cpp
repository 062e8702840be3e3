#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Crc32.h"
#include "core/FileStateCache.h"
#include "core/FileStateRecord.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/support/TempFolder.h"

namespace {

// Records taken an hour after now: every file written by the test is safely
// older than its record.
platform::FileTime anHourOn() {
    return platform::currentFileTime() + 3600ULL * 10000000ULL;
}

// An anti-virus folder "bases" and the cache file beside it.
struct Folder {
    TempFolder root;
    std::string bases = root.file("bases");
    std::string cacheFile = root.file("Zolk.cache");
    Folder() { std::filesystem::create_directory(bases); }

    std::string write(const std::string& name, const std::string& bytes) const {
        return root.write("bases/" + name, bytes);
    }
    // The CRC of `name` through a cache opened on the file, then saved.
    std::uint32_t crcOf(FileStateCache& cache, const std::string& name) const {
        std::uint32_t crc = 0;
        EXPECT_EQ(cache.crc32((bases + sep() + name).c_str(), crc), 1);
        return crc;
    }
    static std::string sep() { return std::string(1, platform::pathSeparator()); }
};

std::uint32_t crcOfText(const std::string& s) {
    return crc32Of(s.data(), s.size());
}

void setLastWrite(const std::string& path, platform::FileTime time) {
    platform::File f;
    ASSERT_TRUE(f.openReadWrite(path.c_str(), false, platform::Share::readWrite));
    ASSERT_TRUE(f.setTimes(time, time, time));
}

} // namespace

TEST(FileStateCache, AnUnchangedFileIsAnsweredWithoutReadingOnTheNextCycle) {
    Folder f;
    f.write("drw44401.vdb", "first base");
    f.write("drw44402.vdb", "second base");
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("first base"));
        EXPECT_EQ(f.crcOf(cache, "drw44402.vdb"), crcOfText("second base"));
        EXPECT_EQ(cache.read(), 2u);
        ASSERT_TRUE(cache.save());
    }
    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("first base"));
    EXPECT_EQ(f.crcOf(cache, "drw44402.vdb"), crcOfText("second base"));
    EXPECT_EQ(cache.answered(), 2u);
    EXPECT_EQ(cache.read(), 0u);
    // MD5 is remembered apart from the CRC of the same file.
    unsigned char cached[16], plain[16];
    std::string path = f.bases + Folder::sep() + "drw44401.vdb";
    ASSERT_EQ(cache.md5(path.c_str(), cached), 1);
    ASSERT_EQ(fileMd5(path.c_str(), plain, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(cached, cached + 16), std::string(plain, plain + 16));
    EXPECT_EQ(cache.read(), 1u);
}

// The ways a base changes without its size: rewritten in place with its old
// last-write time put back (the change time moves), and replaced by another
// file of the same size and times (the identity moves).
TEST(FileStateCache, AFileChangedBehindTheSameSizeAndTimeIsReadAgain) {
    Folder f;
    const platform::FileTime old = 130000000000000000ULL;
    std::string inPlace = f.write("inplace.vdb", "AAAA");
    std::string replaced = f.write("replaced.vdb", "BBBB");
    setLastWrite(inPlace, old);
    setLastWrite(replaced, old);
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        f.crcOf(cache, "inplace.vdb");
        f.crcOf(cache, "replaced.vdb");
        ASSERT_TRUE(cache.save());
    }
    // The records are taken an hour on, so only the change itself can tell:
    // let the file system's clock pass a tick first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(inPlace.c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.writeAt(0, "CCCC", 4));
        ASSERT_TRUE(file.setTimes(old, old, old));
    }
    std::string other = f.root.write("other.vdb", "DDDD");
    setLastWrite(other, old);
    ASSERT_TRUE(platform::replaceFile(other.c_str(), replaced.c_str()));

    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    EXPECT_EQ(f.crcOf(cache, "inplace.vdb"), crcOfText("CCCC"));
    EXPECT_EQ(f.crcOf(cache, "replaced.vdb"), crcOfText("DDDD"));
    EXPECT_EQ(cache.answered(), 0u);
}

// A record taken while the file's times were not yet safely in the past is
// read again, and the fresh record is trusted afterwards.
TEST(FileStateCache, ARacyRecordIsReadAgain) {
    Folder f;
    f.write("drw44401.vdb", "base");
    for (platform::FileTime (*clock)() : {platform::currentFileTime, anHourOn}) {
        FileStateCache cache(clock);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        f.crcOf(cache, "drw44401.vdb");
        EXPECT_EQ(cache.read(), 1u);
        ASSERT_TRUE(cache.save());
    }
    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    f.crcOf(cache, "drw44401.vdb");
    EXPECT_EQ(cache.answered(), 1u);
}

// A cache file that is missing, torn, planted or of another folder is
// rebuilt without a word: the checksums are read and come out right, and the
// next save leaves a whole file.
TEST(FileStateCache, AnUnusableCacheFileIsRebuiltSilently) {
    Folder f;
    f.write("drw44401.vdb", "base");
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        f.crcOf(cache, "drw44401.vdb");
        ASSERT_TRUE(cache.save());
    }
    const std::string whole = TempFolder::read(f.cacheFile);
    std::string otherFolder;
    {
        std::string folder;
        std::vector<FileStateRecord> records;
        ASSERT_TRUE(decodeFileStates(whole, folder, records));
        otherFolder = encodeFileStates(folder + "x", records);
    }
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x20;
    std::string badVersion = whole;
    badVersion[8] = 3; // a version to come
    const struct {
        const char* what;
        std::string bytes;
        bool present;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"torn", whole.substr(0, whole.size() - 7), true},
        {"a byte flipped", flipped, true},
        {"another version", badVersion, true},
        {"another folder", otherFolder, true},
        {"not a cache", "[Zolk]\r\nSource=x\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(f.cacheFile);
        if (c.present) f.root.write("Zolk.cache", c.bytes);
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("base"));
        EXPECT_EQ(cache.read(), 1u);
        ASSERT_TRUE(cache.save());
        std::string folder;
        std::vector<FileStateRecord> records;
        EXPECT_TRUE(decodeFileStates(TempFolder::read(f.cacheFile), folder, records));
        EXPECT_EQ(records.size(), 1u);
    }
}

// Only files directly in a trusted folder are remembered; a file that cannot
// be opened gives what fileChecksum gives and loses its record.
TEST(FileStateCache, AnswersOnlyForReadableFilesOfItsFolders) {
    Folder f;
    f.write("drw44401.vdb", "base");
    std::filesystem::create_directory(f.bases + Folder::sep() + "sub");
    f.write("sub/inner.vdb", "inner");
    std::string outside = f.root.write("outside.vdb", "outside");
    std::string zip = f.root.file("zip");
    std::filesystem::create_directory(zip);
    f.root.write("zip/drw44401.zip", "archive");
    std::string archive = zip + Folder::sep() + "drw44401.zip";
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        cache.trustFolder(zip.c_str());
        std::uint32_t crc = 0;
        for (const std::string& path :
             {f.bases + Folder::sep() + "drw44401.vdb",
              f.bases + Folder::sep() + "sub" + Folder::sep() + "inner.vdb", outside, archive})
            ASSERT_EQ(cache.crc32(path.c_str(), crc), 1) << path;
        ASSERT_TRUE(cache.save());
    }
    std::string folder;
    std::vector<FileStateRecord> records;
    ASSERT_TRUE(decodeFileStates(TempFolder::read(f.cacheFile), folder, records));
    ASSERT_EQ(records.size(), 2u);

    std::filesystem::remove(f.bases + Folder::sep() + "drw44401.vdb");
    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    std::uint32_t crc = 0;
    EXPECT_EQ(cache.crc32((f.bases + Folder::sep() + "drw44401.vdb").c_str(), crc), 0);
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    ASSERT_TRUE(cache.save());
    ASSERT_TRUE(decodeFileStates(TempFolder::read(f.cacheFile), folder, records));
    // The archive's record stays although this cycle did not look at it.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, archive);
}

// A cycle that changed nothing leaves the cache file as it was.
TEST(FileStateCache, NothingNewIsNotWritten) {
    Folder f;
    f.write("drw44401.vdb", "base");
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        f.crcOf(cache, "drw44401.vdb");
        ASSERT_TRUE(cache.save());
    }
    const platform::FileTime old = 130000000000000000ULL;
    setLastWrite(f.cacheFile, old);
    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    f.crcOf(cache, "drw44401.vdb");
    ASSERT_TRUE(cache.save());
    platform::FileTime now = 0;
    ASSERT_TRUE(platform::fileLastWriteTime(f.cacheFile.c_str(), now));
    EXPECT_EQ(now, old);
}

// With many records the files are looked at ahead of the questions. The
// answers stay those of a look at the moment of the question for what the
// program itself changed meanwhile: a base it rewrote (same size, old time put
// back) and one it deleted.
TEST(FileStateCache, LooksTakenAheadNeverHideTheProgramsOwnChanges) {
    Folder f;
    const platform::FileTime old = 130000000000000000ULL;
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) {
        names.push_back("base" + std::to_string(i) + ".vdb");
        setLastWrite(f.write(names.back(), "base " + std::to_string(1000 + i)), old);
    }
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        for (const std::string& name : names)
            f.crcOf(cache, name);
        ASSERT_TRUE(cache.save());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a tick of the change time

    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    // The looks ahead are taken by now (one held up only leaves its file to
    // the question's own look).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(f.crcOf(cache, names[1]), crcOfText("base 1001"));
    const std::string rewritten = f.bases + Folder::sep() + names[7];
    {
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(rewritten.c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.writeAt(0, "BASE", 4));
        ASSERT_TRUE(file.setTimes(old, old, old));
    }
    ASSERT_TRUE(platform::deleteFile((f.bases + Folder::sep() + names[8]).c_str()));
    EXPECT_EQ(f.crcOf(cache, names[7]), crcOfText("BASE 1007"));
    std::uint32_t crc = 0;
    EXPECT_EQ(cache.crc32((f.bases + Folder::sep() + names[8]).c_str(), crc), 0);
    for (std::size_t i = 9; i < names.size(); ++i)
        EXPECT_EQ(f.crcOf(cache, names[i]), crcOfText("base " + std::to_string(1000 + i)));
    EXPECT_EQ(cache.read(), 1u);
    EXPECT_EQ(cache.answered(), names.size() - 9 + 1);
}

// An answer that a look confirmed stands for the next question about the
// file until the program changes a file of its own: then the file is looked
// at again, and one the program rewrote (same size, old time put back) is read.
TEST(FileStateCache, AConfirmedAnswerStandsOnlyUntilAChangeOfTheProgramsOwn) {
    Folder f;
    const platform::FileTime old = 130000000000000000ULL;
    const std::string base = f.write("drw44401.vdb", "base");
    setLastWrite(base, old);
    setLastWrite(f.write("drw44402.vdb", "more"), old);
    {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        f.crcOf(cache, "drw44401.vdb");
        f.crcOf(cache, "drw44402.vdb");
        ASSERT_TRUE(cache.save());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a tick of the change time

    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("base"));
    EXPECT_EQ(f.crcOf(cache, "drw44402.vdb"), crcOfText("more"));
    EXPECT_EQ(cache.answered(), 3u);
    {
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(base.c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.writeAt(0, "BASE", 4));
        ASSERT_TRUE(file.setTimes(old, old, old));
    }
    EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("BASE"));
    EXPECT_EQ(cache.read(), 1u);
    // A change anywhere counts: another file written makes the next answer a look's.
    ASSERT_TRUE(platform::deleteFile(f.root.write("elsewhere.txt", "x").c_str()));
    EXPECT_EQ(f.crcOf(cache, "drw44402.vdb"), crcOfText("more"));
    EXPECT_EQ(cache.answered(), 4u);
}

// Notes stay with a record while it stands. They are kept and given only
// where an answer of this cycle, confirmed by a look, stands for the record:
// not for a file read in this cycle, nor after a change of the program's own.
// A file read again loses them.
TEST(FileStateCache, NotesStayWithTheRecordTheyWereKeptUnder) {
    Folder f;
    const platform::FileTime old = 130000000000000000ULL;
    f.write("drw44401.vdb", "base");
    const std::string base = f.bases + Folder::sep() + "drw44401.vdb"; // as the cache names it
    setLastWrite(base, old);
    auto cycle = [&](const std::function<void(FileStateCache&)>& body) {
        FileStateCache cache(anHourOn);
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        body(cache);
        ASSERT_TRUE(cache.save());
    };
    cycle([&](FileStateCache& cache) {
        f.crcOf(cache, "drw44401.vdb");
        cache.keepNotes(ChecksumKind::crc32, base.c_str(), "read now");
    });
    cycle([&](FileStateCache& cache) {
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "");
        f.crcOf(cache, "drw44401.vdb");
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "");
        cache.keepNotes(ChecksumKind::crc32, base.c_str(), "headers");
    });
    cycle([&](FileStateCache& cache) {
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), ""); // not asked yet
        f.crcOf(cache, "drw44401.vdb");
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "headers");
        EXPECT_EQ(cache.notes(ChecksumKind::md5, base.c_str()), "");
        ASSERT_TRUE(platform::deleteFile(f.root.write("elsewhere.txt", "x").c_str()));
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "");
        cache.keepNotes(ChecksumKind::crc32, base.c_str(), "after a change");
    });
    cycle([&](FileStateCache& cache) {
        f.crcOf(cache, "drw44401.vdb");
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "headers");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a tick of the change time
    {
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(base.c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.writeAt(0, "BASE", 4));
        ASSERT_TRUE(file.setTimes(old, old, old));
    }
    cycle([&](FileStateCache& cache) {
        EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("BASE"));
        EXPECT_EQ(cache.read(), 1u);
    });
    cycle([&](FileStateCache& cache) {
        f.crcOf(cache, "drw44401.vdb");
        EXPECT_EQ(cache.answered(), 1u);
        EXPECT_EQ(cache.notes(ChecksumKind::crc32, base.c_str()), "");
    });
}

// A cache file of the version before notes still answers: a program that
// comes after it reads no base again for it.
TEST(FileStateCache, ACacheFileWithoutNotesIsStillAnswered) {
    Folder f;
    f.write("drw44401.vdb", "base");
    const std::string base = f.bases + Folder::sep() + "drw44401.vdb";
    platform::FileState state;
    ASSERT_TRUE(platform::fileState(base.c_str(), state));
    auto number = [](std::string& out, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    };
    auto text = [&](std::string& out, const std::string& t) {
        number(out, t.size(), 4);
        out += t;
    };
    std::string file = "ZolkStat";
    number(file, 1, 4);
    text(file, f.bases);
    number(file, 1, 4);
    number(file, 0, 1);
    text(file, base);
    for (std::uint64_t v :
         {state.size, state.lastWrite, state.change, state.volume, state.index, anHourOn()})
        number(file, v, 8);
    number(file, crcOfText("base"), 4);
    number(file, crc32Of(file.data(), file.size()), 4);
    f.root.write("Zolk.cache", file);

    FileStateCache cache(anHourOn);
    cache.open(f.cacheFile.c_str(), f.bases.c_str());
    EXPECT_EQ(f.crcOf(cache, "drw44401.vdb"), crcOfText("base"));
    EXPECT_EQ(cache.answered(), 1u);
    EXPECT_EQ(cache.read(), 0u);
}

namespace {
// Atomic: a read ahead asks the clock on a thread of its own.
std::atomic<platform::FileTime> movedNow{0};
platform::FileTime movedClock() {
    return movedNow.load();
}
} // namespace

// A cache opened ahead of the cycle is kept by the cycle's open when that comes
// soon enough and finds the cache file as it was: the bases are answered
// without reading. Otherwise the open takes the file in afresh and looks
// again, so a base changed behind the program's back after the looks ahead is
// read. (Kept, a look ahead stands for the cycle's own, as a walk's look
// stands for the moment it was taken; how soon the workers get to a base is
// the system's affair, so the kept case changes none.)
TEST(FileStateCache, WhatWasOpenedAheadIsKeptOnlyWhileItFits) {
    const struct {
        const char* what;
        platform::FileTime later;
        bool cacheRewritten;
        bool kept;
    } cases[] = {
        {"soon, the file as it was", 0, false, true},
        {"too late", FileStateCache::aheadLimit + 1, false, false},
        {"the cache file rewritten", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i) {
            names.push_back("base" + std::to_string(i) + ".vdb");
            f.write(names.back(), "base " + std::to_string(1000 + i));
        }
        {
            FileStateCache cache(anHourOn);
            cache.open(f.cacheFile.c_str(), f.bases.c_str());
            for (const std::string& name : names)
                f.crcOf(cache, name);
            ASSERT_TRUE(cache.save());
        }
        movedNow = anHourOn();
        FileStateCache cache(movedClock);
        cache.openAhead(f.cacheFile.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the looks are taken
        // Behind the program's back: its own change would spoil every look. (On
        // Windows a worker's look holds the file a moment without sharing.)
        const std::string rewritten = f.bases + Folder::sep() + names[5];
        for (int tries = 0; !c.kept && TempFolder::read(rewritten) != "BASE 1005"; ++tries) {
            ASSERT_LT(tries, 100);
            f.write(names[5], "BASE 1005");
            if (TempFolder::read(rewritten) != "BASE 1005")
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (c.cacheRewritten) f.root.write("Zolk.cache", TempFolder::read(f.cacheFile));
        movedNow += c.later;
        cache.open(f.cacheFile.c_str(), f.bases.c_str());
        EXPECT_EQ(f.crcOf(cache, names[5]), crcOfText(c.kept ? "base 1005" : "BASE 1005"));
        EXPECT_EQ(f.crcOf(cache, names[6]), crcOfText("base 1006"));
        EXPECT_EQ(cache.read(), c.kept ? 0u : 1u);
    }
}
