/*
 * Asks for a path's attributes under a time limit, reporting a late answer like a missing path.
 */
#include "update/cycle/FolderReachable.h"

#include <chrono>
#include <string>

#include "core/DeadlineRun.h"
#include "platform/Files.h"

std::uint32_t folderReachable(const char* path, std::uint32_t limitMs) {
    if (limitMs == 0) return platform::fileAttributes(path);
    // The lambda owns a copy of the path, since an abandoned probe can outlive the caller's
    // buffer.
    return runWithDeadline<std::uint32_t>(
               std::chrono::milliseconds(limitMs),
               [target = std::string(path)] { return platform::fileAttributes(target.c_str()); })
        .value_or(platform::invalidFileAttributes);
}
