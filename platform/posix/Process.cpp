/*
 * Tells the program about its own process (executable path, command line) and resolves names to
 * paths. absolutePath works on the text alone and does not ask whether the file exists, while
 * searchExecutable tests each candidate on disk. Where nothing is found, the lookups return an
 * empty string.
 */
#include "platform/Process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

void shareOneHeap() {
#if defined(M_ARENA_MAX)
    // glibc otherwise gives threads arenas of their own. The limit does not remove arenas that
    // exist already, so this belongs before the first threads.
    mallopt(M_ARENA_MAX, 1);
#endif
}

namespace {

// Removes "." and ".." parts of an absolute path.
std::string normalize(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // At the root ".." has nothing to remove: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    if (out.empty()) out = "/";
    // A final slash survives: "/a/b/../" gives "/a/". Links are not resolved, so ".." drops the
    // part written before it.
    if (path.size() > 1 && path.back() == '/' && out != "/") out += '/';
    return out;
}
} // namespace

std::string moduleFileName() {
    char buffer[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    // readlink adds no final zero; the length alone ends the text.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string processCommandLine() {
    // Read by the system's calls: a stream here would bring the C++ locales
    // into the program, and their start-up costs each run of it.
    std::string raw;
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            raw.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(fd);
    }
    std::string text;
    std::size_t i = 0;
    while (i < raw.size()) {
        // The kernel ends each argument with a zero byte, so an empty argument shows as two in a
        // row and is written as "".
        std::size_t end = raw.find('\0', i);
        if (end == std::string::npos) end = raw.size();
        std::string arg = raw.substr(i, end - i);
        if (!text.empty()) text += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        // A switch's value is quoted after its colon, as a Windows user writes
        // it ("/dir:\"a b\""): a switch inside quotes is not one.
        std::size_t colon = arg.find(':');
        // The first blank must come after the colon: /dir:a b becomes /dir:"a b", but /a b:c is
        // quoted whole.
        bool switchValue = quote && (arg[0] == '/' || arg[0] == '-') &&
                           colon != std::string::npos && arg.find_first_of(" \t") > colon;
        if (switchValue)
            text += arg.substr(0, colon + 1) + '"' + arg.substr(colon + 1) + '"';
        else
            text += quote ? '"' + arg + '"' : arg;
        i = end + 1;
    }
    return text;
}

std::string absolutePath(const char* name, const char* base) {
    std::string path;
    if (name[0] == '/') {
        path = name;
    } else if (name[0] == '~' && (name[1] == '/' || name[1] == 0)) {
        const char* home = std::getenv("HOME");
        path = std::string(home ? home : "") + (name + 1);
    } else {
        // A relative name is joined to `base`, or to the current folder when base is null or
        // empty.
        std::string b = base && *base ? base : "";
        if (b.empty()) {
            char cwd[PATH_MAX + 1];
            if (::getcwd(cwd, sizeof cwd)) b = cwd;
        }
        if (b.empty() || b.back() != '/') b += '/';
        path = b + name;
    }
    return normalize(path);
}

std::string searchExecutable(const char* name) {
    if (std::strchr(name, '/')) return {};
    const char* pathVar = std::getenv("PATH");
    if (!pathVar) return {};
    std::string paths = pathVar;
    std::size_t i = 0;
    while (i <= paths.size()) {
        std::size_t j = paths.find(':', i);
        if (j == std::string::npos) j = paths.size();
        std::string dir = paths.substr(i, j - i);
        // Empty PATH entries are skipped, not taken as the current folder.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            struct stat st {};
            // Folders can pass the X_OK test too, hence the check for a regular file.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        i = j + 1;
    }
    return {};
}

char pathSeparator() {
    return '/';
}

bool startsAsLocalPath(const char* text) {
    return text[0] == '/' || std::strncmp(text, "./", 2) == 0 ||
           std::strncmp(text, "../", 3) == 0 || std::strncmp(text, "~/", 2) == 0;
}

} // namespace platform
