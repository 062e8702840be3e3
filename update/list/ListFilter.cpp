#include "update/list/ListFilter.h"

#include <string>

#include "core/Lines.h"
#include "core/Text.h"
#include "settings/Settings.h"
#include "update/list/ListEntryFilter.h"

void filterUpdateList(const Settings& settings, Str& list) {
    if (!settings.EnableFilter) return;
    EntryWalker walker(list, settings, ListOrigin::fetched);
    UpdateListEntry entry;
    std::string kept;
    kept.reserve(static_cast<std::size_t>(list.length));
    std::string_view line;
    for (const char* p = nextLine(list.chars, line, true); p; p = nextLine(p, line, true)) {
        line = trimmedView(line);
        if (line.empty()) continue;
        std::int32_t after = static_cast<std::int32_t>(p - list.chars);
        if (line[0] != '[' && !walker.acceptLine(line, after, entry)) continue;
        if (!kept.empty()) kept += "\r\n";
        kept += line;
    }
    list = fromBytes(kept.data(), static_cast<std::int32_t>(kept.size()), true);
}
