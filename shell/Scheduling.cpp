#include "shell/Scheduling.h"

#include <windows.h>

#include <cstdint>

#include "shell/ShellState.h"

namespace {

UINT_PTR intervalTimer = 0;
UINT periodMs = 0;
UINT_PTR retryTimer = 0;
UINT retryTimerId = 0;

} // namespace

unsigned intervalPeriodMs(int minutes) {
    if (minutes <= 0) return 0;
    // In 64 bits: 71583 minutes would wrap a 32-bit product to 12.7 s.
    std::uint64_t ms = static_cast<std::uint64_t>(minutes) * 60000u;
    return ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : static_cast<unsigned>(ms);
}

void startIntervalTimer(int minutes) {
    stopIntervalTimer();
    periodMs = intervalPeriodMs(minutes);
    intervalTimer = SetTimer(mainWindow.get(), TIMER_INTERVAL, periodMs, nullptr);
}

void stopIntervalTimer() {
    if (intervalTimer) KillTimer(mainWindow.get(), TIMER_INTERVAL);
    intervalTimer = 0;
    periodMs = 0;
}

void restartUpdateTimer() {
    // SetTimer with the same number replaces the timer and restarts its period.
    if (intervalTimer)
        intervalTimer = SetTimer(mainWindow.get(), TIMER_INTERVAL, periodMs, nullptr);
}

void armRetryTimer(int seconds, bool startup) {
    stopRetryTimer();
    retryTimerId = startup ? TIMER_RETRY_STARTUP : TIMER_RETRY;
    retryTimer =
        SetTimer(mainWindow.get(), retryTimerId, static_cast<UINT>(seconds) * 1000u, nullptr);
}

void stopRetryTimer() {
    if (retryTimer) KillTimer(mainWindow.get(), retryTimerId);
    retryTimer = 0;
}

bool isWaitingForInternet() {
    return retryTimer != 0;
}
