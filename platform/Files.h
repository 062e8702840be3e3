#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileState.h"
#include "platform/FileTime.h"

namespace platform {

// Who else may open a file while this handle holds it. Windows enforces it;
// POSIX has no mandatory sharing, so there `none` behaves like `read`.
enum class Share { none, read, readWrite };

// An open file. Owns its handle; closes it on destruction. Not copyable.
class File {
  public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Opens an existing file for reading.
    bool openRead(const char* path, Share share);
    // Creates or truncates a file for writing, no sharing, normal attributes.
    bool create(const char* path);
    // Opens for reading and writing; creates the file when `createIfMissing`.
    bool openReadWrite(const char* path, bool createIfMissing, Share share);

    bool isOpen() const { return handle_ != invalid(); }
    void close();

    // Bytes read (0 at the end of the file), or -1 on an error.
    long long read(void* buffer, std::size_t count);
    // The same from `offset` on, in one call where the system allows it
    // (the file position is then left undefined).
    long long readAt(std::uint64_t offset, void* buffer, std::size_t count);
    // True when every byte was written.
    bool write(const void* data, std::size_t count);
    // Positioned write that leaves the file position alone where it can.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t count);
    bool seek(std::uint64_t offset);
    bool truncate(std::uint64_t size);
    bool size(std::uint64_t& out) const;
    bool lastWriteTime(FileTime& out) const;
    // The file's size, times and identity, taken from the open handle.
    bool state(FileState& out) const;
    // Sets creation (where the system keeps it), last-access and last-write times.
    bool setTimes(FileTime creation, FileTime access, FileTime write);
    // Writes what the system still holds of the file through to the disk.
    bool flush();

  private:
#ifdef _WIN32
    using Handle = void*;
    static Handle invalid() {
        return reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
    }
#else
    using Handle = int;
    static Handle invalid() {
        return -1;
    }
#endif
    Handle handle_ = invalid();
};

bool fileExists(const char* path);      // an existing file, not a folder
bool directoryExists(const char* path); // an existing folder
bool pathExists(const char* path);      // either
bool deleteFile(const char* path);
bool removeDirectory(const char* path);
bool createDirectory(const char* path);
// Renames; fails when the target exists (as on Windows), so callers delete first.
bool renameFile(const char* from, const char* to);
bool copyFile(const char* from, const char* to);
// Moves `from` over an existing `to` in one step: a reader sees either the old
// or the new file, never none. A read-only `to` is replaced as well.
bool replaceFile(const char* from, const char* to);
bool isReadOnly(const char* path);
bool setReadOnly(const char* path, bool readOnly);
bool fileLastWriteTime(const char* path, FileTime& out);
// The size of the file at `path`, looked up without opening it; false for a
// folder or a file that is not there.
bool fileSize(const char* path, std::uint64_t& out);
// The state of the file at `path`, where a checksum's read could open it: on
// Windows the file is opened for reading without sharing (so a file another
// process holds open fails, as the read would), natively it is looked up
// without opening. False for a folder.
bool fileState(const char* path, FileState& out);

// How many times this process has changed a file, removed a folder or changed
// a file's attributes through these functions, or started a program; what was
// seen of a file before a change may be stale after it. Any thread may ask.
std::uint64_t fileChanges();
// Counts a change about to be made; first waits for the looks ahead in flight.
void noteFileChange();

// One look at a file on a thread that looks ahead of the one that needs it:
// it begins only while the process has changed nothing since `since`, and a
// change waits until it ends (on Windows a look opens the file without
// sharing, which would fail a change of the same file made meanwhile).
class LookAhead {
  public:
    explicit LookAhead(std::uint64_t since);
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;
    bool began() const { return began_; }

  private:
    bool began_ = false;
};

// Asks the system to read the file at `path` into its cache in the background,
// for a read that follows soon: on a cold disk that read then finds it there.
// Natively a hint to the kernel; Windows offers no such hint for a file, and
// nothing is done there. Changes nothing, and a missing file is no error.
void readAhead(const char* path);

// The bytes this process may still write on the volume that holds `folder`.
bool freeSpace(const char* folder, std::uint64_t& bytes);
// Writes `files` (full paths) and the folder entries that name them through to
// the disk, so a power cut after it finds them whole. Natively one sync of the
// folder's file system serves them all (cheaper than one per file); Windows
// flushes each file.
bool flushToDisk(const char* folder, const std::vector<std::string>& files);

// File attributes as Windows numbers them; natively read-only and folder are
// derived from the file's mode. invalidFileAttributes when the path is absent.
constexpr std::uint32_t invalidFileAttributes = 0xFFFFFFFFu;
constexpr std::uint32_t attributeReadOnly = 0x01;
constexpr std::uint32_t attributeDirectory = 0x10;
constexpr std::uint32_t attributeNormal = 0x80;
std::uint32_t fileAttributes(const char* path);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    std::uint64_t size = 0;
    FileTime lastWrite = 0;
};
// Calls `visit` for every entry of `folder` except "." and ".."; the walk stops
// when it returns false. Returns false when the folder cannot be read.
bool listDirectory(const char* folder, const std::function<bool(const DirectoryEntry&)>& visit);
// The names of every entry of `folder` except "." and "..", without a look at
// each (listDirectory's sizes and times cost a stat per entry natively).
// False when the folder cannot be read.
bool listNames(const char* folder, std::vector<std::string>& names);

} // namespace platform
