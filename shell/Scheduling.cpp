/*
 * Runs two window timers, one periodic and one for retries, whose handles live in the state object
 * that its constructor registers. The functions use that object without a check, so it must exist
 * first. A nonzero handle means armed.
 */
#include "shell/Scheduling.h"

#include <windows.h>

#include <cstdint>

#include "shell/ShellState.h"

namespace {

SchedulingState* current = nullptr;

} // namespace

SchedulingState::SchedulingState() {
    current = this;
}

SchedulingState::~SchedulingState() {
    current = nullptr;
}

unsigned intervalPeriodMs(int minutes) {
    if (minutes <= 0) return 0;
    // In 64 bits: 71583 minutes would wrap a 32-bit product to 12.7 s.
    std::uint64_t ms = static_cast<std::uint64_t>(minutes) * 60000u;
    // For example, 35791 minutes give 2147460000 ms and fit, while 35792 give 2147520000 and are
    // cut to 2147483647.
    return ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : static_cast<unsigned>(ms);
}

void startIntervalTimer(int minutes) {
    stopIntervalTimer();
    current->periodMs = intervalPeriodMs(minutes);
    current->intervalTimer = SetTimer(mainWindow.get(), TIMER_INTERVAL, current->periodMs, nullptr);
}

void stopIntervalTimer() {
    if (current->intervalTimer) KillTimer(mainWindow.get(), TIMER_INTERVAL);
    current->intervalTimer = 0;
    current->periodMs = 0;
}

void restartUpdateTimer() {
    // SetTimer with the same number replaces the timer and restarts its period.
    if (current->intervalTimer)
        current->intervalTimer =
            SetTimer(mainWindow.get(), TIMER_INTERVAL, current->periodMs, nullptr);
}

void armRetryTimer(int seconds, bool startup) {
    // Must come before the number changes: the stop uses the stored number, and a retry of the
    // other kind would otherwise keep ticking.
    stopRetryTimer();
    current->retryTimerId = startup ? TIMER_RETRY_STARTUP : TIMER_RETRY;
    current->retryTimer = SetTimer(mainWindow.get(), current->retryTimerId,
                                   static_cast<UINT>(seconds) * 1000u, nullptr);
}

void stopRetryTimer() {
    if (current->retryTimer) KillTimer(mainWindow.get(), current->retryTimerId);
    current->retryTimer = 0;
}

bool isWaitingForInternet() {
    return current->retryTimer != 0;
}
