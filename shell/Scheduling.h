#pragma once
#include <windows.h>

// The timers that start update cycles: the periodic update and the retry while
// waiting for the Internet. A timer belongs to the thread that owns its
// window, so the update thread asks the window to arm or stop one (see
// WindowEvents).

// The timers' handles and the interval's period. Window thread only.
// runApplication owns the one instance while the main window exists; the
// functions below act on it.
struct SchedulingState {
    SchedulingState();
    ~SchedulingState();
    SchedulingState(const SchedulingState&) = delete;
    SchedulingState& operator=(const SchedulingState&) = delete;

    UINT_PTR intervalTimer = 0;
    UINT periodMs = 0;
    UINT_PTR retryTimer = 0;
    UINT retryTimerId = 0;
};

constexpr unsigned TIMER_INTERVAL = 1126;
constexpr unsigned TIMER_RETRY_STARTUP = 1127;
constexpr unsigned TIMER_RETRY = 1128;

// The period of the periodic update for `minutes` (above 0): a Windows timer
// holds at most 2^31-1 ms (about 24.8 days), so longer intervals get that.
unsigned intervalPeriodMs(int minutes);
// Starts the periodic update every `minutes` (above 0), replacing a running
// one.
void startIntervalTimer(int minutes);
// Stops the periodic update and forgets its period.
void stopIntervalTimer();
// Starts a running interval timer again with the same period, so the next
// periodic update is one full interval after now.
void restartUpdateTimer();

// Starts the retry of a start-up update (`startup`) or of any other cycle in
// `seconds`, replacing an armed one; it ticks until stopped.
void armRetryTimer(int seconds, bool startup);
void stopRetryTimer();
// True exactly while a retry timer is armed.
bool isWaitingForInternet();
