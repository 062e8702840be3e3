#pragma once

#include "core/Str.h"

struct Settings;

// The "[Zolk.lst]" lines of the installed update list whose files are already
// in place with the listed CRC-32.
void readIntactEntries(const Settings& settings, Str& intact);

// Runs the program list's commands after a successful update.
void runProgramList(Settings& settings, const Str& listed, const Str& updated, const Str& intact);
