#pragma once
#include <atomic>

#include "update/cycle/CycleEvents.h"

// The Windows program's side of a cycle. The tray window, timers and progress
// window attach here as they come; for now it keeps the exit code of a
// start-up update that ends the program.
class ShellHost : public CycleEvents {
  public:
    void cycleEnded(const CycleOutcome& outcome) override {
        if (outcome.exitCode >= 0) exitCode_ = outcome.exitCode;
    }
    int exitCode() const { return exitCode_.load(); }

  private:
    std::atomic<int> exitCode_{-1};
};
