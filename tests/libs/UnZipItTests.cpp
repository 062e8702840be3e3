// The ZIP unpacking library through its export, loaded from beside the test
// program as the updater loads it, on archives Python's zipfile made when the
// tests started (tests/peers/make_archives.py fixtures).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "libs/nzip/UnZipIt.h"
#include "platform/DynamicLibrary.h"
#include "tests/libs/LzmaFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZipFixtures.h"

namespace {

class UnZipItTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string path =
            (std::filesystem::path(programFolder()) / platform::libraryFileName(unzipLibraryName))
                .string();
        ASSERT_TRUE(library.open(path.c_str())) << path;
        unzip = reinterpret_cast<UnZipItFunction>(library.symbol(unzipExportName));
        ASSERT_NE(unzip, nullptr);
    }
    static void TearDownTestSuite() {
        unzip = nullptr;
        library.close();
    }

    // Extracts `entry` of the fixture `archive` into the work folder.
    bool extract(const std::string& archive, const std::string& entry) {
        return unzip(zipFixture(archive).c_str(), entry.c_str(), work.c_str()) != 0;
    }
    // Everything the folder holds, as "name," joined, sorted.
    static std::string listing(const std::string& folder) {
        std::string names;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            names += f.path().filename().string() + ",";
        return names;
    }

    static platform::DynamicLibrary library;
    static UnZipItFunction unzip;
    TempFolder root;
    std::string work = root.file("work");

    void SetUp() override { std::filesystem::create_directory(work); }
};

platform::DynamicLibrary UnZipItTest::library;
UnZipItFunction UnZipItTest::unzip = nullptr;

TEST_F(UnZipItTest, ExtractsStoredAndDeflatedEntriesReplacingAnOldFile) {
    root.write("work/deflated.bin", "an older file");
    for (const char* name : {"stored.txt", "deflated.bin"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(extract("good.zip", name));
        EXPECT_TRUE(TempFolder::read(work + "/" + name) == readBytes(zipFixture(name)));
    }
    EXPECT_TRUE(extract("good.zip", "empty.txt"));
    EXPECT_EQ(readBytes(work + "/empty.txt"), "");
    EXPECT_EQ(listing(work).size(), std::string("stored.txt,deflated.bin,empty.txt,").size());
}

// Every failure leaves an earlier file of the name as it was and nothing else.
TEST_F(UnZipItTest, FailsCleanlyOnWhatItMustNotExtract) {
    struct Case {
        const char* archive;
        const char* entry;
    } cases[] = {
        {"good.zip", "missing.txt"},
        {"missing.zip", "stored.txt"},
        {"truncated.zip", "deflated.bin"},
        {"descriptor.zip", "streamed.txt"},
        {"bomb.zip", "bomb.bin"},
        {"method.zip", "packed.txt"},
        {"badcrc.zip", "stored.txt"},
        {"nothing.zip", "stored.txt"},
        {"good.zip", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        std::filesystem::remove_all(work);
        std::filesystem::create_directory(work);
        if (c.entry[0]) root.write(std::string("work/") + c.entry, "kept");
        EXPECT_FALSE(extract(c.archive, c.entry));
        if (c.entry[0]) {
            EXPECT_EQ(TempFolder::read(work + "/" + c.entry), "kept");
            EXPECT_EQ(listing(work), std::string(c.entry) + ",");
        } else {
            EXPECT_EQ(listing(work), "");
        }
    }
}

// No name from an archive reaches outside the target folder.
TEST_F(UnZipItTest, RefusesEntryNamesThatCouldLeaveTheFolder) {
    for (const char* name :
         {"../evil.txt", "C:evil.txt", "..", "a\\b.txt", "/abs.txt", "sub/in.txt", " . "}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(extract("unsafe.zip", name));
    }
    EXPECT_EQ(listing(work), "");
    EXPECT_EQ(listing(root.path()), "work,");
    ASSERT_TRUE(extract("unsafe.zip", "ok.txt"));
    EXPECT_EQ(readBytes(work + "/ok.txt"), readBytes(zipFixture("ok.txt")));
}

} // namespace
