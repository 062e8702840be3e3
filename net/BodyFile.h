#pragma once
#include <cstddef>
#include <cstdint>

#include "core/FileChecksum.h"
#include "platform/Files.h"

// A file a body is written into and the offset where its next byte goes (the
// resource position of that byte, for a resumed download). The pump writes
// each block with one positioned write and moves the offset on.
//
// The pump also folds every byte it writes into `crc`, so that a finished file
// is checked without reading it back. The register counts only while the
// writes run on from `crcBytes`, the count of bytes it holds from the file's
// start: a write anywhere else makes it unknown (`crcKnown` false), and the
// caller then reads the file.
struct BodyFile {
    platform::File* file = nullptr;
    std::uint64_t offset = 0;
    // The file's size as far as its writer knows; the finished file is cut
    // after its data only when bytes stand beyond it. Unknown: the most.
    std::uint64_t end = UINT64_MAX;
    bool crcKnown = false;
    std::uint32_t crc = 0; // running register (see Crc32.h)
    std::uint64_t crcBytes = 0;
    // The file's first bytes as written, while the writes run on from its
    // start (a base's header: its record count, without reading it back).
    static constexpr std::size_t leadSize = baseHeadSize;
    unsigned char lead[leadSize] = {};
    std::size_t leadBytes = 0;
};
