/*
 * Output is built in a neighbouring temporary file, which commit closes and renames. The flags
 * created_ and committed_ tell the destructor whether a temporary file remains to delete, so it
 * also cleans up after a failed commit.
 */
#include "libs/lzma/PendingFile.h"

#include <cstdio>
#include <cstring>

PendingFile::PendingFile(const char* finalPath) {
    std::size_t length = std::strlen(finalPath);
    finalPath_.reset(static_cast<char*>(std::malloc(length + 1)));
    // Six extra bytes hold the five characters of ".part" and the terminating zero.
    tempPath_.reset(static_cast<char*>(std::malloc(length + 6)));
    if (!finalPath_ || !tempPath_) return;
    std::memcpy(finalPath_.get(), finalPath, length + 1);
    std::memcpy(tempPath_.get(), finalPath, length);
    std::memcpy(tempPath_.get() + length, ".part", 6);
    created_ = file_.open(tempPath_.get(), "wb");
}

PendingFile::~PendingFile() {
    if (committed_ || !created_) return;
    // Windows refuses to delete a file that is still open this way.
    file_.close();
    std::remove(tempPath_.get());
}

bool PendingFile::commit() {
    if (!created_ || committed_ || !file_.close()) return false;
    // A rename replaces an existing target natively but fails on Windows, where
    // the old file has to go first.
    if (std::rename(tempPath_.get(), finalPath_.get()) != 0) {
        std::remove(finalPath_.get());
        if (std::rename(tempPath_.get(), finalPath_.get()) != 0) return false;
    }
    committed_ = true;
    return true;
}
