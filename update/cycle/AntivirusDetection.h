#pragma once
#include <cstdint>

#include "core/Str.h"

struct Settings;

// Completes `Source` (from the anti-virus updater's own address, when no mirror
// list is used and none is set) and `Destination` (from the anti-virus's
// registry keys, when empty) in place; a found or configured `Destination` is
// made absolute relative to the configuration folder.
void detectAntivirusFolder(Settings& settings);

// The installed anti-virus version as the update list names it ("444" for 4.44,
// "405" for 4.5), from the registry alone. False when none was found.
bool detectAntivirusVersion(Str& version);

// The four parts of a file's product version; false without version information.
bool readProductVersion(const char* path, std::uint16_t parts[4]);

// -2 when either file has no version information, else -1, 0 or 1 as A's
// product version is lower than, equal to or higher than B's.
int compareProductVersions(const char* pathA, const char* pathB);
