#pragma once
#include <atomic>

#include "update/CycleEvents.h"

// The console front end's side of a cycle: states and outcomes go to stderr,
// and the exit code of a start-up update is kept for main() to return.
class ConsoleHost : public CycleEvents {
  public:
    void stateChanged(TrayState state) override;
    void retryIn(int seconds, RetryKind kind) override;
    void cycleEnded(const CycleOutcome& outcome) override;

    // -1 until a start-up update asked the program to end.
    int exitCode() const { return exitCode_.load(); }
    // Seconds until the cycle should be tried again; 0 when no retry is due.
    int retryDelaySeconds() const { return retryDelay_.load(); }

  private:
    std::atomic<int> exitCode_{-1};
    std::atomic<int> retryDelay_{0};
};
