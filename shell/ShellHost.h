#pragma once
#include <atomic>

#include "update/CycleHost.h"

// The Windows program's side of a cycle. The tray window, timers and progress
// window attach here as they come; for now it keeps the exit code of a
// start-up update that ends the program.
class ShellHost : public CycleHost {
public:
    void exitAfterStartupUpdate(int code) override { exitCode_ = code; }
    int exitCode() const { return exitCode_.load(); }

private:
    std::atomic<int> exitCode_{-1};
};
