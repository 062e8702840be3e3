#pragma once
#include <cstdint>

#include "platform/FileTime.h"

// The state of the transfer of one resource.
struct TransferState {
    std::int32_t sizeKnown = 0;         // totalSize and remaining are known
    std::int32_t lastModifiedValid = 0; // lastModified holds the resource's time
    std::int32_t textMode = 0;          // the file moves as text (FTP)
    std::uint32_t totalSize = 0;        // size of the whole resource
    std::uint32_t resumeOffset = 0;     // where the caller asks to resume (0: the start)
    std::uint32_t position = 0;         // offset in the resource of the next byte to arrive
    std::uint32_t remaining = 0;        // body bytes still expected from the current response
    std::uint32_t expectedTotal = 0;    // total size recorded in a partial file's trailer
    platform::FileTime lastModified = 0;
    bool headRequest = false; // the current request uses HEAD
};
