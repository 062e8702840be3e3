#pragma once
#include <cstdint>

namespace platform {

// A point in time as Windows keeps it for files: 100-nanosecond ticks since
// 1601-01-01 00:00 UTC. Used on both targets so stored times compare alike.
using FileTime = std::uint64_t;

// The current time in the same units.
FileTime currentFileTime();

} // namespace platform
