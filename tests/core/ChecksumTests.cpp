/*
 * Checks the CRC-32 and MD5 code in two layers: first over bytes in memory, then over files made
 * in a temporary folder. The in-memory CRC tests compare each path with a slow bit-built
 * reference, and the MD5 tests use known digests. The file tests then take crc32Of as their own
 * reference, so a fault in it shows first in the in-memory tests. Random data comes from fixed
 * seeds, which makes a failure repeatable. The first test must stay first, because it needs CRC
 * code that nothing in the process has used yet.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Crc32.h"
#include "core/FileChecksum.h"
#include "core/Md5.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/support/TempFolder.h"

namespace {

// The definition itself: the table built bit by bit, one byte per step.
struct ByteAtATime {
    // Entry i is what the register i becomes after eight one-bit shifts, low bit first. For i =
    // 128 seven shifts bring the set bit down to 1, and the eighth shifts it out and leaves
    // 0xEDB88320.
    std::uint32_t table[256];
    ByteAtATime() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            table[i] = c;
        }
    }
    // Works on the raw register: the caller starts it at 0xFFFFFFFF and complements the end value.
    // From that start the byte 0xFF gives index 0, whose entry is 0, so the register becomes
    // 0x00FFFFFF.
    std::uint32_t step(std::uint32_t state, unsigned char b) const {
        return table[(state ^ b) & 0xFF] ^ (state >> 8);
    }
};

// The same count and seed give the same bytes on each run; the low eight bits of each generator
// value are kept.
std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// Built from a range, not a C string, so zero bytes inside the data are kept.
std::string text(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Writes the high half of each byte first, in lower case, to match the digest literals: 0xd4 gives
// "d4".
std::string hex(const unsigned char* bytes, std::size_t count) {
    std::string out;
    const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Tells the platform at run time by its path separator, so both branches of the test that uses it
// are compiled everywhere.
bool windowsSharing() {
    return platform::pathSeparator() == '\\';
}

} // namespace

// First in the file so that these threads are the first users of the CRC code
// in the process: none may see a half-prepared table or choice of method.
TEST(Crc32, FirstUseFromManyThreadsAgrees) {
    // The expected value comes from the reference alone; calling crc32Of here would prepare its
    // state before the threads start.
    const auto data = randomBytes(100000, 7);
    const ByteAtATime reference;
    std::uint32_t expected = 0xFFFFFFFFu;
    for (unsigned char b : data)
        expected = reference.step(expected, b);
    expected = ~expected;

    // Sized before the threads start, since each one holds a reference to its own element. No two
    // threads write the same element, so no lock is needed, and the values are read only after the
    // joins.
    std::vector<std::uint32_t> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&data, &result] { result = crc32Of(data.data(), data.size()); });
    for (auto& t : threads)
        t.join();
    for (std::uint32_t r : results)
        EXPECT_EQ(r, expected);
}

TEST(Crc32, KnownValues) {
    // The empty input gives 0 because the untouched register 0xFFFFFFFF is complemented at the
    // end.
    struct Case {
        const char* bytes;
        std::uint32_t crc;
    } cases[] = {{"", 0},
                 {"abc", 0x352441C2u},
                 {"123456789", 0xCBF43926u},
                 {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    for (const auto& c : cases)
        EXPECT_EQ(crc32Of(c.bytes, std::strlen(c.bytes)), c.crc) << c.bytes;
    // With a zero length a null pointer must be accepted and count as empty input.
    EXPECT_EQ(crc32Of(nullptr, 0), 0u);
}

// Every method, at every length 0-4100 and every alignment 0-15, from the
// initial register and from an arbitrary one, against the definition; the
// dispatching entry is also fed in three pieces cut at random points.
TEST(Crc32, EveryPathMatchesTheDefinition) {
    // The buffer has room for the longest run at the largest offset: 15 + 4100 = 4115 of its 4116
    // bytes.
    constexpr std::size_t maxLength = 4100, alignments = 16;
    const auto data = randomBytes(maxLength + alignments, 1);
    const ByteAtATime reference;
    // The carry-less path is called directly only if the processor offers it; elsewhere the test
    // still covers the table path and the dispatching entry.
    const bool clmul = crc32ClmulUsable();
    if (!clmul) std::printf("carry-less multiply not available: table path only\n");
    std::mt19937 random(2);

    for (std::uint32_t seed : {0xFFFFFFFFu, 0x5A17C0DEu}) {
        for (std::size_t align = 0; align < alignments; ++align) {
            const unsigned char* p = data.data() + align;
            std::uint32_t expected = seed; // the definition, extended one byte per length
            for (std::size_t length = 0; length <= maxLength; ++length) {
                // Only the newest byte is added, so the reference costs one step per length
                // instead of starting over for each of the 4101 lengths.
                if (length > 0) expected = reference.step(expected, p[length - 1]);
                const auto where = ::testing::Message()
                                   << "seed " << seed << " align " << align << " length " << length;
                // An ASSERT ends the test at the first mismatch; otherwise one fault could be
                // reported for over a hundred thousand combinations.
                ASSERT_EQ(crc32UpdateTable(seed, p, length), expected) << where;
                if (clmul) {
                    ASSERT_EQ(crc32UpdateClmul(seed, p, length), expected) << where;
                }

                // The remainder by length + 1 allows cuts at both ends and avoids a division by
                // zero at length 0. With length 10 and cuts 7 and 3, the swap gives pieces of 3, 4
                // and 3 bytes. Pieces may be empty, which must leave the register unchanged.
                std::size_t cut1 = random() % (length + 1), cut2 = random() % (length + 1);
                if (cut1 > cut2) std::swap(cut1, cut2);
                std::uint32_t state = seed;
                crc32Update(state, p, cut1);
                crc32Update(state, p + cut1, cut2 - cut1);
                crc32Update(state, p + cut2, length - cut2);
                ASSERT_EQ(state, expected) << where << " cuts " << cut1 << "," << cut2;
            }
        }
    }
    // Begin and end frame the register.
    std::uint32_t state = 0;
    // The register starts at 0 so that the check shows crc32Begin really sets it.
    crc32Begin(state);
    EXPECT_EQ(state, 0xFFFFFFFFu);
    crc32Update(state, data.data(), 1000);
    crc32End(state);
    EXPECT_EQ(state, crc32Of(data.data(), 1000));
}

TEST(Crc32, LargeBufferMatchesTheDefinition) {
    // The 13 bytes over 1 MiB leave a tail that fills no 16-byte unit, so the end of a long run is
    // covered too.
    const auto data = randomBytes((1 << 20) + 13, 3);
    const ByteAtATime reference;
    std::uint32_t expected = 0xFFFFFFFFu;
    for (unsigned char b : data)
        expected = reference.step(expected, b);
    EXPECT_EQ(crc32Of(data.data(), data.size()), ~expected);
    EXPECT_EQ(~crc32UpdateTable(0xFFFFFFFFu, data.data(), data.size()), ~expected);
}

// Splits each message in half to show that the state carries over between updates: "abc" goes in
// as 1 and 2 bytes, and the empty message as two empty pieces. All are shorter than one 64-byte
// MD5 block, so the halves must be joined inside a block.
TEST(Md5, KnownVectorsInPieces) {
    struct Case {
        std::string bytes;
        const char* digest;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}};
    for (const auto& c : cases) {
        Md5State state;
        md5Begin(state);
        const std::size_t half = c.bytes.size() / 2;
        md5Update(state, c.bytes.data(), half);
        md5Update(state, c.bytes.data() + half, c.bytes.size() - half);
        unsigned char digest[16];
        md5End(digest, state);
        EXPECT_EQ(state.finished, 1u);
        EXPECT_EQ(hex(digest, 16), c.digest) << c.bytes;
    }
}

TEST(FileChecksum, Crc32OfFilesAroundTheBlockSize) {
    TempFolder folder;
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 10000u}) {
        const auto bytes = randomBytes(size, static_cast<unsigned>(size));
        const std::string path = folder.write("base" + std::to_string(size) + ".vdb", text(bytes));
        // The outs start with values that are wrong for every size here, so one left unset is
        // noticed.
        std::uint32_t crc = 1;
        platform::FileTime time = 0, expectedTime = 0;
        std::uint64_t fileSize = 12345;
        ASSERT_NE(fileCrc32(path.c_str(), crc, &time, &fileSize), 0) << size;
        EXPECT_EQ(crc, crc32Of(bytes.data(), bytes.size())) << size;
        EXPECT_EQ(fileSize, size);
        ASSERT_TRUE(platform::fileLastWriteTime(path.c_str(), expectedTime));
        EXPECT_EQ(time, expectedTime);
        // The outs are optional.
        std::uint32_t again = 0;
        EXPECT_NE(fileCrc32(path.c_str(), again, nullptr, nullptr), 0);
        EXPECT_EQ(again, crc);
    }
    EXPECT_EQ(crc32Of("", 0), 0u);
}

// A copy checked as it is made: the same bytes and last-write time, and the
// CRC-32 of those bytes, around the block size; a longer file at the target
// is replaced whole.
TEST(FileChecksum, CopyTakesTheCrcOfTheBytesItCopies) {
    TempFolder folder;
    const std::size_t block = 256 * 1024;
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, block - 1, block, block + 1, 3 * block + 5}) {
        SCOPED_TRACE(size);
        const auto bytes = randomBytes(size, static_cast<unsigned>(size) + 7);
        const std::string from = folder.write("source.vdb", text(bytes));
        // The old target is four blocks long, more than the largest source of 3 * block + 5 bytes,
        // so any tail left over from it would fail the comparison.
        const std::string to = folder.write("copy.vdb.Zolk", std::string(4 * block, 'x'));
        std::uint32_t crc = 0;
        ASSERT_NE(copyFileCrc32(from.c_str(), to.c_str(), crc), 0);
        EXPECT_EQ(crc, crc32Of(bytes.data(), bytes.size()));
        // Compared inside EXPECT_TRUE so that a failure does not print up to 768 KiB of contents.
        EXPECT_TRUE(TempFolder::read(to) == text(bytes));
        platform::FileTime fromTime = 0, toTime = 0;
        ASSERT_TRUE(platform::fileLastWriteTime(from.c_str(), fromTime));
        ASSERT_TRUE(platform::fileLastWriteTime(to.c_str(), toTime));
        EXPECT_EQ(toTime, fromTime);
    }
    std::uint32_t crc = 0;
    const std::string target = folder.file("none.vdb.Zolk");
    // A missing source must fail before a target is created. The next call uses the source left by
    // the last round, so there only the target's folder is at fault.
    EXPECT_EQ(copyFileCrc32(folder.file("absent.vdb").c_str(), target.c_str(), crc), 0);
    EXPECT_FALSE(platform::fileExists(target.c_str()));
    EXPECT_EQ(copyFileCrc32(folder.file("source.vdb").c_str(),
                            folder.file("no-folder/copy.vdb").c_str(), crc),
              0);
}

TEST(FileChecksum, MissingFileFailsWithTheBegunRegister) {
    TempFolder folder;
    const std::string path = folder.file("absent.vdb");
    std::uint32_t crc = 0;
    std::uint64_t size = 77;
    // On failure the size keeps its old value of 77, while the CRC has already been set to its
    // start value and not complemented. Callers must go by the return value, not by the CRC.
    EXPECT_EQ(fileCrc32(path.c_str(), crc, nullptr, &size), 0);
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    EXPECT_EQ(size, 77u);
    unsigned char digest[16];
    EXPECT_EQ(fileMd5(path.c_str(), digest, nullptr, nullptr), 0);
    EXPECT_EQ(fileCrc32(folder.path().c_str(), crc, nullptr, nullptr), 0) << "a folder";
}

TEST(FileChecksum, Md5OfFiles) {
    TempFolder folder;
    struct Case {
        std::string bytes;
        const char* digest;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 // Many blocks, the last one short.
                 {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"}};
    for (const auto& c : cases) {
        const std::string path = folder.write("archive.zip", c.bytes);
        unsigned char digest[16];
        std::uint64_t size = 0;
        ASSERT_NE(fileMd5(path.c_str(), digest, nullptr, &size), 0) << c.digest;
        EXPECT_EQ(hex(digest, 16), c.digest);
        EXPECT_EQ(size, c.bytes.size());
    }
}

// On Windows a file that another handle holds cannot be opened: not when that
// handle shares nothing, and not when it shares everything, since the checksum
// asks for sole access. POSIX has no such sharing, so there the reads succeed.
TEST(FileChecksum, FileHeldByAnotherHandle) {
    TempFolder folder;
    std::string bytes(300, 'x');
    // The record count is four bytes at offset 256, low byte first, so 04 03 02 01 reads as
    // 0x01020304.
    bytes.replace(256, 4, "\x04\x03\x02\x01");
    const std::string path = folder.write("drwtoday.vdb", bytes);
    const std::uint32_t expected = crc32Of(bytes.data(), bytes.size());

    for (bool writerSharingAll : {false, true}) {
        platform::File holder;
        ASSERT_TRUE(writerSharingAll
                        ? holder.openReadWrite(path.c_str(), false, platform::Share::readWrite)
                        : holder.openRead(path.c_str(), platform::Share::none));
        std::uint32_t crc = 0;
        unsigned char digest[16];
        if (windowsSharing()) {
            EXPECT_EQ(fileCrc32(path.c_str(), crc, nullptr, nullptr), 0) << writerSharingAll;
            EXPECT_EQ(fileMd5(path.c_str(), digest, nullptr, nullptr), 0) << writerSharingAll;
            // A file that cannot be opened gives a count of 0, the same answer as one too short to
            // hold a count.
            EXPECT_EQ(baseRecordCount(path.c_str()), 0u) << writerSharingAll;
        } else {
            EXPECT_NE(fileCrc32(path.c_str(), crc, nullptr, nullptr), 0);
            EXPECT_EQ(crc, expected);
            EXPECT_EQ(baseRecordCount(path.c_str()), 0x01020304u);
        }
        // Once the holder closes, the same calls must succeed on every platform, which shows that
        // the open handle alone caused the failures.
        holder.close();
        crc = 0;
        EXPECT_NE(fileCrc32(path.c_str(), crc, nullptr, nullptr), 0);
        EXPECT_EQ(crc, expected);
        EXPECT_EQ(baseRecordCount(path.c_str()), 0x01020304u);
    }
}

TEST(FileChecksum, BaseRecordCount) {
    TempFolder folder;
    // The filler is not zero, so a read from a wrong offset or of a partly present count cannot
    // pass for 0.
    auto withCount = [](std::size_t size) {
        std::string bytes(size, '\xEE');
        const char count[] = {'\x78', '\x56', '\x34', '\x12'};
        for (std::size_t i = 0; i < 4 && 256 + i < size; ++i)
            bytes[256 + i] = count[i];
        return bytes;
    };
    struct Case {
        // The count ends at byte 260: a file of 259 bytes holds only three of its four bytes and
        // gives 0, while 260 is the shortest that gives 0x12345678.
        std::size_t size;
        std::uint32_t count;
    } cases[] = {{0, 0}, {100, 0}, {256, 0}, {259, 0}, {260, 0x12345678u}, {5000, 0x12345678u}};
    for (const auto& c : cases) {
        const std::string path = folder.write("drweb32.vdb", withCount(c.size));
        EXPECT_EQ(baseRecordCount(path.c_str()), c.count) << c.size;
    }
    EXPECT_EQ(baseRecordCount(folder.file("absent.vdb").c_str()), 0u);
}
