#pragma once
#include <cstdint>

#include "platform/FileTime.h"

namespace platform {

// What the system tells about a file without reading it: enough that a file
// whose bytes were rewritten, or which was replaced by another, shows another
// state. Windows: volume serial number and file index, size, last-write time
// and change time (0 where the file system keeps none). Natively: st_dev,
// st_ino, st_size, st_mtim and st_ctim.
struct FileState {
    std::uint64_t size = 0;
    FileTime lastWrite = 0;
    FileTime change = 0;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    friend bool operator==(const FileState&, const FileState&) = default;
};

} // namespace platform
