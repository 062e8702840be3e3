#pragma once

// The timers that start update cycles: the periodic update and the retry while
// waiting for the Internet. Window thread only: a timer belongs to the thread
// that owns its window, so the update thread asks the window to arm or stop
// one (see WindowEvents).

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
