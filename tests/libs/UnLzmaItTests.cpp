/*
 * Runs the unpacking library through its exported function, on files from the fixture folder and
 * on streams built or damaged here. The suite loads the library once and shares the function
 * pointer, while each test has a temporary folder of its own. Streams made in memory are written
 * to in.lzma and unpacked to out. The export returns zero on failure, and the tests also look for
 * a leftover file named like the target plus .part.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libs/lzma/UnLzmaIt.h"
#include "platform/DynamicLibrary.h"
#include "tests/libs/LzmaFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// The real library, loaded from beside the test program as the updater loads it.
class UnLzmaItTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string path = (std::filesystem::path(programFolder()) /
                            platform::libraryFileName(unpackerLibraryName))
                               .string();
        ASSERT_TRUE(library.open(path.c_str())) << path;
        unpack = reinterpret_cast<UnLzmaItFunction>(library.symbol(unpackerExportName));
        ASSERT_NE(unpack, nullptr);
    }
    // The pointer leads into the library's code, so it is cleared before the library closes.
    static void TearDownTestSuite() {
        unpack = nullptr;
        library.close();
    }

    // Unpacks `packed` bytes written to a file; the output, or "<failed>".
    std::string unpackBytes(const std::string& packed) {
        std::string source = folder.write("in.lzma", packed);
        return unpackFile(source);
    }
    // Failure has a text of its own because an empty string is a valid result.
    std::string unpackFile(const std::string& source) {
        std::string target = folder.file("out");
        if (!unpack(source.c_str(), target.c_str(), 0)) return "<failed>";
        EXPECT_FALSE(fileExists(target + ".part"));
        return readBytes(target);
    }

    static platform::DynamicLibrary library;
    static UnLzmaItFunction unpack;
    TempFolder folder;
};

platform::DynamicLibrary UnLzmaItTest::library;
UnLzmaItFunction UnLzmaItTest::unpack = nullptr;

// xz leaves the size unknown in its .lzma headers, so here the end marker alone tells the decoder
// where to stop.
TEST_F(UnLzmaItTest, UnpacksWhatXzPacked) {
    for (const char* name :
         {"empty", "small.txt", "counting.txt", "random.bin", "mixed.bin", "properties.txt"}) {
        std::string original = readBytes(fixturePath(name));
        std::string unpacked = unpackFile(fixturePath(std::string(name) + ".lzma"));
        EXPECT_EQ(unpacked.size(), original.size()) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files whole.
        EXPECT_TRUE(unpacked == original) << name;
    }
}

TEST_F(UnLzmaItTest, UnpacksStreamsOfKnownSize) {
    std::string counting = readBytes(fixturePath("counting.txt"));
    // 3 MiB is 48 times the 64 KiB dictionary it is packed with below.
    std::string mixed = mixedData(3 << 20);
    std::string small = "a short text, a short text, a short text";
    // The last case gets header bytes 1 to 4, the dictionary size, overwritten with 0xFF: it
    // claims 4294967295 bytes for a text of 40.
    struct Case {
        const char* what;
        std::string packed;
        const std::string& expected;
    } cases[] = {
        {"size given and end marker",
         withUnpackedSize(readBytes(fixturePath("counting.txt.lzma")), counting.size()), counting},
        {"no end marker, window wraps", packWithoutEndMarker(mixed, 1 << 16), mixed},
        {"no end marker, big dictionary", packWithoutEndMarker(small, 1 << 24), small},
        {"dictionary far larger than the data", packWithoutEndMarker(small, 1 << 24), small},
    };
    // A header may claim any dictionary; a known size bounds the window instead.
    for (int i = 1; i <= 4; ++i)
        cases[3].packed[i] = '\xFF';
    for (const Case& c : cases) {
        // The packer returns an empty string when the encoder fails; stop here rather than blame
        // the unpacker.
        ASSERT_FALSE(c.packed.empty()) << c.what;
        std::string unpacked = unpackBytes(c.packed);
        EXPECT_EQ(unpacked.size(), c.expected.size()) << c.what;
        EXPECT_TRUE(unpacked == c.expected) << c.what;
    }
    EXPECT_EQ(unpackBytes(packWithoutEndMarker("", 1 << 16)), "");
}

TEST_F(UnLzmaItTest, ReplacesAnEarlierTarget) {
    // Had the old file been overwritten without being cut, the tail of a longer one would still be
    // there.
    folder.write("out", "earlier contents, longer than the new ones");
    EXPECT_EQ(unpackFile(fixturePath("small.txt.lzma")), readBytes(fixturePath("small.txt")));
}

TEST_F(UnLzmaItTest, DamagedFilesFailLeavingNothingBehind) {
    const std::string counting = readBytes(fixturePath("counting.txt.lzma"));
    const std::size_t countingSize = readBytes(fixturePath("counting.txt")).size();
    const std::string random = readBytes(fixturePath("random.bin.lzma"));
    const std::string small = readBytes(fixturePath("small.txt.lzma"));
    const std::string noMarker = packWithoutEndMarker(mixedData(1 << 20), 1 << 16);
    // Works on a copy, so the good stream stays usable for other cases. XOR with 0x55 changes any
    // byte value; the positions must lie inside the stream.
    auto flipped = [](std::string bytes, std::vector<std::size_t> at) {
        for (std::size_t i : at)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
        return bytes;
    };
    auto setByte = [](std::string bytes, std::size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    // Offsets follow the 13-byte header: byte 13 is the first of the range coder's data. The
    // properties byte is (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9 + 8 = 224, so 0xE1, 225,
    // is the first value out of range. A claimed size of countingSize + 1 makes the end marker
    // come one byte early.
    struct Case {
        const char* what;
        std::string packed;
    } cases[] = {
        {"empty file", ""},
        {"shorter than a header", counting.substr(0, 7)},
        {"header only", counting.substr(0, 13)},
        {"cut in the middle", counting.substr(0, counting.size() / 2)},
        {"end marker cut", counting.substr(0, counting.size() - 1)},
        {"known size, cut", noMarker.substr(0, noMarker.size() - 100)},
        {"end marker before the known size", withUnpackedSize(counting, countingSize + 1)},
        {"a byte flipped", flipped(counting, {counting.size() / 2})},
        {"bytes flipped in random data", flipped(random, {1000, 2000})},
        {"a byte flipped near the end", flipped(counting, {counting.size() - 3})},
        {"data after the end marker", counting + std::string(1, '\0')},
        {"range coder must start with zero", setByte(small, 13, '\x01')},
        {"properties out of range", setByte(small, 0, '\xE1')},
        {"not packed at all", "This is a plain text, not an LZMA stream at all.\r\n"},
        {"claims more than 1 GiB", withUnpackedSize(small, (std::uint64_t{1} << 30) + 1)},
    };
    for (const Case& c : cases) {
        std::string source = folder.write("in.lzma", c.packed);
        std::string target = folder.file("out");
        EXPECT_EQ(unpack(source.c_str(), target.c_str(), 0), 0) << c.what;
        EXPECT_FALSE(fileExists(target)) << c.what;
        EXPECT_FALSE(fileExists(target + ".part")) << c.what;
        // An earlier file of the target's name survives a failed unpack.
        folder.write("out", "earlier");
        // The first call had no target to begin with; this one shows that a failure does not touch
        // an existing one.
        EXPECT_EQ(unpack(source.c_str(), target.c_str(), 0), 0) << c.what;
        EXPECT_EQ(readBytes(target), "earlier") << c.what;
        EXPECT_FALSE(fileExists(target + ".part")) << c.what;
        // The next round again expects no target after its first call.
        std::filesystem::remove(target);
    }
}

TEST_F(UnLzmaItTest, MissingInputOrUnwritableTargetFails) {
    std::string packed = fixturePath("small.txt.lzma");
    std::string missing = folder.file("missing.lzma");
    std::string target = folder.file("out");
    EXPECT_EQ(unpack(missing.c_str(), target.c_str(), 0), 0);
    EXPECT_FALSE(fileExists(target));

    // The parent folder does not exist, so the output cannot be created although the input is
    // good.
    std::string noFolder = folder.file("no such folder/out");
    EXPECT_EQ(unpack(packed.c_str(), noFolder.c_str(), 0), 0);
    EXPECT_FALSE(fileExists(noFolder + ".part"));
    // A null path, for source or target, must be reported as a failure like the others.
    EXPECT_EQ(unpack(nullptr, target.c_str(), 0), 0);
    EXPECT_EQ(unpack(packed.c_str(), nullptr, 0), 0);
}

} // namespace
