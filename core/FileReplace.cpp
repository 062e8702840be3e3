#include "core/FileReplace.h"

#include <mutex>
#include <string>

#include "core/Paths.h"
#include "platform/Files.h"

namespace {
// Two threads saving the same file would share its temporary name; one of them
// could move the other's half-written text into place.
std::mutex replaceLock;
} // namespace

int writeFileReplacing(const Str& text, const char* fileName, const platform::FileTime* time) {
    std::string temp = std::string(fileName) + tempSuffix;
    std::lock_guard<std::mutex> guard(replaceLock);
    bool ok;
    {
        platform::File file;
        ok = file.create(temp.c_str()) &&
             file.write(text.chars, static_cast<std::size_t>(text.length));
        if (ok && time) ok = file.setTimes(*time, *time, *time);
        if (ok) ok = file.flush();
    }
    if (ok) ok = platform::replaceFile(temp.c_str(), fileName);
    if (!ok) platform::deleteFile(temp.c_str());
    return ok ? 1 : 0;
}

int copyFileReplacing(const char* from, const char* to) {
    std::string temp = std::string(to) + tempSuffix;
    if (platform::copyFile(from, temp.c_str()) && platform::replaceFile(temp.c_str(), to)) return 1;
    platform::deleteFile(temp.c_str());
    return 0;
}
