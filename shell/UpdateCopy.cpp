#include "shell/UpdateCopy.h"

#include <cstdio>
#include <cstring>

#include "shell/ControlSecurity.h"

namespace {

// "Zolk.run<process id>.upd" beside the program, or the mask of all such names.
bool copyPath(PathBuffer& path, const char* stem) {
    programDirectory(path, pathBufferSize, false);
    addSeparator(path);
    std::size_t used = std::strlen(path);
    int written = std::snprintf(path + used, pathBufferSize - used, "%s.upd", stem);
    return written > 0 && used + static_cast<std::size_t>(written) < pathBufferSize;
}

bool writeAll(HANDLE file, const Str& contents) {
    const char* at = contents.chars;
    std::size_t left = static_cast<std::size_t>(contents.length);
    while (left > 0) {
        DWORD chunk = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0) return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

UpdateCopy::UpdateCopy(const Str& contents, platform::FileTime lastWrite) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "Zolk.run%lu", GetCurrentProcessId());
    if (!copyPath(path_, stem)) {
        path_[0] = 0;
        return;
    }
    // A new file, never one that exists: nobody else can hold it open. Other
    // accounts may read and run it (should the program's replacement take on
    // its access list), never change it.
    DeleteFileA(path_);
    ControlSecurity readOnlyForOthers(GENERIC_READ | GENERIC_EXECUTE);
    OwnedHandle writer(CreateFileA(path_, GENERIC_WRITE, 0, readOnlyForOthers.attributes(),
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writer) {
        path_[0] = 0;
        return;
    }
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(lastWrite & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(lastWrite >> 32);
    bool written =
        writeAll(writer.get(), contents) && SetFileTime(writer.get(), nullptr, nullptr, &time);
    writer.reset();
    // Starting a program opens its file for reading and executing, which this
    // handle allows; writing, renaming or deleting it waits until it closes.
    if (written)
        file_.reset(CreateFileA(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

UpdateCopy::~UpdateCopy() {
    file_.reset();
    if (path_[0] && !kept_) DeleteFileA(path_);
}

void removeLeftoverCopies() {
    PathBuffer mask;
    if (copyPath(mask, "Zolk.run*")) deleteMatching(mask, [](const char*) {});
}
