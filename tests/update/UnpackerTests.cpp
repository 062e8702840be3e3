#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CommandLine.h"
#include "tests/support/TempFolder.h"
#include "update/Unpacker.h"

namespace {

// "packed by xz\r\n", as xz --format=lzma packs it.
const unsigned char packedText[] = {0x5d, 0x00, 0x00, 0x80, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                                    0xff, 0xff, 0xff, 0x00, 0x38, 0x18, 0x48, 0x99, 0xcd, 0x5c,
                                    0x1c, 0x25, 0x05, 0xe4, 0x3c, 0x9c, 0xc9, 0x9f, 0xa0, 0xed,
                                    0xc5, 0x6a, 0x1f, 0xff, 0xf4, 0x7d, 0x40, 0x00};

class UnpackerTest : public ::testing::Test {
  protected:
    void SetUp() override { initProcessValues(); }
    void TearDown() override { unloadUnpacker(); }

    std::string programFolder() const {
        return std::filesystem::path(moduleFileName).parent_path().string();
    }

    TempFolder folder;
};

TEST_F(UnpackerTest, LoadsTheLibraryBesideTheProgramAndUnpacksThroughIt) {
    std::string packed = folder.write(
        "list.txt.lzma", std::string(reinterpret_cast<const char*>(packedText), sizeof packedText));
    std::string target = folder.file("list.txt.Zolk");

    ASSERT_EQ(loadUnpacker(), 1);
    EXPECT_EQ(unpackerLoaded(), 1);
    EXPECT_EQ(loadUnpacker(), 1); // loaded already: nothing happens
    ASSERT_EQ(unpackFile(packed.c_str(), target.c_str()), 1);
    EXPECT_EQ(TempFolder::read(target), "packed by xz\r\n");

    unloadUnpacker();
    EXPECT_EQ(unpackerLoaded(), 0);
    std::filesystem::remove(target);
    EXPECT_EQ(unpackFile(packed.c_str(), target.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    unloadUnpacker();             // twice is harmless
    EXPECT_EQ(loadUnpacker(), 1); // and it loads again
}

TEST_F(UnpackerTest, MissingLibraryOrExportLeavesItUnloaded) {
    EXPECT_EQ(loadUnpackerFrom(folder.path().c_str()), 0);
    EXPECT_EQ(unpackerLoaded(), 0);
    EXPECT_EQ(loadUnpackerFrom(""), 0);
    std::string stub = (std::filesystem::path(programFolder()) / "no-export").string();
    EXPECT_EQ(loadUnpackerFrom(stub.c_str()), 0);
    EXPECT_EQ(unpackerLoaded(), 0);
    EXPECT_EQ(unpackFile("in.lzma", folder.file("out").c_str()), 0);
}

} // namespace
