#include "update/engine/UpdateEngine.h"

#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/CycleFileStates.h"
#include "update/cycle/UpdateMethods.h"
#include "update/log/Log.h"

UpdateEngine::UpdateEngine(CycleEvents& events, UpdateMethods* methods)
    : events_(events), methods_(methods ? methods : &engineMethods()) {}

void UpdateEngine::readCacheAhead() {
    // A cycle opens the file-state cache first thing: on a cold disk it is
    // read meanwhile, while the program starts.
    PathBuffer cache;
    fileStateCacheName(cache);
    platform::readAhead(cache);
}

void UpdateEngine::prepareCycle() {
    if (running_) return;
    // A cycle that has just ended may still be closing the cache.
    wait();
    PathBuffer cache;
    fileStateCacheName(cache);
    if (cache[0]) fileStates_.openAhead(cache);
    // The cycle ends by writing local times (the status file): the zone is
    // read now, while the looks go on, not after them.
    platform::loadTimeZone();
}

UpdateEngine::~UpdateEngine() {
    wait();
}

void UpdateEngine::start(bool startup) {
    if (running_) return;
    std::lock_guard<std::mutex> guard(threadLock_);
    if (running_) return;
    // A finished thread stays joinable until it is joined, and assigning over a joinable
    // std::thread terminates the program.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    stopAsked_ = false;
    {
        std::lock_guard<std::mutex> ending(endLock_);
        // Cleared before the new thread exists: a waitFor() right after start() must not see the
        // previous cycle's true.
        ended_ = false;
    }
    thread_ = std::thread([this, startup] {
        runCycle(startup);
        std::lock_guard<std::mutex> ending(endLock_);
        ended_ = true;
        endSignal_.notify_all();
    });
}

void UpdateEngine::stop() {
    {
        // Whole, so that a cycle taking up the stop sees all of it or none.
        std::lock_guard<std::mutex> guard(cycleLock_);
        log_.event(LogKind::text, messageText(message::stoppedByUser), 0, nullptr);
        log_.setStopped(true);
        stopAsked_ = true;
        if (cycle_) {
            cycle_->stopRequested = true;
            // Shutting its sockets down is the one thing another thread may do
            // to a context.
            cycle_->net.stopTransfer();
        }
    }
    programs_.stop();
}

void UpdateEngine::wait() {
    std::lock_guard<std::mutex> guard(threadLock_);
    if (thread_.joinable()) thread_.join();
}

bool UpdateEngine::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> ending(endLock_);
    // The predicate covers an end signalled before the wait began, and spurious wakes.
    return endSignal_.wait_for(ending, std::chrono::milliseconds(milliseconds),
                               [this] { return ended_; });
}

void UpdateEngine::setTrayState(TrayState state) {
    trayState_.store(state);
    events_.stateChanged(state);
}

int UpdateEngine::takeRetryDelay(bool startup) {
    int delay = nextRetryDelaySeconds(startup);
    if (startup) firstRetryDelay_ = 15;
    return delay;
}

void UpdateEngine::attach(Cycle* cycle) {
    std::lock_guard<std::mutex> guard(cycleLock_);
    cycle_ = cycle;
}
