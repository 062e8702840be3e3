#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/FileState.h"
#include "platform/FolderLooks.h"

// Looks at files on worker threads ahead of the walk that asks for them. On a
// cold cache each look reads the file's metadata (its inode, its MFT record)
// and costs far more processor time than a warm one; workers spread the looks
// over the processors while the walk prepares the list.
//
// Each path is looked at once, by a worker or by the walk: `take` claims a
// path no worker has reached, so a worker never holds a file open while the
// walk opens it (on Windows a look opens the file without sharing). A look is
// handed out only while the process has changed no file since the start
// (platform::fileChanges): what was seen before a change of its own may be
// stale, and a change by someone else is a change after the look. Once the
// process changes a file the workers look no further, and the change waits
// for a look in flight (platform::LookAhead), so none stands in its way.
//
// Threads: the owner's thread calls start, take and stop (a cache read ahead
// starts it on the reading thread, which the owner joins before its first
// take); a worker touches only the items it claimed and the shared counter.
// A take that waits for a worker's look meanwhile claims and looks at an item
// no one has reached, as a worker would.
class StatePrefetch {
  public:
    StatePrefetch() = default;
    StatePrefetch(const StatePrefetch&) = delete;
    StatePrefetch& operator=(const StatePrefetch&) = delete;
    ~StatePrefetch() { stop(); }

    // A file to look at: by its name (from path + nameAt) in `folder`, held
    // open by the caller for as long as the looks go on, or by its whole path
    // without one.
    struct Target {
        std::string_view path;
        const platform::FolderLooks* folder = nullptr;
        std::size_t nameAt = 0;
    };
    // Starts looking at `targets`, in their order; item i is targets[i]. Too
    // few to be worth a thread start nothing (take then answers none).
    void start(const std::vector<Target>& targets);
    // Ends the looks still to come, waits for the workers and forgets all.
    void stop();

    enum class Look {
        found,   // the file's state is in `out`
        missing, // the look found no file (or a folder)
        none,    // not looked at, or no longer to be trusted: look yourself
    };
    // The look at item `i`, at most once per item; waits while a worker is at it.
    Look take(std::size_t i, platform::FileState& out);

  private:
    enum Phase : unsigned char { unclaimed, looking, looked, taken };
    struct Item {
        const char* path = nullptr; // in paths_
        // The held folder the name is looked at in, and where the name begins.
        const platform::FolderLooks* folder = nullptr;
        std::size_t nameAt = 0;
        std::atomic<unsigned char> phase{unclaimed};
        bool found = false;
        platform::FileState state;
    };
    // A look at `item` unless someone claimed it: `ended` when the process
    // changed a file meanwhile (the item stays unclaimed).
    enum class Claim { looked, taken, ended };
    Claim lookAt(Item& item);
    void work();

    std::string paths_; // every path, each followed by a zero
    std::unique_ptr<Item[]> items_;
    std::size_t count_ = 0;
    std::uint64_t changesAtStart_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};
