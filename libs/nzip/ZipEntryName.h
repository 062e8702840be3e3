#pragma once
#include <cstddef>

// Entry names come from the archive, which is outside input. A name may only
// name a file directly inside the target folder: false when it is empty, holds
// "\", "/" or ":" (absolute paths, drive letters, subfolders, "..\" steps),
// a control character or a wildcard, or is made only of dots and blanks ("."
// and ".." and the forms Windows trims to them).
bool isSafeZipEntryName(const char* name, std::size_t length);
