#include "platform/ProgramRun.h"

#include "platform/Files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// The parameters as a Windows program would see them: blank-separated, a
// double-quoted run kept together without its quotes.
std::vector<std::string> splitParameters(const char* text) {
    std::vector<std::string> out;
    const char* p = text ? text : "";
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                arg += *p;
        }
        out.push_back(arg);
    }
    return out;
}

// Owns the spawn attributes and file actions for one start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

} // namespace

void ProgramRunner::terminate(std::intptr_t process) {
    // The program leads a process group of its own, so what it started goes too.
    ::kill(-static_cast<pid_t>(process), SIGKILL);
}

bool ProgramRunner::run(const char* path, const char* parameters, const char* workFolder, bool,
                        std::uint32_t limitSeconds) {
    noteFileChange();
    std::vector<std::string> args = splitParameters(parameters);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path));
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (workFolder && *workFolder &&
        posix_spawn_file_actions_addchdir_np(&setup.actions, workFolder) != 0)
        return false;
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, path, &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;

    // The process stays unreaped (its id reserved) until after it is unpublished.
    bool waited = publish(pid);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (limitSeconds && std::chrono::steady_clock::now() >= deadline) {
            terminate(pid);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unpublish();
    return waited;
}

} // namespace platform
