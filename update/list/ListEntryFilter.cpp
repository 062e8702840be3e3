#include "update/list/ListEntryFilter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/list/UpdateListSections.h"

namespace {

bool hasBackslash(const Str& text) {
    return std::memchr(text.chars, '\\', static_cast<std::size_t>(text.length)) != nullptr;
}

bool isStandardExtension(const Str& ext) {
    // The comparison is exact, so callers pass an extension already folded to lower case.
    return ext.equalsText("vdb") || ext.equalsText("txt") || ext.equalsText("drl") ||
           ext.equalsText("*");
}

std::string_view view(const Str& text) {
    return std::string_view(text.chars, static_cast<std::size_t>(text.length));
}

bool isSafeEntryName(const Str& name, char marker) {
    return marker == '-' ? isSafeFileMask(view(name)) : isSafeFileName(view(name));
}

// The one program file a fetched list may bring: the copy of this program a
// LAN mirror passes on.
bool isProgramUpdate(const Str& name, char marker) {
    // The length test makes the comparison cover the whole name, so a longer name that starts the
    // same way fails.
    return marker == '+' && name.length == 8 &&
           CaseFold::instance().equal(name.chars, "Zolk.upd", 8);
}

std::string targetFolder(const char* destination) {
    // An empty destination stays empty, which the deleting methods take as a sign to do nothing.
    if (!*destination) return {};
    Str folder = fromText(destination, true);
    addSeparator(folder);
    return std::string(folder.chars, static_cast<std::size_t>(folder.length));
}

} // namespace

bool fetchedOwnSectionAdmits(const Str& line) {
    UpdateListEntry entry;
    bool formed = parseEntryLine(line, entry) != 0;
    // The same mapping as in accept(). Without it, "=" and "!" entries would pass the next test as
    // non-entries and be kept unchecked.
    char marker = entry.marker == '=' || entry.marker == '!' ? '+' : entry.marker;
    if (marker != '+' && marker != '-') return true; // the header, comments
    if (!formed || !isSafeEntryName(entry.name, marker)) return false;
    return isStandardExtension(entry.ext) || isProgramUpdate(entry.name, marker);
}

EntryWalker::EntryWalker(const Str& list, const Settings& settings, ListOrigin origin)
    : list_(list), trustOwnSection_(origin == ListOrigin::installed),
      target_(targetFolder(settings.Destination)), targetIsUrl_(looksLikeUrl(settings.Destination)),
      updateTxt_(settings.UpdateTXT != 0), include_(settings.IncludeList, false),
      ignore_(settings.IgnoreList, true), versions_(settings) {
    // Both brackets belong to the compared text, so a version "4.3" does not match a header
    // "[4.33]".
    versionSection_.push_back('[');
    versionSection_.append(settings.DrWebVer.chars,
                           static_cast<std::size_t>(settings.DrWebVer.length));
    versionSection_.push_back(']');
    const std::string_view text = view(list);
    // Searching from left to right stores the positions in ascending order, as the binary search
    // in liesInSection() needs.
    for (std::size_t at = findSectionStart(text, 0); at != std::string_view::npos;
         at = findSectionStart(text, at + 1))
        brackets_.push_back(static_cast<std::int32_t>(at));
}

int EntryWalker::next(UpdateListEntry& entry) {
    const char* text = list_.chars + position_;
    std::string_view line;
    while (position_ < list_.length) {
        const char* after = nextLine(text, line, true);
        if (!after) break;
        position_ = static_cast<std::int32_t>(after - list_.chars);
        text = after;
        parseEntryLine(line, entry);
        if (accept(entry, position_)) {
            lastSectionPosition_ = position_;
            return 1;
        }
    }
    position_ = list_.length;
    return 0;
}

int EntryWalker::acceptLine(std::string_view line, std::int32_t sectionPosition,
                            UpdateListEntry& entry) {
    parseEntryLine(line, entry);
    return accept(entry, sectionPosition);
}

