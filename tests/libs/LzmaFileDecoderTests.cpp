/*
 * Checks that unpacking an .lzma file respects an output limit and leaves no remains when it
 * fails. Each test packs its input into a temporary folder through one helper, which also checks
 * the files left after every run. Limits one byte below the original size and exactly at it mark
 * the boundary.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "libs/lzma/LzmaFileDecoder.h"
#include "tests/libs/LzmaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// The output limit, tried with limits small enough to reach.
class OutputLimitTest : public ::testing::Test {
  protected:
    int unpack(const std::string& packed, std::uint64_t limit) {
        std::string source = folder.write("in.lzma", packed);
        int result = unpackLzmaFile(source.c_str(), target().c_str(), limit);
        // The ".part" file must be gone after success and failure alike.
        EXPECT_FALSE(fileExists(target() + ".part"));
        if (!result) {
            EXPECT_FALSE(fileExists(target()));
        }
        return result;
    }
    std::string target() const { return folder.file("out"); }

    TempFolder folder;
    const std::string original = readBytes(fixturePath("counting.txt"));
    const std::string packed = readBytes(fixturePath("counting.txt.lzma"));
};

TEST_F(OutputLimitTest, UnknownSizeMayReachTheLimitButNotPassIt) {
    ASSERT_FALSE(packed.empty());
    // Failing limits run before the passing one, because a success leaves the target that the
    // helper expects to be absent after a failure.
    EXPECT_EQ(unpack(packed, original.size() - 1), 0);
    EXPECT_EQ(unpack(packed, 100000), 0);
    ASSERT_EQ(unpack(packed, original.size()), 1);
    EXPECT_TRUE(readBytes(target()) == original);
}

TEST_F(OutputLimitTest, HugeDictionaryIsBoundedByTheLimit) {
    // The window is cut to the limit, so the end marker is looked for after
    // the window has been filled exactly once.
    std::string huge = packed;
    // Bytes 1 to 4 of the header hold the dictionary size, lowest byte first; all 0xFF asks for
    // 4294967295 bytes.
    for (int i = 1; i <= 4; ++i)
        huge[i] = '\xFF';
    EXPECT_EQ(unpack(huge, original.size() - 1), 0);
    ASSERT_EQ(unpack(huge, original.size()), 1);
    EXPECT_TRUE(readBytes(target()) == original);
}

TEST_F(OutputLimitTest, KnownSizeAboveTheLimitFailsAtOnce) {
    // With the size in the header, the limit can be compared before any data is unpacked.
    std::string known = withUnpackedSize(packed, original.size());
    EXPECT_EQ(unpack(known, original.size() - 1), 0);
    EXPECT_EQ(unpack(known, original.size()), 1);
}

} // namespace
