#include "core/StatePrefetch.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Process.h"

namespace {

// Below this many files the walk's own looks cost less than starting threads.
constexpr std::size_t minPaths = 256;
// With the walk's thread, enough looks at once to keep two processors busy
// while some of them wait for the disk (on a cold cache a look reads the
// file's inode); more only contend for the same locks. Measured on two
// processors: three workers made a cold cycle over 3,000 files 1.3 ms faster
// than one, and a warm one 0.5 ms.
constexpr std::size_t maxWorkers = 3;
// Paths a worker claims at a time: few enough that the workers move through
// the list together, ahead of the walk.
constexpr std::size_t batch = 16;
// Folders held open at most; paths in further folders are looked at whole.
constexpr std::size_t maxFolders = 4;

} // namespace

void StatePrefetch::start(const std::vector<std::string_view>& paths) {
    stop();
    if (paths.size() < minPaths) return;
    count_ = paths.size();
    items_ = std::make_unique<Item[]>(count_);
    // One copy of them all: a copy each would cost more than the looks save.
    std::size_t bytes = 0;
    for (std::string_view path : paths)
        bytes += path.size() + 1;
    paths_.reserve(bytes);
    std::vector<std::string_view> folderNames;
    for (std::size_t i = 0; i < count_; ++i) {
        Item& item = items_[i];
        item.path = paths_.data() + paths_.size();
        paths_.append(paths[i]);
        paths_.push_back('\0');
        holdFolderOf(item, paths[i], folderNames);
    }
    changesAtStart_ = platform::fileChanges();
    next_ = 0;
    stopping_ = false;
    const std::size_t workers = std::min(maxWorkers, count_ / minPaths);
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

void StatePrefetch::holdFolderOf(Item& item, std::string_view path,
                                 std::vector<std::string_view>& names) {
    const char separators[] = {platform::pathSeparator(), '/', '\0'};
    const std::size_t cut = path.find_last_of(separators);
    if (cut == std::string_view::npos || cut == 0) return;
    const std::string_view folder = path.substr(0, cut);
    std::size_t k = 0;
    while (k < names.size() && names[k] != folder)
        ++k;
    if (k == names.size()) {
        if (names.size() == maxFolders) return;
        auto held = std::make_unique<platform::FolderLooks>();
        names.push_back(folder);
        // A folder that cannot be held keeps its place, so it is tried once.
        folders_.push_back(held->open(std::string(folder).c_str()) ? std::move(held) : nullptr);
    }
    if (!folders_[k]) return;
    item.folder = static_cast<std::uint32_t>(k);
    item.nameAt = static_cast<std::uint32_t>(cut + 1);
}

void StatePrefetch::stop() {
    stopping_ = true;
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    items_.reset();
    folders_.clear();
    paths_.clear();
    count_ = 0;
}

void StatePrefetch::work() {
    while (!stopping_) {
        const std::size_t first = next_.fetch_add(batch);
        if (first >= count_) return;
        const std::size_t end = std::min(count_, first + batch);
        for (std::size_t i = first; i < end && !stopping_; ++i)
            if (lookAt(items_[i]) == Claim::ended) return;
        // Lets a short-lived thread the cycle waits for (a folder check with
        // its time limit) run at once, rather than once this thread's time
        // slice is up: on two processors that wait took 2 ms in half the runs.
        std::this_thread::yield();
    }
}

StatePrefetch::Claim StatePrefetch::lookAt(Item& item) {
    unsigned char expected = unclaimed;
    if (!item.phase.compare_exchange_strong(expected, looking)) return Claim::taken;
    platform::LookAhead look(changesAtStart_);
    if (!look.began()) {
        // The process changed a file: no look taken now could be used.
        item.phase.store(unclaimed, std::memory_order_release);
        return Claim::ended;
    }
    item.found = item.folder == noFolder
                     ? platform::fileState(item.path, item.state)
                     : folders_[item.folder]->fileState(item.path, item.nameAt, item.state);
    item.phase.store(looked, std::memory_order_release);
    return Claim::looked;
}

StatePrefetch::Look StatePrefetch::take(std::size_t i, platform::FileState& out) {
    if (i >= count_) return Look::none;
    Item& item = items_[i];
    unsigned char phase = unclaimed;
    if (item.phase.compare_exchange_strong(phase, taken)) return Look::none;
    while (phase == looking) {
        // Rather than wait idle, look at a file no worker has reached.
        const std::size_t ahead = next_.fetch_add(1);
        if (ahead >= count_ || lookAt(items_[ahead]) != Claim::looked) std::this_thread::yield();
        phase = item.phase.load(std::memory_order_acquire);
    }
    if (phase != looked) return Look::none;
    item.phase.store(taken, std::memory_order_relaxed);
    if (platform::fileChanges() != changesAtStart_) return Look::none;
    if (!item.found) return Look::missing;
    out = item.state;
    return Look::found;
}
