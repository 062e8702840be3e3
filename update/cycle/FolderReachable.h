#pragma once
#include <cstdint>

// The attributes of a file or folder, or platform::invalidFileAttributes, without
// blocking longer than `limitMs` (0: ask directly). A probe that does not answer
// in time is abandoned: it finishes on its own thread and its answer is dropped,
// so a hanging network share cannot hold the cycle.
std::uint32_t folderReachable(const char* path, std::uint32_t limitMs);
