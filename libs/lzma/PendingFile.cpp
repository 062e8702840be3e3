#include "libs/lzma/PendingFile.h"

#include <cstdio>

PendingFile::PendingFile(const char* finalPath)
    : finalPath_(finalPath), tempPath_(finalPath_ + ".part") {
    created_ = file_.open(tempPath_.c_str(), "wb");
}

PendingFile::~PendingFile() {
    if (committed_ || !created_) return;
    file_.close();
    std::remove(tempPath_.c_str());
}

bool PendingFile::commit() {
    if (!created_ || committed_ || !file_.close()) return false;
    // A rename replaces an existing target natively but fails on Windows, where
    // the old file has to go first.
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        std::remove(finalPath_.c_str());
        if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) return false;
    }
    committed_ = true;
    return true;
}
