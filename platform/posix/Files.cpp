/*
 * Implements files, folder listings and whole-path operations on POSIX calls. A File owns one
 * descriptor and passes it on by move, while the free functions look a path up anew on each call.
 * Times leave this code as FileTime, 100 ns ticks counted from 1601, and are converted in
 * fromTimespec and toTimespec. Operations that can alter or remove what an earlier look saw call
 * noteFileChange before their system call, and new ones must do the same. Failures come back as
 * return values; nothing here throws on a failed system call.
 */
#include "platform/Files.h"
#include "platform/FolderLooks.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr std::uint64_t ticksPerSecond = 10000000ULL;
constexpr std::uint64_t epochDifference = 11644473600ULL; // 1601 to 1970, seconds

// 1970-01-01 00:00 gives 11644473600 * 10000000 = 116444736000000000. A negative tv_sec wraps in
// the cast and wraps back in the sum, so times between 1601 and 1970 convert too.
FileTime fromTimespec(const timespec& ts) {
    return (static_cast<std::uint64_t>(ts.tv_sec) + epochDifference) * ticksPerSecond +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

// Seconds before 1970 are clamped to 0, though the fraction is kept. One tick is 100 ns, so a
// round trip drops up to 99 ns.
timespec toTimespec(FileTime t) {
    timespec ts{};
    std::uint64_t seconds = t / ticksPerSecond;
    ts.tv_sec = static_cast<time_t>(seconds >= epochDifference ? seconds - epochDifference : 0);
    ts.tv_nsec = static_cast<long>((t % ticksPerSecond) * 100);
    return ts;
}

// stat follows symbolic links: callers see the target, and a dangling link counts as a failure.
bool statPath(const char* path, struct stat& st) {
    return ::stat(path, &st) == 0;
}

} // namespace

FileTime currentFileTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return fromTimespec(ts);
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the file it is meant to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalid());
    }
    return *this;
}

void File::close() {
    if (isOpen()) ::close(handle_);
    // Forgetting the descriptor makes a second close harmless; the number may by then belong to
    // another file.
    handle_ = invalid();
}

