/*
 * Tells archive sources from other sources by their prefix and strips it in place.
 */
#include "update/cycle/ArchivePrefix.h"

#include <cstring>

#include "core/Str.h"
#include "settings/Settings.h"

bool parseArchivePrefix(Settings& s, bool& composedUrls) {
    if (compareNoCase(s.Source, "zip-", 4) != 0 || std::strlen(s.Source) < 4) return false;
    composedUrls = s.Source[4] == '-';
    std::size_t skip = composedUrls ? 5 : 4;
    // Source and target overlap, hence memmove; the + 1 carries the terminating zero along.
    std::memmove(s.Source, s.Source + skip, std::strlen(s.Source + skip) + 1);
    return true;
}
