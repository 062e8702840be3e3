#pragma once
#include <cstdint>

#include "core/Str.h"

// One update of the anti-virus bases runs as one cycle on a thread of its own.

// Starts a cycle unless one runs. `startup` marks the start-up update (and the
// retries that follow it). Called from the window thread.
void startUpdate(bool startup);

// The cycle itself (the thread's body); returns the cycle's result, 1 success.
int runUpdateCycle(bool startup);

// Asks the running cycle to stop: logs the stop, sets stopRequested and ends
// the transfer in progress. The cycle ends at its next check, counted a success.
void stopUpdate();

// Waits until the last started cycle's thread has ended.
void waitForUpdateThread();

// Seconds to wait before a cycle for a "DelayBeforeUpdate" value: its leading
// digits, at most 60.
std::uint32_t delayBeforeUpdateSeconds(const Str& value);

// The result of the last finished cycle: 1 success, 0 failure; and whether it
// ended waiting for the Internet.
int lastCycleResult();
bool lastCycleWaiting();
