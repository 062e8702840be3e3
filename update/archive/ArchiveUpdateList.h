#pragma once

#include "core/Str.h"

struct Settings;

// Turns the entry lines collected from the archives into the complete update
// list for the work folder: a bare set of lines gets its version section, and
// the installed list of `Destination` (without its "[Zolk.lst]" section), when
// it can be read, supplies head, tail and extra sections, with the collected
// lines merged into its version sections. `keyedLines` says that the lines
// are a keyed list's text (CollectedEntries::inShape): then a work list that
// is the installed list's own text is known to merge into it unchanged
// without indexing the installed lines first.
void buildArchiveUpdateList(const Settings& settings, Str& lines, bool keyedLines = false);
