#include "core/Paths.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/PathParts.h"
#include "core/Text.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace {

// Copies at most bufferSize - 1 characters and always terminates them, unless the size is zero or
// less, when nothing is written. `text` may go on past `length`, but must not overlap the buffer,
// because of memcpy.
void copyTruncated(char* buffer, int bufferSize, const char* text, std::size_t length) {
    if (bufferSize <= 0) return;
    std::size_t n = length < static_cast<std::size_t>(bufferSize - 1)
                        ? length
                        : static_cast<std::size_t>(bufferSize - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

} // namespace

char separatorFor(const char* text) {
    return looksLikeUrl(text) ? '/' : platform::pathSeparator();
}

void storePath(PathBuffer& buffer, const char* text) {
    storePath(buffer, text, std::strlen(text));
}

void storePath(PathBuffer& buffer, const char* text, std::size_t length) {
    copyTruncated(buffer, pathBufferSize, text, length);
}

void programDirectory(char* buffer, int bufferSize, bool preferConfig) {
    const char* source = preferConfig && configDirectory[0] ? configDirectory : moduleFileName;
    const char* last = std::strrchr(source, platform::pathSeparator());
    // A source without a separator gives an empty directory.
    std::size_t length = last ? static_cast<std::size_t>(last - source) : 0;
    copyTruncated(buffer, bufferSize, source, length);
}

bool looksLikeUrl(const char* text) {
    if (platform::startsAsLocalPath(text)) return false;
    for (int i = 0; i < 7 && text[i]; ++i) {
        if (text[i] == '\\') return false;
    }
    return true;
}

void addSeparator(PathBuffer& path) {
    std::size_t n = std::strlen(path);
    char separator = separatorFor(path);
    if (n > 0 && path[n - 1] == separator) return;
    // Both the separator and the terminator must fit: a path of 258 characters still gets its
    // separator, one of 259 does not.
    if (n + 1 >= static_cast<std::size_t>(pathBufferSize)) return;
    path[n] = separator;
    path[n + 1] = 0;
}

void addSeparator(Str& path) {
    char separator = separatorFor(path.chars);
    if (path.length > 0 && path.chars[path.length - 1] == separator) return;
    path.append(&separator, 1);
}

void fullPath(Str& out, const char* name, const char* baseFolder, bool searchExecutable) {
    std::string path = platform::absolutePath(name, baseFolder);
    // The search runs on the bare `name`, not on the absolute path, and replaces that path even
    // when nothing is found.
    if (searchExecutable && !platform::fileExists(path.c_str())) {
        path = platform::searchExecutable(name);
        if (path.empty()) path = platform::searchExecutable((std::string(name) + ".EXE").c_str());
    }
    out.assignText(path.c_str());
}

void appendTempSuffix(PathBuffer& path) {
    std::size_t n = std::strlen(path);
    std::size_t add = std::strlen(tempSuffix);
    if (n + add >= static_cast<std::size_t>(pathBufferSize)) return;
    // The extra byte is the suffix's terminator.
    std::memcpy(path + n, tempSuffix, add + 1);
}

int commitTempFile(PathBuffer& tempPath, int success) {
    if (!success) return 0;
    // tempPath is shortened in place below, so the name the file has on disk is kept here for the
    // rename.
    char temp[pathBufferSize];
    copyTruncated(temp, pathBufferSize, tempPath, std::strlen(tempPath));
    std::size_t n = std::strlen(tempPath);
    std::size_t suffix = std::strlen(tempSuffix);
    if (n >= suffix && std::strcmp(tempPath + n - suffix, tempSuffix) == 0)
        tempPath[n - suffix] = 0;
    if (platform::pathExists(tempPath)) {
        // Windows refuses to delete a read-only file.
        platform::setReadOnly(tempPath, false);
        platform::deleteFile(tempPath);
    }
    return platform::renameFile(temp, tempPath) ? 1 : 0;
}

bool listMatching(const char* pathWithMask, std::string& folder, std::vector<std::string>& names) {
    const char* mask = std::strrchr(pathWithMask, platform::pathSeparator());
    if (!mask) return false;
    // The separator stays on the folder, so that folder + name is a complete path.
    folder.assign(pathWithMask, static_cast<std::size_t>(mask - pathWithMask) + 1);
    ++mask;
    names.clear();
    platform::listDirectory(folder.c_str(), [&](const platform::DirectoryEntry& entry) {
        if (!entry.isDirectory && matchesMask(entry.name.c_str(), mask))
            names.push_back(entry.name);
        return true;
    });
    return true;
}

int deleteMatching(const char* pathWithMask, const std::function<void(const char*)>& deleted) {
    return deleteMatching(pathWithMask, deleted, nullptr);
}

int deleteMatching(const char* pathWithMask, const std::function<void(const char*)>& deleted,
                   const std::function<bool(const char*)>& allowed) {
    std::string folder;
    std::vector<std::string> names;
    if (!listMatching(pathWithMask, folder, names)) return 0;
    // The listing is finished before the first deletion, so the folder does not change while it is
    // being read.
    for (const auto& name : names) {
        if (allowed && !allowed(name.c_str())) continue;
        std::string path = folder + name;
        platform::setReadOnly(path.c_str(), false);
        // A file that cannot be deleted is passed over without a call to `deleted`, and the result
        // is still 1.
        if (platform::deleteFile(path.c_str()) && deleted) deleted(name.c_str());
    }
    return 1;
}

bool matchesMask(const char* name, const char* mask) {
    // The general match would ask for a real dot and so miss a name such as "README".
    if (std::strcmp(mask, "*.*") == 0) return true;
    return wildcardMatchNoCase(mask, name);
}
