#pragma once
#include <cstddef>
#include <string>

#include "libs/lzma/StdFile.h"

// Output that takes its final name only when it is complete: it is written
// under the final name plus ".part" and renamed over the final name on commit.
// Dropped uncommitted, the partial file is deleted and a file of the final name
// is left as it was.
class PendingFile {
  public:
    explicit PendingFile(const char* finalPath);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file could not be created.
    bool isOpen() const { return created_; }
    bool write(const void* data, std::size_t count) { return file_.write(data, count); }
    // Closes the file and moves it to the final name; false (and the partial
    // file deleted) when any step fails.
    bool commit();

  private:
    std::string finalPath_;
    std::string tempPath_;
    StdFile file_;
    bool created_ = false;
    bool committed_ = false;
};