int EntryWalker::accept(UpdateListEntry& entry, std::int32_t sectionPosition) {
    if (!entry.wellFormed) return 0;
    if (entry.marker == '=' || entry.marker == '!') entry.marker = '+';
    if (entry.marker != '+' && entry.marker != '-') return 0;
    if (!isSafeEntryName(entry.name, entry.marker)) return 0;

    if (targetIsUrl_) entry.hasDir = 0;
    if (!hasBackslash(entry.path)) {
        entry.setPath(target_, view(entry.name));
    }
    if (!admitsName(entry.name, entry.ext, entry.marker, sectionPosition)) return 0;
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

bool EntryWalker::admitsName(const Str& name, const Str& ext, char marker,
                             std::int32_t sectionPosition) const {
    // Standard extensions pass in any section. Others need the program's own section in an
    // installed list, the program update there, or an include mask together with the version's
    // section. So "+dwprot.sys" under "[Zolk.lst]" in a fetched list is not admitted by that
    // header.
    if (!isStandardExtension(ext)) {
        bool own = liesInSection(sectionPosition, "[Zolk.lst]");
        bool trusted = own && (trustOwnSection_ || isProgramUpdate(name, marker));
        if (!trusted &&
            (!include_.matches(name) || !liesInSection(sectionPosition, versionSection_)))
            return false;
    }
    // Stands outside the block because "txt" is a standard extension and skips it.
    return updateTxt_ || !ext.equalsText("txt");
}

void EntryWalker::deleteMatchingFiles(const UpdateListEntry& entry) const {
    if (entry.marker != '-' || targetIsUrl_ || target_.empty()) return;
    std::string mask = target_;
    mask.append(entry.name.chars, static_cast<std::size_t>(entry.name.length));
    // A mask can match more than the list may place, so each file found is judged by its own name,
    // as a "+" entry where the "-" entry stood. Files matching an ignore mask stay.
    auto deletable = [this](const char* file) {
        if (!isSafeFileName(file) || isProgramFileName(file)) return false;
        Str name = fromText(file, true);
        const char* dotted = extensionPart(file);
        Str ext = fromText(CaseFold::instance().fold(dotted, std::strlen(dotted)).c_str(), true);
        return admitsName(name, ext, '+', lastSectionPosition_) && !ignore_.matches(name);
    };
    if (!deferred_) {
        deleteMatching(mask.c_str(), nullptr, deletable);
        return;
    }
    std::string folder;
    std::vector<std::string> names;
    if (!listMatching(mask.c_str(), folder, names)) return;
    // Names are recorded without the folder, as in deleteInTarget().
    for (const std::string& name : names)
        if (deletable(name.c_str())) deferred_->push_back(name);
}

// Deletes the entry's file, but only when its path is the target folder and
// the name: a path the list spells out itself (such as %SYSDIR%\...) is left alone.
void EntryWalker::deleteInTarget(const UpdateListEntry& entry) const {
    if (targetIsUrl_ || target_.empty()) return;
    std::string inTarget = target_;
    inTarget.append(entry.name.chars, static_cast<std::size_t>(entry.name.length));
    if (!entry.path.equalsText(inTarget.c_str())) return;
    if (!deferred_) {
        platform::deleteFile(inTarget.c_str());
    } else if (platform::fileExists(inTarget.c_str())) {
        deferred_->emplace_back(entry.name.chars, static_cast<std::size_t>(entry.name.length));
    }
}

bool EntryWalker::liesInSection(std::int32_t position, const std::string& bracketedName) const {
    if (position > list_.length) position = list_.length;
    if (position < 0) return false;
    std::int32_t at = position;
    // The position after a section's last line can be the next header's bracket. In
    // "[A]\r\n+x,\r\n[B]" it is 10 for "+x,", and stepping back to 9 finds the bracket at 0, so
    // the entry belongs to "[A]".
    if (at < list_.length && list_.chars[at] == '[') --at;
    auto it = std::upper_bound(brackets_.begin(), brackets_.end(), at);
    // No header stands before the line, so it lies in no section.
    if (it == brackets_.begin()) return false;
    std::int32_t open = *(it - 1);
    std::size_t length = bracketedName.size();
    // Keeps the comparison inside the text when the last header is cut short.
    if (static_cast<std::size_t>(list_.length - open) < length) return false;
    return CaseFold::instance().equal(list_.chars + open, bracketedName.data(), length);
}
