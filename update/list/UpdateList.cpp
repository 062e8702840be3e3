/*
 * Turns a fetched list into the text to install: both lists are taken apart into sections, a
 * current version is chosen, its two sections are merged or one is picked, and the pieces are put
 * together again. `prepareList` only reads the installed file and hands over to `prepareListText`,
 * which works on its own copy of the installed text and rewrites `list` in place. The steps depend
 * on their order, since each cut changes what the next one finds. When a merge fails, `list` gets
 * back the text it had on entry.
 */
#include "update/list/UpdateList.h"

#include <string>
#include <vector>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/Paths.h"
#include "settings/Settings.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntryFilter.h"
#include "update/list/UpdateListSections.h"

namespace {

Str toStr(const std::string& text) {
    return fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
}

// The program's own section of a fetched list, less the lines the walk would
// refuse, so that the installed list (which later walks trust) keeps none.
Str keepAdmittedOwnLines(const Str& section) {
    // Kept lines are written anew with CR LF. If none is kept the result is empty, and
    // `reassembleList` then adds no block for it.
    std::string kept;
    Str line;
    for (const char* p = nextLine(section.chars, line, true); p; p = nextLine(p, line, true)) {
        if (!fetchedOwnSectionAdmits(line)) continue;
        kept.append(line.chars, static_cast<std::size_t>(line.length));
        kept += "\r\n";
    }
    return toStr(kept);
}

std::string toString(const Str& text) {
    return std::string(text.chars, static_cast<std::size_t>(text.length));
}

// Keeps the sections whose names do not sort below `current`. The names are
// version numbers, for which plain byte order is the system's string order.
void dropSectionsBelow(Str& body, const std::string& current) {
    std::string kept;
    for (const SectionSpan& s : sectionsOf(body)) {
        // With `current` "444", a section "433" is dropped while "444" and "450" stay.
        if (s.name.compare(current) < 0) continue;
        kept.append(body.chars + s.start, static_cast<std::size_t>(s.end - s.start));
    }
    body = toStr(kept);
}

// Adds the accepted "+" entries of the newer version sections still in `list`
// to the current section; returns their names in `newVersions`.
Str addNewerVersions(const Settings& settings, Str& list, Str& installed, const Str& current,
                     Str& newVersions, bool& failed) {
    const CaseFold& fold = CaseFold::instance();
    EditableList section(current);
    std::string names;
    std::vector<std::string> versions;
    // The names are copied before the loop because `cutSection` rewrites `list` on each round,
    // which would leave the offsets in the spans pointing at the wrong places.
    for (const SectionSpan& s : sectionsOf(list))
        versions.push_back(s.name);
    for (const std::string& version : versions) {
        Str merged = cutSection(installed, version.c_str());
        // A version not installed yet starts as a bare header such as "[450]", so the merge has a
        // section to add to and the walk below finds a header line.
        if (merged.length == 0) merged = toStr("[" + version + "]");
        if (!mergeEntryLines(merged, cutSection(list, version.c_str()), MergeMode::AddOrReplace)) {
            failed = true;
            return Str();
        }

        EntryWalker walker(merged, settings, ListOrigin::fetched);
        UpdateListEntry entry;
        std::string header;
        std::vector<Str> collected;
        Str line;
        for (const char* p = nextLine(merged.chars, line, true); p; p = nextLine(p, line, true)) {
            line.trimLeft();
            line.trimRight();
            if (line.length == 0) continue;
            if (line.chars[0] == '[') {
                header = toString(line);
                continue;
            }
            std::int32_t after = static_cast<std::int32_t>(p - merged.chars);
            if (!walker.acceptLine(line, after, entry) || entry.marker != '+') continue;
            // A name already in the current section is taken out there, so that it ends up only
            // under the newer version whose line is collected next.
            if (section.containsMarkedName(fold.fold(entry.name)))
                mergeEntryLine(section, line, MergeMode::Remove);
            collected.push_back(line);
        }
        if (collected.empty()) continue;
        // The header goes in front of the collected lines, so they form a section of their own
        // inside the returned text. A version without accepted entries gets neither a header nor a
        // place in `newVersions`.
        if (!header.empty()) section.appendLine(header);
        for (const Str& l : collected)
            section.appendLine(std::string_view(l.chars, static_cast<std::size_t>(l.length)));
        if (!names.empty()) names += ",";
        names += version;
    }
    newVersions = toStr(names);
    return section.text();
}

} // namespace

bool pinMainBase(const Settings& settings, Str& list, const ListServices& services) {
    if (!settings.SkipMainBase || !settings.Destination[0] || !services.fileCrc32) return false;
    Str path = fromText(settings.Destination, true);
    addSeparator(path);
    path.appendText("drwebase.vdb");
    std::uint32_t crc = 0;
    if (!services.fileCrc32(path.chars, crc)) return false;
    // The pin is written as an ordinary entry line with the local file's CRC, so the common merge
    // routine can apply it to the list.
    Str line = fromText("+drwebase.vdb, ", true);
    line.appendStr(crcColumn(crc));
    mergeEntryLines(list, line, MergeMode::UpdateCrc);
    return true;
}

