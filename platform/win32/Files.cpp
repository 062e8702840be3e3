/*
 * Carries out file and folder work through the ANSI Win32 calls, either on a handle that a File
 * owns or directly on a path. A File holds at most one handle: opening closes the previous one
 * first, and a move leaves the source invalid. Operations that can alter a file's data, name or
 * attributes call noteFileChange before they try, so a failed attempt is announced too. Times
 * travel as one 64-bit number and are split into Win32 halves only at the system call. Results
 * come back as bool or a count, with out parameters filled only on success.
 */
#include "platform/Files.h"
#include "platform/FolderLooks.h"

#include <utility>
#include <windows.h>

namespace platform {

namespace {

FileTime fromFiletime(const FILETIME& ft) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME toFiletime(FileTime t) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return ft;
}

DWORD shareMode(Share share) {
    switch (share) {
    case Share::none:
        return 0;
    case Share::read:
        return FILE_SHARE_READ;
    case Share::readWrite:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    return 0;
}

// Windows handles are closed with CloseHandle; FindFirstFile handles with FindClose.
struct FindHandle {
    HANDLE h;
    ~FindHandle() {
        // A failed search leaves INVALID_HANDLE_VALUE here, which must not reach FindClose.
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    }
};

} // namespace

FileTime currentFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return fromFiletime(ft);
}

// The source is left invalid, so its destructor cannot close the handle that now belongs here.
File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, invalid())) {}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the very handle it is meant to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalid());
    }
    return *this;
}

// May be called repeatedly: the handle becomes invalid after the first call, so it is not closed
// twice.
void File::close() {
    if (isOpen()) CloseHandle(handle_);
    handle_ = invalid();
}

// The file must exist. Share::none asks for sole use, so the open fails while another handle is
// reading or writing the file.
bool File::openRead(const char* path, Share share) {
    close();
    handle_ = CreateFileA(path, GENERIC_READ, shareMode(share), nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return isOpen();
}

// CREATE_ALWAYS empties a file that already exists. The handle is write-only and nobody else can
// open the file until it is closed.
bool File::create(const char* path) {
    noteFileChange();
    close();
    handle_ =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return isOpen();
}

// Existing contents are kept in both modes; createIfMissing only decides whether a missing file is
// made or is a failure.
bool File::openReadWrite(const char* path, bool createIfMissing, Share share) {
    noteFileChange();
    close();
    handle_ =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, shareMode(share), nullptr,
                    createIfMissing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return isOpen();
}

// Makes one system call of at most 0x40000000 bytes (1 GiB), so a larger request returns a short
// count and the caller must call again. 0 is the end of the file, -1 a failure.
long long File::read(void* buffer, std::size_t count) {
    DWORD done = 0;
    DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    if (!ReadFile(handle_, buffer, want, &done, nullptr)) return -1;
    return done;
}

bool File::write(const void* data, std::size_t count) {
    noteFileChange();
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD done = 0;
        // A successful write of nothing would repeat forever, so it counts as failure. Pieces
        // written before a failure stay in the file.
        if (!WriteFile(handle_, p, want, &done, nullptr) || done == 0) return false;
        p += done;
        count -= done;
    }
    return true;
}

// The OVERLAPPED only carries the offset here; the call still waits for the data. On such a
// synchronous handle it also moves the file position that read and write continue from.
long long File::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD done = 0;
    // With an explicit offset, a read starting at or past the end fails with ERROR_HANDLE_EOF. It
    // is turned into 0 so that callers see the same end as with read.
    if (!ReadFile(handle_, buffer, want, &done, &ov))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return done;
}

bool File::writeAt(std::uint64_t offset, const void* data, std::size_t count) {
    noteFileChange();
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        // Rebuilt for each piece because offset advances with what was written. Offset 0x100000010
        // splits into Offset 0x10 and OffsetHigh 1.
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD done = 0;
        if (!WriteFile(handle_, p, want, &done, &ov) || done == 0) return false;
        p += done;
        offset += done;
        count -= done;
    }
    return true;
}

bool File::seek(std::uint64_t offset) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_, li, nullptr, FILE_BEGIN) != 0;
}

// Leaves the file position at the new end. A size beyond the current end lengthens the file
// instead.
bool File::truncate(std::uint64_t size) {
    noteFileChange();
    return seek(size) && SetEndOfFile(handle_) != 0;
}

bool File::size(std::uint64_t& out) const {
    LARGE_INTEGER li;
    if (!GetFileSizeEx(handle_, &li)) return false;
    out = static_cast<std::uint64_t>(li.QuadPart);
    return true;
}

bool File::lastWriteTime(FileTime& out) const {
    FILETIME write;
    if (!GetFileTime(handle_, nullptr, nullptr, &write)) return false;
    out = fromFiletime(write);
    return true;
}

