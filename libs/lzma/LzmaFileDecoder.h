#pragma once
#include <cstdint>

// The most a packed file may unpack to. Base files are far smaller; a stream
// that claims or produces more is damaged or hostile.
inline constexpr std::uint64_t unpackedSizeLimit = std::uint64_t{1} << 30;

// Unpacks the LZMA-alone file `packedPath` into `targetPath`, streaming through
// fixed buffers. A stream of known size must deliver exactly that many bytes; a
// stream of unknown size must end with its end marker, with nothing after it.
// More than `limit` bytes of output fail. The output replaces `targetPath` only
// when the whole stream decoded; otherwise nothing is left behind. Returns 1 on
// success, 0 on failure.
int unpackLzmaFile(const char* packedPath, const char* targetPath, std::uint64_t limit);
