#include "update/cycle/FolderReachable.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Files.h"

namespace {

// Shared by the waiting cycle and the probe; whichever ends last frees it.
struct Probe {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::uint32_t attributes = platform::invalidFileAttributes;
};

} // namespace

std::uint32_t folderReachable(const char* path, std::uint32_t limitMs) {
    if (limitMs == 0) return platform::fileAttributes(path);
    auto probe = std::make_shared<Probe>();
    std::thread([probe, target = std::string(path)] {
        std::uint32_t attributes = platform::fileAttributes(target.c_str());
        std::lock_guard<std::mutex> guard(probe->lock);
        probe->attributes = attributes;
        probe->finished = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(probe->lock);
    if (!probe->done.wait_for(guard, std::chrono::milliseconds(limitMs),
                              [&] { return probe->finished; }))
        return platform::invalidFileAttributes;
    return probe->attributes;
}
