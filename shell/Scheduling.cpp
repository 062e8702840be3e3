#include "shell/Scheduling.h"

#include <windows.h>

#include "shell/ShellState.h"

namespace {

UINT_PTR intervalTimer = 0;
UINT intervalPeriodMs = 0;
UINT_PTR retryTimer = 0;
UINT retryTimerId = 0;

} // namespace

void startIntervalTimer(unsigned minutes) {
    stopIntervalTimer();
    intervalPeriodMs = minutes * 60000u;
    intervalTimer = SetTimer(mainWindow, TIMER_INTERVAL, intervalPeriodMs, nullptr);
}

void stopIntervalTimer() {
    if (intervalTimer) KillTimer(mainWindow, TIMER_INTERVAL);
    intervalTimer = 0;
    intervalPeriodMs = 0;
}

void restartUpdateTimer() {
    // SetTimer with the same number replaces the timer and restarts its period.
    if (intervalTimer)
        intervalTimer = SetTimer(mainWindow, TIMER_INTERVAL, intervalPeriodMs, nullptr);
}

void armRetryTimer(int seconds, bool startup) {
    stopRetryTimer();
    retryTimerId = startup ? TIMER_RETRY_STARTUP : TIMER_RETRY;
    retryTimer = SetTimer(mainWindow, retryTimerId, static_cast<UINT>(seconds) * 1000u, nullptr);
}

void stopRetryTimer() {
    if (retryTimer) KillTimer(mainWindow, retryTimerId);
    retryTimer = 0;
}

bool isWaitingForInternet() {
    return retryTimer != 0;
}