bool File::openRead(const char* path, Share) {
    close();
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // open() with O_RDONLY succeeds on a folder, so folders are turned away here. handle_ is set
    // only afterwards, which leaves the File closed on each failure.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

bool File::create(const char* path) {
    noteFileChange();
    close();
    // An existing file is emptied, not refused. The handle can only write, and the umask may
    // narrow 0644.
    handle_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return isOpen();
}

bool File::openReadWrite(const char* path, bool createIfMissing, Share) {
    noteFileChange();
    close();
    // No O_TRUNC: existing content stays. The mode counts only when the file is created.
    handle_ = ::open(path, O_RDWR | O_CLOEXEC | (createIfMissing ? O_CREAT : 0), 0644);
    return isOpen();
}

// May return fewer bytes than asked; 0 means the end of the file and -1 an error. A read
// interrupted by a signal is repeated.
long long File::read(void* buffer, std::size_t count) {
    for (;;) {
        ssize_t n = ::read(handle_, buffer, count);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

bool File::write(const void* data, std::size_t count) {
    noteFileChange();
    const char* p = static_cast<const char*>(data);
    // The system may take only part of the data, so the rest is offered again. After false, an
    // unknown part may already be in the file.
    while (count > 0) {
        ssize_t n = ::write(handle_, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long long File::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    for (;;) {
        // pread leaves the file position alone, so this can be mixed with read and seek.
        ssize_t n = ::pread(handle_, buffer, count, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t count) {
    noteFileChange();
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::pwrite(handle_, p, count, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        // The offset must advance with p, or the rest after a short write would overwrite the
        // first part.
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::seek(std::uint64_t offset) {
    return ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool File::truncate(std::uint64_t size) {
    noteFileChange();
    // Growing a file this way fills the new part with zeros; the file position does not move.
    return ::ftruncate(handle_, static_cast<off_t>(size)) == 0;
}

bool File::size(std::uint64_t& out) const {
    struct stat st {};
    if (fstat(handle_, &st) != 0) return false;
    out = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool File::lastWriteTime(FileTime& out) const {
    struct stat st {};
    if (fstat(handle_, &st) != 0) return false;
    out = fromTimespec(st.st_mtim);
    return true;
}

namespace {

void fillState(const struct stat& st, FileState& out) {
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.lastWrite = fromTimespec(st.st_mtim);
    // ctime is the last change of content or metadata, not the creation. setTimes cannot set it
    // back, so it shows a change even where lastWrite was restored.
    out.change = fromTimespec(st.st_ctim);
    // Device and inode together identify the file, whatever path led to it.
    out.volume = static_cast<std::uint64_t>(st.st_dev);
    out.index = static_cast<std::uint64_t>(st.st_ino);
}

} // namespace

bool File::state(FileState& out) const {
    struct stat st {};
    if (fstat(handle_, &st) != 0) return false;
    fillState(st, out);
    return true;
}

bool fileState(const char* path, FileState& out) {
    struct stat st {};
    if (!statPath(path, st) || S_ISDIR(st.st_mode)) return false;
    fillState(st, out);
    return true;
}

bool File::setTimes(FileTime, FileTime access, FileTime write) {
    noteFileChange();
    // POSIX keeps no creation time.
    timespec times[2] = {toTimespec(access), toTimespec(write)};
    // futimens takes the access time first, then the write time.
    return futimens(handle_, times) == 0;
}

bool File::flush() {
    return ::fsync(handle_) == 0;
}

FolderLooks::~FolderLooks() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool FolderLooks::open(const char* folder) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    // O_PATH gives a descriptor good only for lookups, which needs no read permission on the
    // folder. O_DIRECTORY makes anything else fail.
    handle_ = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return handle_ >= 0;
}

bool FolderLooks::fileState(const char* path, std::size_t nameAt, FileState& out) const {
    struct stat st {};
    // Only the part from nameAt on is looked up, relative to the open folder: "/a/b/c.txt" with
    // nameAt 5 asks for "c.txt". That part must not start with a slash, or the system would ignore
    // the folder handle.
    if (handle_ < 0 || ::fstatat(static_cast<int>(handle_), path + nameAt, &st, 0) != 0 ||
        S_ISDIR(st.st_mode))
        return false;
    fillState(st, out);
    return true;
}

bool fileExists(const char* path) {
    struct stat st {};
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const char* path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool pathExists(const char* path) {
    struct stat st {};
    return statPath(path, st);
}

bool deleteFile(const char* path) {
    noteFileChange();
    return ::unlink(path) == 0;
}
bool removeDirectory(const char* path) {
    noteFileChange();
    return ::rmdir(path) == 0;
}
bool createDirectory(const char* path) {
    // Not counted: a new folder changes no file a look saw (a folder looks
    // like no file), and no open file stands in its way.
    return ::mkdir(path, 0755) == 0;
}

bool renameFile(const char* from, const char* to) {
    noteFileChange();
    // rename() would silently replace an existing target, so one is refused here; replaceFile is
    // the variant that overwrites.
    if (pathExists(to)) return false;
    return ::rename(from, to) == 0;
}

bool replaceFile(const char* from, const char* to) {
    noteFileChange();
    // The target's name switches to the new file in one step. Both paths must be on the same file
    // system, or the call fails.
    return ::rename(from, to) == 0;
}

bool copyFile(const char* from, const char* to) {
    noteFileChange();
    File in;
    if (!in.openRead(from, Share::read)) return false;
    File out;
    if (!out.create(to)) return false;
    char buffer[65536];
    for (;;) {
        long long n = in.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (!out.write(buffer, static_cast<std::size_t>(n))) return false;
    }
    FileTime t = 0;
    // Set after the last write, since each write renews the modification time. A failure here does
    // not fail the copy.
    if (in.lastWriteTime(t)) out.setTimes(t, t, t);
    return true;
}

bool isReadOnly(const char* path) {
    struct stat st {};
    // Read-only means that nobody has a write bit: 0444 is, 0464 is not.
    return statPath(path, st) && (st.st_mode & 0222) == 0;
}

bool setReadOnly(const char* path, bool readOnly) {
    noteFileChange();
    struct stat st {};
    if (!statPath(path, st)) return false;
    // Setting clears all three write bits, clearing gives back only the owner's: 0664 becomes
    // 0444, then 0644.
    mode_t mode = readOnly ? (st.st_mode & ~0222) : (st.st_mode | 0200);
    return ::chmod(path, mode & 07777) == 0;
}

bool fileLastWriteTime(const char* path, FileTime& out) {
    struct stat st {};
    if (!statPath(path, st)) return false;
    out = fromTimespec(st.st_mtim);
    return true;
}

bool fileSize(const char* path, std::uint64_t& out) {
    struct stat st {};
    if (!statPath(path, st) || S_ISDIR(st.st_mode)) return false;
    out = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::uint32_t fileAttributes(const char* path) {
    struct stat st {};
    if (!statPath(path, st)) return invalidFileAttributes;
    std::uint32_t attributes = S_ISDIR(st.st_mode) ? attributeDirectory : 0;
    if ((st.st_mode & 0222) == 0) attributes |= attributeReadOnly;
    // A plain writable file has no bits set and is reported as attributeNormal.
    return attributes ? attributes : attributeNormal;
}

bool listDirectory(const char* folder, const std::function<bool(const DirectoryEntry&)>& visit) {
    DIR* dir = ::opendir(folder);
    if (!dir) return false;
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    while (dirent* d = ::readdir(dir)) {
        DirectoryEntry entry;
        entry.name = d->d_name;
        if (entry.name == "." || entry.name == "..") continue;
        struct stat st {};
        // An entry that cannot be examined, such as a dangling link, is still visited, with the
        // entry's default values.
        if (statPath((base + entry.name).c_str(), st)) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.size = static_cast<std::uint64_t>(st.st_size);
            entry.lastWrite = fromTimespec(st.st_mtim);
        }
        // A visitor that returns false ends the listing early; the result is still true.
        if (!visit(entry)) break;
    }
    ::closedir(dir);
    return true;
}

bool listNames(const char* folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder);
    if (!dir) return false;
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        // Names are appended; what the vector held before stays.
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return true;
}

bool freeSpace(const char* folder, std::uint64_t& bytes) {
    struct statvfs vfs {};
    if (::statvfs(folder, &vfs) != 0) return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

void readAhead(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

bool flushToDisk(const char* folder, const std::vector<std::string>& /*files*/) {
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // syncfs writes out the whole file system that holds the folder, so the list of files is not
    // needed.
    bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace platform
