#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>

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
    // Plain C allocations, like every allocation of the library: nothing in it
    // may need the C++ run time's exception support, whose static set-up is
    // never undone when the library is freed (each load would leave it behind).
    struct FreeText {
        void operator()(char* text) const { std::free(text); }
    };
    std::unique_ptr<char, FreeText> finalPath_;
    std::unique_ptr<char, FreeText> tempPath_;
    StdFile file_;
    bool created_ = false;
    bool committed_ = false;
};
