#pragma once
#include <cstdint>
#include <optional>

#include "platform/FileTime.h"

// How old the installed bases are, for the watch that warns when updates have
// quietly stopped working.
struct BasesAge {
    // False when there is nothing to measure from (no successful update known
    // and no base installed): then the bases count as fresh.
    bool known = false;
    // Whole days since the reference moment (0 for a moment in the future).
    std::int64_t days = 0;
    // More whole days than the limit, with a limit above 0.
    bool stale = false;
};

// The age at `now` of bases last brought at `reference` (the last successful
// update, else the newest installed base), against `limitDays` (0: no limit).
BasesAge basesAge(platform::FileTime now, std::optional<platform::FileTime> reference,
                  int limitDays);