ListPrepared prepareList(Settings& settings, const char* installedPath, Str& list, Str& newVersions,
                         const ListServices& services) {
    Str installed;
    const bool haveInstalled = installedPath && *installedPath && installed.readFile(installedPath);
    return prepareListText(settings, haveInstalled ? &installed : nullptr, list, newVersions,
                           services);
}

ListPrepared prepareListText(Settings& settings, const Str* installedText, Str& list,
                             Str& newVersions, const ListServices& services) {
    const bool haveInstalled = installedText != nullptr;
    // Copied before the pin and the wrapping below, so that a tooLarge result returns the list
    // without either of them.
    const Str fetched = fromStr(list, true);
    Str installed;
    if (haveInstalled) installed = fromStr(*installedText, true);

    pinMainBase(settings, list, services);
    // "999" is the version `wrapBareList` falls back to. Cutting before the wrap removes such a
    // section left in the installed text, but not one that the wrap is about to add.
    if (haveInstalled) cutSection(installed, "999");
    // Wrapping must come before `splitList`, which keeps only what stands in sections and would
    // lose the lines of a bare list.
    wrapBareList(list);
    if (haveInstalled) wrapBareList(installed);

    // The installed list's program sections are stale; the fetched list brings its own.
    for (bool cut = haveInstalled; cut;)
        cut = cutSection(installed, "Zolk.lst").length > 0;
    // Cut out before `splitList`, which would otherwise put it among the extras, and
    // `reassembleList` writes those whatever `UseZolkLst` says.
    Str ownSection = keepAdmittedOwnLines(cutSection(list, "Zolk.lst"));

    ListParts parts;
    if (haveInstalled) {
        // The installed head, tail and extras are discarded here; the result takes these parts
        // from the fetched list.
        ListParts installedParts;
        splitList(installed, installedParts);
    }
    splitList(list, parts);

    std::string current;
    Str detected;
    // A detected version wins over the setting. `DrWebVer` is used when detection is off, not
    // supplied or failing.
    if (settings.AutoDrWebVer && services.detectAntivirusVersion &&
        services.detectAntivirusVersion(detected))
        current = toString(detected);
    else
        current = toString(settings.DrWebVer);
    if (current.empty()) {
        // With neither source, the name of the first version section decides, preferably from the
        // installed list.
        std::vector<SectionSpan> sections = sectionsOf(haveInstalled ? installed : list);
        if (!sections.empty()) current = sections.front().name;
    }
    if (settings.DrWebVer.length == 0 && !current.empty()) settings.DrWebVer = toStr(current);
    if (!haveInstalled) installed = toStr("[" + current + "]");

    // Without a version there is nothing to compare or merge by, so the fetched version sections
    // go on as they are.
    if (current.empty()) {
        list = reassembleList(parts, list, ownSection, settings.UseZolkLst);
        return ListPrepared::ready;
    }

    dropSectionsBelow(list, current);
    dropSectionsBelow(installed, current);
    // Cutting the current section out of both texts leaves the other kept sections behind, and the
    // steps below treat what remains as newer versions.
    Str fresh = cutSection(list, current.c_str());
    Str section = cutSection(installed, current.c_str());
    // The fetched section replaces the installed one unless it is shorter; then it is merged into
    // it, so that installed entries it doesn't mention survive. 900 bytes against 900 replaces,
    // 300 against 900 merges. If the fetched list lacks this version, its length is 0 and the
    // installed section, or the bare "[444]" header, is kept.
    if (fresh.length < section.length) {
        section.trimLeft();
        section.trimRight();
        if (!mergeEntryLines(section, fresh, MergeMode::AddOrReplace)) {
            list = fromStr(fetched, true);
            return ListPrepared::tooLarge;
        }
    } else {
        section = fresh;
    }

    ListPrepared result = ListPrepared::ready;
    newVersions.release();
    bool newerInList = !sectionsOf(list).empty();
    if (settings.SaveOldBases && (newerInList || !sectionsOf(installed).empty())) {
        // When the fetched list brings no newer versions, the installed ones take its place, so
        // entries gathered by an earlier run are carried over.
        if (!newerInList) list = fromStr(installed, true);
        bool failed = false;
        section = addNewerVersions(settings, list, installed, section, newVersions, failed);
        if (failed) {
            list = fromStr(fetched, true);
            newVersions.release();
            return ListPrepared::tooLarge;
        }
        result = settings.WarnNewVer && newVersions.length > 0 ? ListPrepared::newBases
                                                               : ListPrepared::ready;
    }
    // Only `section` becomes the body. With `SaveOldBases` off, newer sections still in `list` are
    // therefore dropped here.
    list = reassembleList(parts, section, ownSection, settings.UseZolkLst);
    return result;
}
