#pragma once

class UpdateEngine;

// The tray's side of the watch over the bases' age: a look at start, after
// every cycle and every hour (TIMER_BASES_WATCH), so the stale look appears
// and clears by itself. A service writes the once-a-day warning to the
// Application event log as well. Window thread only.

constexpr unsigned TIMER_BASES_WATCH = 1140;
constexpr unsigned basesWatchPeriodMs = 60 * 60 * 1000;

// Starts the hourly timer and looks once.
void startBasesAgeWatch(const UpdateEngine& engine);
// Looks at the age now, unless a cycle runs (it writes the status file; its
// end brings the next look).
void lookAtBasesAge(const UpdateEngine& engine);
