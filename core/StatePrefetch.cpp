#include "core/StatePrefetch.h"

#include <algorithm>

#include "platform/Files.h"

namespace {

// Below this many files the walk's own looks cost less than starting threads.
constexpr std::size_t minPaths = 256;
// With the walk's thread, enough looks at once to keep two processors busy
// while some of them wait for the disk (on a cold cache a look reads the
// file's inode); more only contend for the same locks. Measured on two
// processors: three workers made a cold cycle over 3,000 files 1.3 ms faster
// than one, and a warm one 0.5 ms.
constexpr std::size_t maxWorkers = 3;
// Files per worker up to that: the archive method's warm rerun over 491 bases
// and 30 archives took 0.1-0.2 ms less with three workers than with two.
constexpr std::size_t pathsPerWorker = 128;
// Paths a worker claims at a time: few enough that the workers move through
// the list together, ahead of the walk.
constexpr std::size_t batch = 16;

} // namespace

void StatePrefetch::start(const std::vector<Target>& targets) {
    stop();
    if (targets.size() < minPaths) return;
    count_ = targets.size();
    items_ = std::make_unique<Item[]>(count_);
    // One copy of them all: a copy each would cost more than the looks save.
    std::size_t bytes = 0;
    for (const Target& target : targets)
        bytes += target.path.size() + 1;
    paths_.reserve(bytes);
    for (std::size_t i = 0; i < count_; ++i) {
        Item& item = items_[i];
        item.path = paths_.data() + paths_.size();
        item.folder = targets[i].folder;
        item.nameAt = targets[i].nameAt;
        paths_.append(targets[i].path);
        paths_.push_back('\0');
    }
    changesAtStart_ = platform::fileChanges();
    next_ = 0;
    stopping_ = false;
    const std::size_t workers = std::min(maxWorkers, count_ / pathsPerWorker);
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        workers_.emplace_back([this] { work(); });
}

void StatePrefetch::stop() {
    stopping_ = true;
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    items_.reset();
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
    item.found = item.folder ? item.folder->fileState(item.path, item.nameAt, item.state)
                             : platform::fileState(item.path, item.state);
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
