#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Str.h"

// Paths live in zero-terminated buffers of this size (the Windows path limit).
// The helpers that write into one take it as a PathBuffer, so a pointer to a
// smaller buffer does not compile.
constexpr int pathBufferSize = 260;
using PathBuffer = char[pathBufferSize];

// The suffix of a file being written before it replaces its final name.
inline constexpr const char* tempSuffix = ".Zolk";

// Copies `length` characters of `text` (all of it without a length) into a path
// buffer, cutting what does not fit.
void storePath(PathBuffer& buffer, const char* text);
void storePath(PathBuffer& buffer, const char* text, std::size_t length);

// Copies into `buffer` the directory (without its final separator) of
// configDirectory when `preferConfig` is set and it is not empty, else of the
// program's executable.
void programDirectory(char* buffer, int bufferSize, bool preferConfig);

// True for addresses (HTTP, FTP, "zip-"), false for local and share paths: a text
// is a path when one of its first seven characters is a backslash, or, natively,
// when it starts as a local path ("/", "./", "../", "~/").
bool looksLikeUrl(const char* text);

// The separator addSeparator adds: "/" for URLs, the local one for paths.
char separatorFor(const char* text);
// Appends "/" to URLs and the local separator to paths, unless the text already
// ends with it; a path buffer that is full stays as it is.
void addSeparator(PathBuffer& path);
void addSeparator(Str& path);

// The absolute form of `name` relative to `baseFolder`. With `searchExecutable`
// and no such file, looks the name up on the system search path, then with
// ".EXE"; empty when both fail.
void fullPath(Str& out, const char* name, const char* baseFolder, bool searchExecutable);

// Appends ".Zolk" to a path buffer (cut to the buffer).
void appendTempSuffix(PathBuffer& path);
// With `success` 0 returns 0 and touches nothing. Otherwise cuts the suffix off
// `tempPath` (which then holds the final name), deletes a file of the final name
// (clearing read-only first) and renames the temporary file to it.
int commitTempFile(PathBuffer& tempPath, int success);
// Lists the files (not folders) matching the mask of `pathWithMask` in its
// folder: `folder` gets the folder with its trailing separator, `names` the
// names in the order the system lists them. False when the path has no
// separator.
bool listMatching(const char* pathWithMask, std::string& folder, std::vector<std::string>& names);
// Deletes every file matching the mask of `pathWithMask` in its folder (read-only
// cleared first), calling `deleted` with each file's name. Needs a separator in the
// path, else returns 0; otherwise returns 1, also when nothing matched.
int deleteMatching(const char* pathWithMask, const std::function<void(const char*)>& deleted);
// The same, deleting only the matching files whose name `allowed` accepts.
int deleteMatching(const char* pathWithMask, const std::function<void(const char*)>& deleted,
                   const std::function<bool(const char*)>& allowed);

// True when `name` matches `mask` ("*" any run, "?" any one character), without
// regard to case; "*.*" matches every name, as on Windows.
bool matchesMask(const char* name, const char* mask);
