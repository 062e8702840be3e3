/*
 * Builds temporary file names and claims one by creating it empty, trying successive numbers from
 * a random start.
 */
#include "platform/TempFiles.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace platform {

// The same shape as on Windows: prefix (three characters at most), four hex
// digits of the number, ".tmp".
std::string uniqueFileName(const char* folder, const char* prefix, unsigned number) {
    std::string name = folder;
    if (!name.empty() && name.back() != '/') name += '/';
    char tail[16];
    std::snprintf(tail, sizeof tail, "%X.tmp", number & 0xFFFFu);
    return name + std::string(prefix).substr(0, 3) + tail;
}

bool createUniqueFile(const char* folder, const char* prefix, unsigned& number, std::string& path) {
    noteFileChange();
    std::random_device seed;
    unsigned start = (seed() & 0xFFFEu) + 1;
    for (unsigned i = 0; i < 0xFFFFu; ++i) {
        // Stays within 1 to 0xFFFF, so 0 never comes up and no number repeats: from start 0xFFFF,
        // i = 1 gives 0xFFFF % 0xFFFF + 1 = 1.
        unsigned n = ((start + i - 1) % 0xFFFFu) + 1;
        std::string candidate = uniqueFileName(folder, prefix, n);
        // O_EXCL makes the test and the creation one step, so two processes cannot claim the same
        // name.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            number = n;
            path = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace platform
