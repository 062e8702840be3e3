#include "update/archive/ArchiveUpdateList.h"

#include <string_view>

#include "settings/Settings.h"
#include "update/archive/ArchiveExtraction.h"
#include "update/list/KeyedEntryList.h"
#include "update/list/ListEditing.h"
#include "update/list/UpdateListSections.h"
#include "update/methods/ListInstall.h"

namespace {

// The first line of `text`: a version section line in the keyed list's shape.
bool startsWithSectionLine(const Str& text) {
    const std::string_view all(text.chars, static_cast<std::size_t>(text.length));
    const std::string_view first = all.substr(0, all.find("\r\n"));
    return !first.empty() && first.front() == '[' && !KeyedEntryList::keyOf(first).empty();
}

} // namespace

void buildArchiveUpdateList(const Settings& settings, Str& lines, bool keyedLines) {
    wrapBareList(lines);
    Str installedPath = joinPath(settings.Destination, "drweb32.lst");
    Str rest;
    if (!rest.readFile(installedPath.chars)) return;
    cutSection(rest, "Zolk.lst");
    ListParts parts;
    splitList(rest, parts);
    rest.trimLeft();
    rest.trimRight();
    // A rerun whose archives hold what they held before collects the very
    // lines installed. A keyed list's lines under one section line are in the
    // program's own shape (no entry line is a section line, so no key occurs
    // twice), and there a merge of a text into itself gives it back: the
    // remove takes every line out, the add puts them all back in their order.
    if (!keyedLines || !rest.equals(lines) || !startsWithSectionLine(lines)) {
        // The same version section on both sides: the collected lines take the place of theirs.
        // Both merges work on one index of the installed lines.
        CollectedEntries merged(rest);
        if (rest.length >= 5 && lines.length >= 5 && rest.chars[0] == '[' &&
            lines.chars[0] == '[' &&
            rest.substring(0, 5, false).equals(lines.substring(0, 5, false)))
            merged.merge(lines, MergeMode::Remove);
        merged.merge(lines, MergeMode::AddOrReplace);
        lines = merged.text();
    }
    lines = reassembleList(parts, lines, Str(), 0);
}
