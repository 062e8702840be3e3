/*
 * Exercises the unpacker from loading its library to writing an unpacked file, then the ways
 * loading can fail. Each test gets its own unpacker and temporary folder, and SetUp fills the
 * process values before the test body runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CommandLine.h"
#include "tests/support/TempFolder.h"
#include "update/unpack/Unpacker.h"

namespace {

// "packed by xz\r\n", as xz --format=lzma packs it.
const unsigned char packedText[] = {0x5d, 0x00, 0x00, 0x80, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                                    0xff, 0xff, 0xff, 0x00, 0x38, 0x18, 0x48, 0x99, 0xcd, 0x5c,
                                    0x1c, 0x25, 0x05, 0xe4, 0x3c, 0x9c, 0xc9, 0x9f, 0xa0, 0xed,
                                    0xc5, 0x6a, 0x1f, 0xff, 0xf4, 0x7d, 0x40, 0x00};

class UnpackerTest : public ::testing::Test {
  protected:
    void SetUp() override { initProcessValues(); }
    // Runs even when an ASSERT has ended the test early, so a loaded library does not stay behind
    // for the next test.
    void TearDown() override { unpacker.unload(); }

    std::string programFolder() const {
        return std::filesystem::path(moduleFileName).parent_path().string();
    }

    Unpacker unpacker;
    TempFolder folder;
};

TEST_F(UnpackerTest, LoadsTheLibraryBesideTheProgramAndUnpacksThroughIt) {
    // The size is passed along because the packed bytes contain zeros, at which a plain C string
    // would end.
    std::string packed = folder.write(
        "list.txt.lzma", std::string(reinterpret_cast<const char*>(packedText), sizeof packedText));
    std::string target = folder.file("list.txt.Zolk");

    ASSERT_TRUE(unpacker.load());
    EXPECT_TRUE(unpacker.loaded());
    EXPECT_TRUE(unpacker.load()); // loaded already: nothing happens
    ASSERT_TRUE(unpacker.unpackFile(packed.c_str(), target.c_str()));
    EXPECT_EQ(TempFolder::read(target), "packed by xz\r\n");

    unpacker.unload();
    EXPECT_FALSE(unpacker.loaded());
    // The file from the first unpacking has to go, or the last existence check would find that one
    // instead of showing that a failed unpack leaves no target.
    std::filesystem::remove(target);
    EXPECT_FALSE(unpacker.unpackFile(packed.c_str(), target.c_str()));
    EXPECT_FALSE(std::filesystem::exists(target));
    unpacker.unload();            // twice is harmless
    EXPECT_TRUE(unpacker.load()); // and it loads again
}

TEST_F(UnpackerTest, MissingLibraryOrExportLeavesItUnloaded) {
    EXPECT_FALSE(unpacker.loadFrom(folder.path().c_str()));
    EXPECT_FALSE(unpacker.loaded());
    EXPECT_FALSE(unpacker.loadFrom(""));
    std::string stub = (std::filesystem::path(programFolder()) / "no-export").string();
    EXPECT_FALSE(unpacker.loadFrom(stub.c_str()));
    EXPECT_FALSE(unpacker.loaded());
    EXPECT_FALSE(unpacker.unpackFile("in.lzma", folder.file("out").c_str()));
}

} // namespace
