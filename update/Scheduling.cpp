/*
 * Decides when a cycle without Internet is retried and leaves the timers to the host.
 * waitForInternet stops the old timer before it arms another, then sets the waiting tray state, by
 * which runUpdateCycle recognises a waiting cycle.
 */
#include "update/Scheduling.h"

#include <atomic>

#include "update/CycleHost.h"
#include "update/TrayState.h"
#include "update/UpdateState.h"

namespace {
// 5 s until the first retry of a start-up update has been armed, then 15 s.
std::atomic<int> firstRetryDelay{5};
} // namespace

int nextRetryDelaySeconds(bool startup) { return startup ? firstRetryDelay.load() : 15; }

int waitForInternet(bool available) {
    CycleHost& host = cycleHost();
    host.stopRetryTimer();
    if (available) return 1;
    bool startup = startupUpdate != 0;
    int delay = nextRetryDelaySeconds(startup);
    // Changed after the delay was read, so this retry still gets 5 s.
    if (startup) firstRetryDelay = 15;
    host.armRetryTimer(startup ? TIMER_RETRY_STARTUP : TIMER_RETRY, delay);
    setTrayState(TRAY_WAITING);
    return 0;
}

void stopRetryTimer() { cycleHost().stopRetryTimer(); }

int isWaitingForInternet() { return cycleHost().retryTimerRunning() ? 1 : 0; }

void restartUpdateTimer() { cycleHost().restartUpdateTimer(); }
