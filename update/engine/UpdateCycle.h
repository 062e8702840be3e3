#pragma once
#include <cstdint>

#include "core/Str.h"

// One update of the anti-virus bases runs as one cycle (UpdateEngine::runCycle)
// on a thread of the engine's own.

// True on a first run: no settings file and no "/GO". The window front end
// then lets the user set things up before it starts the first cycle.
bool firstRunWithoutSettings();

// Seconds to wait before a cycle for a "DelayBeforeUpdate" value: its leading
// digits, at most 60.
std::uint32_t delayBeforeUpdateSeconds(const Str& value);
