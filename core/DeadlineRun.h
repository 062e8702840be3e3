#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// Runs `work` on a detached thread of its own and waits at most `limit` for
// its result: the result, or nothing when the time ran out or no thread could
// be made. A late `work` is abandoned, not stopped: it finishes on its own
// thread and its result is dropped, so a call that hangs (a network share, a
// silent server) cannot hold the caller. Whatever `work` touches must be its
// own, captured by value or shared through a shared_ptr, since the caller may
// have gone by the time it ends.
template <class Result, class Work>
std::optional<Result> runWithDeadline(std::chrono::milliseconds limit, Work work) {
    // Shared by the waiting caller and the thread; whichever ends last frees it.
    struct Slot {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Result> result;
    };
    std::shared_ptr<Slot> slot;
    std::unique_lock<std::mutex> guard;
    try {
        slot = std::make_shared<Slot>();
        // Held until the wait below, so the thread cannot end before it is
        // detached. Built with MinGW (winpthreads) on a loaded machine, a
        // thread that ended that early now and then left the next thread made
        // to end at once without running its work: the internet check right
        // after a folder check never ran, and its caller waited out the
        // whole limit.
        guard = std::unique_lock<std::mutex>(slot->lock);
        std::thread([slot, work = std::move(work)]() mutable {
            { std::lock_guard<std::mutex> detached(slot->lock); }
            Result result = work();
            std::lock_guard<std::mutex> hold(slot->lock);
            slot->result = std::move(result);
            slot->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt; // no thread for the work, or no lock
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!slot->done.wait_for(guard, limit, [&] { return slot->result.has_value(); }))
        return std::nullopt;
    return slot->result;
}
