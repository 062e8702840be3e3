#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/FileStateCache.h"
#include "net/OriginWaits.h"
#include "platform/ProgramRun.h"

#include "update/cycle/CycleEvents.h"
#include "update/cycle/CycleOwner.h"
#include "update/log/Log.h"

class Cycle;
struct Settings;

// How a rollback of the installed set ended.
enum class RollbackResult {
    done,    // the kept generation is back; automatic updates are held
    nothing, // no kept generation
    failed,  // a file could not be moved; the installed set is as it was
    busy,    // a cycle runs
};

// The update engine the front end owns: it runs one cycle at a time on a
// thread of its own and keeps what outlives a cycle (the last result, the
// tray state, the retry delay, the log's switches, the program list's runner). The running cycle
// hears nothing from the front end but a stop; the front end hears the cycle through `events`.
//
// Threads: start, stop, wait and waitFor are called by the front end's own
// thread (the window thread); the readers may be called from any thread.
class UpdateEngine : public CycleOwner {
  public:
    // `events` and `methods` (null: the engine's own) must outlive the engine.
    explicit UpdateEngine(CycleEvents& events, UpdateMethods* methods = nullptr);
    // Waits for a running cycle.
    ~UpdateEngine();
    UpdateEngine(const UpdateEngine&) = delete;
    UpdateEngine& operator=(const UpdateEngine&) = delete;

    // Starts a cycle unless one runs. `startup` marks the start-up update (and
    // the retries that follow it).
    void start(bool startup);
    // Asks the running cycle to stop: logs the stop, sets its stop flag, ends
    // its transfer in progress and the program-list program it waits for. The
    // cycle ends at its next check, counted a success.
    void stop();
    // Waits until the last started cycle's thread has ended.
    void wait();
    // Waits at most `milliseconds` for the last started cycle to end; true when
    // it has (or none was started). Wakes as soon as the cycle ends.
    bool waitFor(int milliseconds);

    bool running() const { return running_.load(); }
    // The last finished cycle: its result (true success) and whether it ended
    // waiting for the Internet.
    bool lastResult() const { return lastResult_.load(); }
    bool lastWaiting() const { return lastWaiting_.load(); }
    TrayState trayState() const { return trayState_.load(); }
    // The delay the next retry of this kind would get, in seconds.
    int nextRetryDelaySeconds(bool startup) const { return startup ? firstRetryDelay_.load() : 15; }
    // As a service a start-up update never ends the program.
    void setRunningAsService(bool service) { service_ = service; }

    // Puts back the files the last committed cycle (or rollback) replaced,
    // logs it, and holds automatic updates (UpdateHold.h). Called by the front
    // end's thread while no cycle runs: the anti-virus folder is then no other
    // thread's.
    RollbackResult rollback();
    // Whether a kept generation is there to roll back to (reads its manifest).
    bool canRollBack();
    // Finishes or undoes a commit a cut left in the anti-virus folder, and logs
    // it. Front ends call it first thing; each cycle also does at its start.
    // The front end's thread while no cycle runs, or the update thread.
    void recoverInstall();

    // A cycle will come, though not at once: the system is asked to read the
    // file-state cache into memory meanwhile. The front end's thread, at its
    // start; prepareCycle instead when the cycle follows at once.
    void readCacheAhead();
    // A cycle follows at once: its file-state cache is taken in now and the
    // looks at the installed files begin (FileStateCache::openAhead), and the
    // time zone its status file needs is read meanwhile. The front end's
    // thread, before start; nothing while a cycle runs.
    void prepareCycle();

    // One whole cycle on the calling thread (the update thread's body); its
    // result, true success. Tests call it directly.
    bool runCycle(bool startup);

    // For the running cycle, on the update thread.
    CycleEvents& events() override { return events_; }
    UpdateMethods& methods() override { return *methods_; }
    // Also for the front end and tests: the log's switches stay as the last
    // cycle set them.
    UpdateLog& log() override { return log_; }
    platform::ProgramRunner& programRunner() override { return programs_; }
    void setTrayState(TrayState state) override;
    // 5 s for the first start-up retry in the life of the engine, 15 s for
    // every other.
    int takeRetryDelay(bool startup) override;
    // Kept for the life of the engine: a later cycle honours the waits an
    // earlier one was asked for.
    OriginWaits& originWaits() override { return originWaits_; }
    // The update thread's while a cycle runs; prepareCycle's before.
    FileStateCache& fileStates() override { return fileStates_; }

  private:
    // The settings with the anti-virus folder found, and the log switched as
    // they say; false when there is no folder.
    bool loadForInstall(Settings& settings);
    void recoverInstall(const char* folder);

    // Lets stop() reach the running cycle; the cycle withdraws itself under
    // the same lock before it ends, so a stop never touches a finished one.
    void attach(Cycle* cycle);
    friend class CycleAttachment;

    CycleEvents& events_;
    UpdateMethods* methods_;

    std::mutex threadLock_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    std::mutex endLock_;
    std::condition_variable endSignal_;
    bool ended_ = true;

    // Guards `cycle_`, and makes a stop (its line, the log's silence,
    // `stopAsked_`) one step that the update thread takes up whole.
    std::mutex cycleLock_;
    Cycle* cycle_ = nullptr;
    // A stop asked for since the latest start, set by stop() on the window
    // thread: a stop that comes before the cycle's method begins (during the
    // delay before the update, say) still holds the method back.
    std::atomic<bool> stopAsked_{false};

    // Both reached by stop() on the window thread while a cycle runs; each
    // guards its own state (atomic switches, the runner's lock).
    UpdateLog log_;
    platform::ProgramRunner programs_;

    std::atomic<bool> lastResult_{true};
    std::atomic<bool> lastWaiting_{false};
    std::atomic<TrayState> trayState_{TrayState::none};
    std::atomic<int> firstRetryDelay_{5};
    std::atomic<bool> service_{false};
    OriginWaits originWaits_;
    FileStateCache fileStates_;
};
