#pragma once
#include <atomic>

// Values shared between the window thread and the update thread. Each is one
// word, written by one side and read by the other, so no lock guards them.
extern std::atomic<int> updateRunning;   // 1 while a cycle runs
extern std::atomic<int> startupUpdate;   // the running cycle is the start-up update
extern std::atomic<int> stopRequested;   // the user asked the cycle to stop
extern std::atomic<int> newVersionFound; // a new anti-virus version was seen
