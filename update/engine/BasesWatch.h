#pragma once
#include <optional>
#include <string>

#include "core/Str.h"
#include "platform/FileTime.h"
#include "settings/Settings.h"
#include "update/engine/BasesAge.h"
#include "update/engine/StatusFile.h"

class Cycle;
class UpdateLog;

// The watch over the age of the bases, on top of the status file: the end of
// every cycle records the cycle and the age there (recordCycleStatus); the
// front ends look again after each cycle and now and then (watchBases), so a
// warning appears and clears by itself even while no cycle runs.
//
// Threads: whoever runs the cycles calls these while no cycle runs (the
// update thread at a cycle's end, the window thread or the console's main
// thread between cycles): the status file has one writer at a time.

// The last-write time of the newest "*.vdb" in `folder`, if any.
std::optional<platform::FileTime> newestBaseTime(const char* folder);

// The moment the age counts from, as a status file read back tells it: its
// last success, else the time it measured from. A moment more than a day
// ahead of `now` counts as not known, so a planted future date cannot hide
// old bases.
std::optional<platform::FileTime> ageReference(const CycleStatus& status, platform::FileTime now);

// "Базы устарели: N дн." (strings 1170 and 1171, so a language file can
// replace them).
Str staleBasesText(std::int64_t days);

struct BasesWatch {
    BasesAge age;
    // The once-a-day warning line was logged by this call.
    bool announced = false;
};

// Looks at the age again from the status file: logs the warning line once a
// local day while the bases are stale, and writes the file when the age, the
// stale flag or the day of the warning changed.
BasesWatch watchBases(const Settings& settings, platform::FileTime now);

// What the end of a cycle records: how it ended, the source it used (without
// credentials), the anti-virus folder it updated, its report of replaced
// files and its last failure line.
struct CycleRecord {
    CycleResult result = CycleResult::success;
    std::string source;
    std::string folder;
    std::string updatedFiles;
    std::string lastError;
};

// Writes the status file for a cycle that ended at `now`, keeping the last
// success and the day of the last warning from the file it replaces. The
// result's age measures from the last success, else the newest base.
CycleStatus recordCycleStatus(const CycleRecord& record, const Settings& settings,
                              platform::FileTime now);
