#pragma once
#include <cstdint>

// The pump's block for a body: small files move in blocks of a quarter of
// their size (4,096 bytes at most, 1,024 for a few bytes, 2,048 when the size
// is not known); large files in bigger blocks, at least 8 of them per file and
// at most 256 KiB each, so that a large transfer costs few receives and
// positioned writes. Nothing outside the pump sees the block: the trailer
// still follows the data after every block.
constexpr std::int32_t unknownSizeBlock = 2048;
constexpr std::int32_t largestBlock = 256 * 1024;

constexpr std::int32_t chooseBlockSize(bool sizeKnown, std::uint32_t totalSize) {
    if (!sizeKnown) return unknownSizeBlock;
    if (totalSize < 4) return 1024;
    if (totalSize <= 16387) return static_cast<std::int32_t>(totalSize / 4);
    std::int32_t block = 4096;
    while (block < largestBlock && static_cast<std::uint64_t>(block) * 8 <= totalSize)
        block *= 2;
    return block;
}
