#include "console/ProgressLine.h"

#include <gtest/gtest.h>

TEST(ProgressLine, BytesForPeople) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024 - 1, "1.0 MB"}, // would round to "1024.0 KB"
        {2726297, "2.6 MB"},
        {1024ull * 1024 * 1024, "1.0 GB"},
        {5ull << 50, "5120.0 TB"}, // past the last unit the figure grows
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
}

TEST(ProgressLine, KnownSizeShowsPercentBytesAndRate) {
    EXPECT_EQ(formatProgressLine("drweb32.vdb", 1258291, 2726297, 358400),
              "drweb32.vdb   46%  1.2 MB / 2.6 MB  350.0 KB/s");
    // Complete, and a count past the size (a server that sent more) stays 100%.
    EXPECT_EQ(formatProgressLine("a.vdb", 10, 10, 0), "a.vdb  100%  10 B / 10 B  0 B/s");
    EXPECT_EQ(formatProgressLine("a.vdb", 12, 10, -1), "a.vdb  100%  12 B / 10 B");
}

TEST(ProgressLine, UnknownSizeOrRateLeavesThemOut) {
    EXPECT_EQ(formatProgressLine("drweb32.lst", 4096, 0, -1), "drweb32.lst  4.0 KB");
    EXPECT_EQ(formatProgressLine("drweb32.lst", 4096, 0, 2048), "drweb32.lst  4.0 KB  2.0 KB/s");
}
