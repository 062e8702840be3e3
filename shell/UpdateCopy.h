#pragma once
#include <windows.h>

#include "core/Paths.h"
#include "core/Str.h"
#include "platform/FileTime.h"
#include "shell/Handles.h"

// The private copy of "Zolk.upd" that is checked and started in its place.
// Anyone who can write to the anti-virus folder can change Zolk.upd between a
// check and its start; the copy is a new file beside the running program that
// only this account and SYSTEM may change, held open for reading while nobody
// may write, rename or delete it, so the file that is started is the one whose
// signature was checked. Its name ends in "upd": started, it replaces the
// program as such a copy does.
class UpdateCopy {
  public:
    // Writes `contents` to a new copy with the last-write time `lastWrite`
    // (the program it replaces takes that time on) and opens it; ready()
    // tells whether that worked.
    UpdateCopy(const Str& contents, platform::FileTime lastWrite);
    // Closes the copy and deletes it unless it was started.
    ~UpdateCopy();
    UpdateCopy(const UpdateCopy&) = delete;
    UpdateCopy& operator=(const UpdateCopy&) = delete;

    bool ready() const { return static_cast<bool>(file_); }
    const char* path() const { return path_; }
    // Open for reading, without sharing for writing or deleting.
    HANDLE file() const { return file_.get(); }
    // The copy was started and runs from its file: it stays.
    void keep() { kept_ = true; }

  private:
    PathBuffer path_{};
    OwnedHandle file_;
    bool kept_ = false;
};

// Deletes the copies left by earlier replacements (a started copy cannot
// delete its own file); those still in use stay.
void removeLeftoverCopies();
