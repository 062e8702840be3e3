#pragma once
#include <cstdint>

// The 16 bytes kept after the data of a partly received file, so the next
// fetch can resume it: four little-endian words, the resource's total size,
// the count of data bytes before the trailer, the CRC-32 of bytes 0-7 and the
// CRC-32 of bytes 0-11.
constexpr int resumeTrailerSize = 16;

void encodeResumeTrailer(unsigned char out[resumeTrailerSize], std::uint32_t totalSize,
                         std::uint32_t received);
// True when both checks match; then fills the two sizes.
bool decodeResumeTrailer(const unsigned char in[resumeTrailerSize], std::uint32_t& totalSize,
                         std::uint32_t& received);
