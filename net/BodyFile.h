#pragma once
#include <cstdint>

#include "platform/Files.h"

// A file a body is written into and the offset where its next byte goes (the
// resource position of that byte, for a resumed download). The pump writes
// each block with one positioned write and moves the offset on.
struct BodyFile {
    platform::File* file = nullptr;
    std::uint64_t offset = 0;
};
