#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/FileState.h"

namespace platform {

// A folder held open for looks at the files directly in it. Natively a look
// then names the file alone, relative to the open folder, and skips the walk
// along the folder's path: a fifth of a warm look's cost over a deep path.
// Windows has no such look (a look there opens the file): it looks at the
// whole path as fileState does.
class FolderLooks {
  public:
    FolderLooks() = default;
    ~FolderLooks();
    FolderLooks(const FolderLooks&) = delete;
    FolderLooks& operator=(const FolderLooks&) = delete;

    // False when the folder cannot be opened; looks then fail.
    bool open(const char* folder);
    // fileState for `path`, a file directly in the folder whose name begins at
    // path + nameAt.
    bool fileState(const char* path, std::size_t nameAt, FileState& out) const;

  private:
    std::intptr_t handle_ = -1; // natively a descriptor; unused on Windows
};

} // namespace platform
