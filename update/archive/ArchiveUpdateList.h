#pragma once

#include "core/Str.h"

struct Settings;

// Turns the entry lines collected from the archives into the complete update
// list for the work folder: a bare set of lines gets its version section, and
// the installed list of `Destination` (without its "[Zolk.lst]" section), when
// it can be read, supplies head, tail and extra sections, with the collected
// lines merged into its version sections.
void buildArchiveUpdateList(const Settings& settings, Str& lines);
