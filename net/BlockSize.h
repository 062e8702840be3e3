#pragma once
#include <cstdint>

// The pump's block for a body: a file of up to 64 KiB moves in one block of
// its size (at least 1,024 bytes; 2,048 when the size is not known), so that a
// typical small base costs a receive or two and a write each; larger files in
// blocks of 64 KiB, doubled up to 256 KiB while the file holds at least 8 of
// them, so that a large transfer costs few receives and positioned writes. Nothing outside
// the pump sees the block: the trailer still follows the data after every
// block.
constexpr std::int32_t unknownSizeBlock = 2048;
constexpr std::int32_t wholeFileBlock = 64 * 1024;
constexpr std::int32_t largestBlock = 256 * 1024;

constexpr std::int32_t chooseBlockSize(bool sizeKnown, std::uint32_t totalSize) {
    if (!sizeKnown) return unknownSizeBlock;
    if (totalSize < 1024) return 1024;
    if (totalSize <= static_cast<std::uint32_t>(wholeFileBlock))
        return static_cast<std::int32_t>(totalSize);
    std::int32_t block = wholeFileBlock;
    while (block < largestBlock && static_cast<std::uint64_t>(block) * 8 <= totalSize)
        block *= 2;
    return block;
}
