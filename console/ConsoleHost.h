#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "update/cycle/CycleEvents.h"

// The console front end's side of a cycle: states and outcomes go to stderr,
// and the exit code of a start-up update is kept for main() to return. On a
// terminal the current transfer shows as one line that redraws itself; a file
// or pipe gets the plain state lines only.
class ConsoleHost : public CycleEvents {
  public:
    explicit ConsoleHost(bool terminal) : terminal_(terminal) {}

    void stateChanged(TrayState state) override;
    void progressMessage(const ProgressMessage& message) override;
    void transferMoved(std::uint64_t done, std::uint64_t total) override;
    void retryIn(int seconds, RetryKind kind) override;
    void cycleEnded(const CycleOutcome& outcome) override;

    // -1 until a start-up update asked the program to end.
    int exitCode() const { return exitCode_.load(); }
    // Seconds until the cycle should be tried again; 0 when no retry is due.
    int retryDelaySeconds() const { return retryDelay_.load(); }

  private:
    // Removes the progress line, so the next plain line starts clean.
    void clearProgressLine();

    const bool terminal_;
    // Touched on the update thread only, where every event but retryIn's
    // reader arrives.
    std::string fileName_;
    struct RatePoint {
        std::chrono::steady_clock::time_point time;
        std::uint64_t done;
    };
    std::optional<RatePoint> rateFrom_;
    bool lineShown_ = false;
    std::atomic<int> exitCode_{-1};
    std::atomic<int> retryDelay_{0};
};