bool File::state(FileState& out) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_, &info)) return false;
    out.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    out.lastWrite = fromFiletime(info.ftLastWriteTime);
    out.volume = info.dwVolumeSerialNumber;
    // The index identifies a file only within its volume, so it has to be compared together with
    // the serial number.
    out.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    // The change time moves with every write, rename and attribute change; a
    // file system that keeps none (FAT) leaves it 0 and the other parts decide.
    FILE_BASIC_INFO basic{};
    out.change = GetFileInformationByHandleEx(handle_, FileBasicInfo, &basic, sizeof basic)
                     ? static_cast<FileTime>(basic.ChangeTime.QuadPart)
                     : 0;
    return true;
}

// Opens with no sharing, so a file that someone else is reading or writing gives false, just as a
// missing one does.
bool fileState(const char* path, FileState& out) {
    File file;
    return file.openRead(path, Share::none) && file.state(out);
}

bool File::setTimes(FileTime creation, FileTime access, FileTime write) {
    noteFileChange();
    FILETIME c = toFiletime(creation), a = toFiletime(access), w = toFiletime(write);
    return SetFileTime(handle_, &c, &a, &w) != 0;
}

// Windows flushes only through a handle with write access, so this fails after openRead.
bool File::flush() {
    return FlushFileBuffers(handle_) != 0;
}

FolderLooks::~FolderLooks() = default;

// Nothing is held for the folder on this system: open always succeeds, and each look goes by its
// full path.
bool FolderLooks::open(const char*) {
    return true;
}

bool FolderLooks::fileState(const char* path, std::size_t, FileState& out) const {
    return platform::fileState(path, out);
}

bool fileExists(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool pathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool deleteFile(const char* path) {
    noteFileChange();
    return DeleteFileA(path) != 0;
}
bool removeDirectory(const char* path) {
    noteFileChange();
    return RemoveDirectoryA(path) != 0;
}
bool createDirectory(const char* path) {
    // Not counted: a new folder changes no file a look saw (a folder looks
    // like no file), and no open file stands in its way.
    return CreateDirectoryA(path, nullptr) != 0;
}
bool renameFile(const char* from, const char* to) {
    noteFileChange();
    // Fails when the target already exists; replaceFile is the call that overwrites.
    return MoveFileA(from, to) != 0;
}
bool copyFile(const char* from, const char* to) {
    noteFileChange();
    // FALSE lets the copy overwrite an existing target.
    return CopyFileA(from, to, FALSE) != 0;
}

bool replaceFile(const char* from, const char* to) {
    noteFileChange();
    DWORD attributes = GetFileAttributesA(to);
    // A read-only target would make the replacing move fail, so the attribute is cleared first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(to, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool isReadOnly(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool setReadOnly(const char* path, bool readOnly) {
    noteFileChange();
    // The current attributes are read first so that hidden, system and other bits survive the
    // change.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY)
                          : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return SetFileAttributesA(path, attributes) != 0;
}

// Asks by path without opening the file, so another program's exclusive open does not get in the
// way. Folders are accepted too, unlike in fileSize.
bool fileLastWriteTime(const char* path, FileTime& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    out = fromFiletime(data.ftLastWriteTime);
    return true;
}

bool fileSize(const char* path, std::uint64_t& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    out = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// A missing path yields INVALID_FILE_ATTRIBUTES (0xFFFFFFFF), which callers must test before
// looking at single bits.
std::uint32_t fileAttributes(const char* path) {
    return GetFileAttributesA(path);
}

bool listDirectory(const char* folder, const std::function<bool(const DirectoryEntry&)>& visit) {
    std::string pattern = folder;
    // "C:\data" becomes "C:\data\*"; an empty folder becomes "*", the current directory.
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA data;
    FindHandle find{FindFirstFileA(pattern.c_str(), &data)};
    // An empty drive root has no "." entry, so nothing matches there: that is a successful empty
    // listing. Other errors, such as a missing folder, give false.
    if (find.h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        DirectoryEntry entry;
        entry.name = data.cFileName;
        if (entry.name == "." || entry.name == "..") continue;
        entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entry.lastWrite = fromFiletime(data.ftLastWriteTime);
        // A visitor that returns false ends the listing early, which still counts as success.
        if (!visit(entry)) break;
    } while (FindNextFileA(find.h, &data));
    return true;
}

bool listNames(const char* folder, std::vector<std::string>& names) {
    return listDirectory(folder, [&names](const DirectoryEntry& entry) {
        // Names are added after whatever the vector already holds.
        names.push_back(entry.name);
        return true;
    });
}

bool freeSpace(const char* folder, std::uint64_t& bytes) {
    ULARGE_INTEGER available{};
    // The first figure is what the calling user may still use, which a disk quota can make smaller
    // than the volume's free space.
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}

void readAhead(const char* /*path*/) {}

bool flushToDisk(const char* /*folder*/, const std::vector<std::string>& files) {
    // Renames went through with MOVEFILE_WRITE_THROUGH; the files' data needs
    // a flush of its own. Another process may hold a file open for reading:
    // a shared handle still flushes.
    bool ok = true;
    // One failure does not stop the loop: the remaining files are still flushed and the result
    // reports that something failed. An empty list succeeds.
    for (const std::string& path : files) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            ok = false;
            continue;
        }
        if (!FlushFileBuffers(h)) ok = false;
        CloseHandle(h);
    }
    return ok;
}

} // namespace platform
