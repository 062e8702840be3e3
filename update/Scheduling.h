#pragma once

// Timers of the program around the update engine: the periodic update and the
// retry while waiting for the Internet. The engine decides; the host (tray
// window or console) owns the timers through CycleHost.

constexpr int TIMER_RETRY_STARTUP = 1127; // retries a cycle started as the start-up update
constexpr int TIMER_RETRY = 1128;         // retries any other cycle

// After an internet check: stops the retry timer; with `available` returns 1.
// Otherwise arms the retry (the first retry of a start-up update in the life of
// the process after 5 s, every other after 15 s), shows the waiting state and
// returns 0: the cycle then ends as waiting.
int waitForInternet(bool available);
void stopRetryTimer();
int isWaitingForInternet();
void restartUpdateTimer();

// The delay the next retry would get, in seconds (for tests and hosts).
int nextRetryDelaySeconds(bool startup);
