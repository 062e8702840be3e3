#pragma once
#include <string>

#include "platform/FileTime.h"

// Moments as ISO 8601 text with the local offset, as the status file keeps
// them: "2026-12-14T10:31:02+03:00".

// `utc` shown in the zone `offsetMinutes` ahead of UTC, to the second.
std::string formatIsoTime(platform::FileTime utc, int offsetMinutes);

// Reads exactly "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM"
// (years 1601-9999, a real calendar date, offsets up to 14 hours) into the
// UTC moment. False, and `utc` untouched, for anything else.
bool parseIsoTime(const char* text, platform::FileTime& utc);
