#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/Paths.h"
#include "platform/FileTime.h"

// "Zolk.status" beside the settings file: how the last cycle went, for
// monitoring agents. UTF-8, one "key=value" a line, each ended by LF, keys in
// this order (an empty value: not known):
//
//   format=1
//   last_attempt=2026-12-14T10:31:02+03:00   when the last cycle ended
//   last_success=2026-12-14T10:31:02+03:00   when the last successful cycle ended
//   result=success|failure|stopped|waiting|no-destination
//   source=http://mirror/base/               the source or mirror used, no credentials
//   files=3                                  files the cycle installed
//   bytes=123456                             their size in bytes
//   bases_time=2026-12-14T10:31:02+03:00     the moment the age counts from
//   bases_age_days=0                         whole days since then
//   stale=0|1                                older than StaleBasesDays
//   version=1.1.0                            the program's version
//   last_error=14.12.2026, 10:30:58  ...     the cycle's last failure line of the log
//   stale_logged=2026-12-14                  the local day the warning was last logged
//
// The file is always written whole and moved over the old one. Read back it
// is input anyone who can write the folder could have planted: every value is
// checked and one that does not parse counts as not known.

enum class CycleResult { success, failure, stopped, waiting, noDestination };

struct CycleStatus {
    std::optional<platform::FileTime> lastAttempt;
    std::optional<platform::FileTime> lastSuccess;
    std::optional<CycleResult> result;
    std::string source;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::optional<platform::FileTime> basesTime;
    std::optional<std::int64_t> basesAgeDays;
    bool stale = false;
    std::string version;
    std::string lastError;
    // "YYYY-MM-DD", or empty.
    std::string staleLogged;
};

// The value written for `result`.
const char* resultName(CycleResult result);

// The file's text; times in the local zone of each moment.
std::string statusText(const CycleStatus& status);
// Reads what parses of `text` into `status`; unknown keys, repeated keys
// (the first counts), overlong lines and values that do not parse are passed
// over.
void parseStatus(const std::string& text, CycleStatus& status);

// configDirectory (or the executable's folder) + "Zolk.status".
void statusFileName(PathBuffer& buffer);
// The file read and parsed; an empty status when it is missing or unreadable.
CycleStatus readStatusFile();
// Writes the file whole (a temporary file moved over it); true on success.
bool writeStatusFile(const CycleStatus& status);
