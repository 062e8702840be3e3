#pragma once
#include <atomic>

#include "shell/ProgressView.h"
#include "update/cycle/CycleEvents.h"

// Private messages that carry a cycle's events to the main window.
constexpr unsigned MSG_CYCLE_STATE = 1131; // wParam: the TrayState
constexpr unsigned MSG_CYCLE_RETRY = 1132; // wParam: seconds, lParam: 1 start-up retry
constexpr unsigned MSG_CYCLE_ENDED = 1133; // wParam: packed CycleOutcome

// The main window as the receiver of a cycle's events. Runs on the update
// thread: tray states, retries and the end are posted to the main window, which
// acts on them on its own thread; progress goes on to the progress view.
class WindowEvents : public CycleEvents {
  public:
    void setProgressView(ProgressView* view) { view_.store(view); }

    void stateChanged(TrayState state) override;
    void progressMessage(const ProgressMessage& message) override;
    void progressPercent(int percent) override;
    void transferMoved(std::uint64_t done, std::uint64_t total) override;
    void retryIn(int seconds, RetryKind kind) override;
    void methodEnded() override;
    void cycleEnded(const CycleOutcome& outcome) override;

    // The packed form of an outcome in a message parameter, and back.
    static unsigned long long pack(const CycleOutcome& outcome);
    static CycleOutcome unpack(unsigned long long packed);

  private:
    std::atomic<ProgressView*> view_{nullptr};
};
