#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// An open C stream. Owns it; closes it on destruction. Not copyable.
class StdFile {
  public:
    StdFile() = default;
    ~StdFile() { close(); }
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;

    bool open(const char* path, const char* mode) {
        close();
        file_ = std::fopen(path, mode);
        return file_ != nullptr;
    }
    bool isOpen() const { return file_ != nullptr; }
    // False when buffered data could not be written out.
    bool close() {
        if (!file_) return true;
        bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

    // Bytes read, fewer than `count` only at the end of the file; -1 on an error.
    long long read(void* buffer, std::size_t count) {
        if (!file_) return -1;
        std::size_t got = std::fread(buffer, 1, count, file_);
        if (got < count && std::ferror(file_)) return -1;
        return static_cast<long long>(got);
    }
    // Moves to `offset` from the start. The C library takes a long, which is
    // 32 bits on Windows, so far positions are reached in steps.
    bool seek(std::uint64_t offset) {
        constexpr std::uint64_t step = std::uint64_t{1} << 30;
        // One absolute move where it fits: the C library then stays within
        // its buffer when the place is already read in, without a system call.
        if (file_ && offset < step)
            return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
        if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
        while (offset > 0) {
            std::uint64_t now = offset < step ? offset : step;
            if (std::fseek(file_, static_cast<long>(now), SEEK_CUR) != 0) return false;
            offset -= now;
        }
        return true;
    }
    // The file's length, by a move to its end (the position is left there).
    bool size(std::uint64_t& out) {
        if (!file_) return false;
#ifdef _WIN32
        if (_fseeki64(file_, 0, SEEK_END) != 0) return false;
        const long long at = _ftelli64(file_);
#else
        if (fseeko(file_, 0, SEEK_END) != 0) return false;
        const long long at = ftello(file_);
#endif
        if (at < 0) return false;
        out = static_cast<std::uint64_t>(at);
        return true;
    }
    bool write(const void* data, std::size_t count) {
        return file_ && std::fwrite(data, 1, count, file_) == count;
    }

  private:
    std::FILE* file_ = nullptr;
};
