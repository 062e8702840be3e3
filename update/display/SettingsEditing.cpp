/*
 * Holds the settings dialog's rules for splitting joined lists, accepting a typed destination and
 * scrambling credentials in a source address. The last two write to their output only once every
 * check has passed.
 */
#include "update/display/SettingsEditing.h"

#include <cstring>
#include <unordered_set>

#include "core/CaseFold.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "net/Scrambler.h"
#include "net/Url.h"
#include "platform/Files.h"
#include "update/cycle/FolderReachable.h"

std::vector<std::string> joinedItems(const char* text, const char* separator) {
    std::vector<std::string> items;
    // Folded texts of the items kept: a long log is read in linear time.
    std::unordered_set<std::string> seen;
    const CaseFold& fold = CaseFold::instance();
    std::size_t separatorLength = std::strlen(separator);
    const char* start = text;
    while (start && *start) {
        // An empty separator makes the whole text one item; strstr would otherwise match at start
        // each time and the loop would not end.
        const char* next = separatorLength ? std::strstr(start, separator) : nullptr;
        std::string item = trimmed(std::string_view(
            start, next ? static_cast<std::size_t>(next - start) : std::strlen(start)));
        // The insert fails for a folded text already seen, so the first spelling and the order
        // stay: "a|B|A" gives "a", "B".
        if (!item.empty() && seen.insert(fold.fold(item)).second) items.push_back(std::move(item));
        start = next ? next + separatorLength : nullptr;
    }
    return items;
}

bool acceptDestinationEntry(const char* typed, std::string& entry) {
    std::string text = trimmed(std::string_view(typed));
    if (text.empty() || text.find('|') != std::string::npos) return false;
    if (looksLikeUrl(text.c_str())) {
        Str url = fromText(text.c_str(), true);
        UrlParts parts;
        if (!parseUrl(url, parts) || std::strcmp(parts.scheme.chars, "ftp") != 0) return false;
    } else {
        std::uint32_t attributes = folderReachable(text.c_str(), 1000);
        // A folder that does not answer in time also arrives here as invalid attributes and is
        // refused.
        if (attributes == platform::invalidFileAttributes ||
            !(attributes & platform::attributeDirectory))
            return false;
    }
    entry = std::move(text);
    return true;
}

int scrambleSourceCredentials(Str& source) {
    std::int32_t prefix = 0;
    if (source.length >= 4 && compareNoCase(source.chars, "zip-", 4) == 0) {
        prefix = 4;
        if (source.length > 4 && source.chars[4] == '-') prefix = 5;
    }
    Str url = source.substring(prefix, -1, true);
    if (!looksLikeUrl(url.chars) || !scrambleUrlCredentials(url)) return 0;
    Str result = source.substring(0, prefix, true);
    result.appendStr(url);
    source = std::move(result);
    return 1;
}
