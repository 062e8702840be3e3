#include "update/list/ListEntryFilter.h"

#include <algorithm>
#include <cstring>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"

namespace {

bool hasBackslash(const Str& text) {
    return std::memchr(text.chars, '\\', static_cast<std::size_t>(text.length)) != nullptr;
}

bool isStandardExtension(const Str& ext) {
    return ext.equalsText("vdb") || ext.equalsText("txt") || ext.equalsText("drl") ||
           ext.equalsText("*");
}

std::string targetFolder(const char* destination) {
    if (!*destination) return {};
    Str folder = fromText(destination, true);
    addSeparator(folder);
    return std::string(folder.chars, static_cast<std::size_t>(folder.length));
}

} // namespace

EntryWalker::EntryWalker(const Str& list, const Settings& settings)
    : list_(list), target_(targetFolder(settings.Destination)),
      targetIsUrl_(looksLikeUrl(settings.Destination)), updateTxt_(settings.UpdateTXT != 0),
      include_(settings.IncludeList, false), ignore_(settings.IgnoreList, true),
      versions_(settings) {
    versionSection_.push_back('[');
    versionSection_.append(settings.DrWebVer.chars,
                           static_cast<std::size_t>(settings.DrWebVer.length));
    versionSection_.push_back(']');
    for (std::int32_t i = 0; i < list.length; ++i)
        if (list.chars[i] == '[') brackets_.push_back(i);
}

int EntryWalker::next(UpdateListEntry& entry) {
    const char* text = list_.chars + position_;
    Str line;
    while (position_ < list_.length) {
        const char* after = nextLine(text, line, true);
        if (!after) break;
        position_ = static_cast<std::int32_t>(after - list_.chars);
        text = after;
        parseEntryLine(line, entry);
        if (accept(entry, position_)) return 1;
    }
    position_ = list_.length;
    return 0;
}

int EntryWalker::acceptLine(const Str& line, std::int32_t sectionPosition, UpdateListEntry& entry) {
    parseEntryLine(line, entry);
    return accept(entry, sectionPosition);
}

int EntryWalker::accept(UpdateListEntry& entry, std::int32_t sectionPosition) {
    if (!entry.wellFormed) return 0;
    if (entry.marker == '=' || entry.marker == '!') entry.marker = '+';
    if (entry.marker != '+' && entry.marker != '-') return 0;
    if (!isSafeListFileName(entry.name)) return 0;

    if (targetIsUrl_) entry.hasDir = 0;
    if (!hasBackslash(entry.path)) {
        entry.path = fromBytes(target_.data(), static_cast<std::int32_t>(target_.size()), true);
        entry.path.appendStr(entry.name);
    }
    if (!isStandardExtension(entry.ext) && !liesInSection(sectionPosition, "[Zolk.lst]")) {
        if (!include_.matches(entry.name) || !liesInSection(sectionPosition, versionSection_))
            return 0;
    }
    if (!updateTxt_ && entry.ext.equalsText("txt")) return 0;
    bool deleting = false;
    if (ignore_.matches(entry.name, &deleting)) {
        if (deleting) deleteInTarget(entry);
        return 0;
    }
    if (entry.marker == '+' && versions_.isEarlyNewVersionArchive(entry.name.chars)) {
        deleteInTarget(entry);
        return 0;
    }
    if (wildcardMatchNoCase("drwebase.*", entry.name.chars) &&
        !liesInSection(sectionPosition, versionSection_))
        return 0;
    return 1;
}

// Deletes the entry's file, but only when its path is the target folder and
// the name: a path the list spells out itself (such as %SYSDIR%\...) is left alone.
void EntryWalker::deleteInTarget(const UpdateListEntry& entry) const {
    if (targetIsUrl_ || target_.empty()) return;
    std::string inTarget = target_;
    inTarget.append(entry.name.chars, static_cast<std::size_t>(entry.name.length));
    if (!entry.path.equalsText(inTarget.c_str())) return;
    platform::deleteFile(inTarget.c_str());
}

bool EntryWalker::liesInSection(std::int32_t position, const std::string& bracketedName) const {
    if (position > list_.length) position = list_.length;
    if (position < 0) return false;
    std::int32_t at = position;
    if (at < list_.length && list_.chars[at] == '[') --at;
    auto it = std::upper_bound(brackets_.begin(), brackets_.end(), at);
    if (it == brackets_.begin()) return false;
    std::int32_t open = *(it - 1);
    std::size_t length = bracketedName.size();
    if (static_cast<std::size_t>(list_.length - open) < length) return false;
    return CaseFold::instance().equal(list_.chars + open, bracketedName.data(), length);
}
