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
    try {
        slot = std::make_shared<Slot>();
        std::thread([slot, work = std::move(work)]() mutable {
            Result result = work();
            std::lock_guard<std::mutex> guard(slot->lock);
            slot->result = std::move(result);
            slot->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt; // no thread for the work
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    std::unique_lock<std::mutex> guard(slot->lock);
    if (!slot->done.wait_for(guard, limit, [&] { return slot->result.has_value(); }))
        return std::nullopt;
    return slot->result;
}
