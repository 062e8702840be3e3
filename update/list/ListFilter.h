#pragma once

#include "core/Str.h"

struct Settings;

// With "EnableFilter" on, rebuilds `list` from its trimmed, non-empty lines,
// keeping section headers ("[" lines) and the entries the entry filter accepts
// where they stand (comments and everything else go), joined by CR LF. With the
// setting off the list stays as it is. Accepting an entry may delete files in
// the target folder, as the entry filter does.
void filterUpdateList(const Settings& settings, Str& list);
