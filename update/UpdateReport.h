#pragma once
#include <atomic>

#include "core/Str.h"

struct Settings;

// The report of a list-driven update, handed to the program list: "drweb32.lst",
// CR LF and every listed name; and "drweb32.lst", CR LF and every replaced name
// (empty when nothing changed). Written by the update thread only.
extern Str listedFiles;
extern Str updatedFiles;

// The running cycle's settings, read by the progress window; null between cycles.
extern std::atomic<Settings*> cycleSettings;
