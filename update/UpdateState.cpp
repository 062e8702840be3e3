/*
 * Defines the shared update flags, each of which starts at zero.
 */
#include "update/UpdateState.h"

std::atomic<int> updateRunning{0};
std::atomic<int> startupUpdate{0};
std::atomic<int> stopRequested{0};
std::atomic<int> newVersionFound{0};
