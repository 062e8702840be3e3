#pragma once
#include <cstdint>

#include "update/cycle/CycleEvents.h"

// The progress window as the main window sees it. The main window forwards a
// cycle's progress events here; null (the default) shows nothing.
//
// Threads: every method is called on the update thread, under the same rule
// as CycleEvents: post to the own window and return, never wait for the
// window thread.
class ProgressView {
  public:
    virtual ~ProgressView() = default;
    // A cycle's method started (the busy state).
    virtual void cycleStarted() {}
    virtual void progressMessage(const ProgressMessage& /*message*/) {}
    virtual void progressPercent(int /*percent*/) {}
    virtual void transferMoved(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    // The method is over: the window closes.
    virtual void methodEnded() {}
    virtual void cycleEnded(const CycleOutcome& /*outcome*/) {}
};

// The progress view the main window forwards to, made once at start-up; null
// when the program has none.
ProgressView* startupProgressView();
