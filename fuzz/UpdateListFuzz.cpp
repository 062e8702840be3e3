// Arbitrary bytes as an update list "drweb32.lst" fetched from a mirror, next to
// the list installed before: the preparation (version sections, the main base
// pin, the merge with the installed list, the newer versions, reassembly), the
// filter and the entry walk that decides which files are fetched and deleted,
// and the line editing operations on the same texts.
//
// Input: four setting bytes, then the fetched list, and after a 0x1E byte each
// the installed list, "IgnoreList" and "IncludeList".
//
// Checked here: no accepted entry names a file outside the anti-virus folder, no
// file outside it is ever deleted, and the prepared list is never more than a
// few times the size of the lists it came from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Lines.h"
#include "core/Paths.h"
#include "fuzz/FuzzScratch.h"
#include "settings/Settings.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/list/ListEntryFilter.h"
#include "update/list/ListFilter.h"
#include "update/list/UpdateList.h"
#include "update/list/UpdateListSections.h"
#include "update/list/UpdateListVersions.h"

namespace {

const char* const versions[] = {"", "444", "433", "450", "4", "x1", "0444", "999"};

Str toStr(std::string_view text) {
    return fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
}

struct Folders {
    std::string bases;   // the anti-virus folder
    std::string outside; // a file beside it that nothing may delete
    Folders() {
        const std::filesystem::path& root = fuzz::scratchFolder();
        std::filesystem::create_directories(root / "bases");
        bases = (root / "bases").string();
        outside = (root / "drw44401.vdb").string();
        fuzz::writeBytes(outside, "base beside the anti-virus folder");
    }
};

// What the update does with an accepted entry's name: it joins it to the
// anti-virus folder. That must name a file directly inside the folder on
// Windows too, which drops a name's trailing dots and blanks.
bool staysInFolder(const Str& name) {
    std::string n(name.chars, static_cast<std::size_t>(name.length));
    if (n.find_first_of("\\/:") != std::string::npos) return false;
    if (n.find('\0') != std::string::npos) return false;
    while (!n.empty() && (n.back() == '.' || n.back() == ' '))
        n.pop_back();
    return !n.empty();
}

void checkEntries(const Str& list, const Settings& settings, bool targetIsUrl) {
    EntryWalker walker(list, settings, ListOrigin::fetched);
    UpdateListEntry entry;
    std::string target = std::string(settings.Destination) + "/";
    while (walker.next(entry)) {
        if (!staysInFolder(entry.name)) std::abort();
        if (entry.marker != '+' && entry.marker != '-') std::abort();
        // An entry without a folder of its own is placed in the target folder.
        if (!targetIsUrl && !entry.hasDir &&
            !entry.path.equalsText((target + entry.name.text()).c_str()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folders folders;
    if (size < 4) return 0;
    const std::uint8_t flags = data[0], choice = data[1], before = data[2], other = data[3];
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::vector<std::string_view> parts = fuzz::splitInput(rest, 4);

    Settings settings;
    initSettings(settings);
    const bool targetIsUrl = (other & 0x80) != 0;
    std::string destination = targetIsUrl ? "http://mirror.example/bases" : folders.bases;
    std::snprintf(settings.Destination, pathBufferSize, "%s", destination.c_str());
    settings.SaveOldBases = flags & 1;
    settings.SkipFirstBase = (flags >> 1) & 1;
    settings.WarnNewVer = (flags >> 2) & 1;
    settings.UpdateTXT = (flags >> 3) & 1;
    settings.EnableFilter = (flags >> 4) & 1;
    settings.AutoDrWebVer = (flags >> 5) & 1;
    settings.SkipMainBase = (flags >> 6) & 1;
    settings.UseZolkLst = choice % 3;
    settings.DrWebVer = fromText(versions[(choice / 3) % 8], true);
    settings.SkipFirstBefore = before % 16;
    settings.IgnoreList = toStr(parts.size() > 2 ? parts[2] : std::string_view());
    settings.IncludeList = toStr(parts.size() > 3 ? parts[3] : std::string_view("*.exe|*.dll"));
    const std::string detected = versions[other % 8];
    const std::uint32_t mainBaseCrc = 0x1A2B3C4Du ^ before;

    ListServices services{[&](const char*, std::uint32_t& crc) {
                              crc = mainBaseCrc;
                              return 1;
                          },
                          [&](Str& version) {
                              if (detected.empty()) return false;
                              version = fromText(detected.c_str(), true);
                              return true;
                          }};

    const Str fetched = toStr(parts[0]);
    const bool haveInstalled = parts.size() > 1;
    const Str installed = toStr(haveInstalled ? parts[1] : std::string_view());

    // The update's own path: prepare, filter, walk.
    Str list = fromStr(fetched, true);
    Str newVersions;
    prepareListText(settings, haveInstalled ? &installed : nullptr, list, newVersions, services);
    const std::size_t sources = static_cast<std::size_t>(fetched.length + installed.length);
    if (static_cast<std::size_t>(list.length) > 4 * sources + 1024) std::abort();
    filterUpdateList(settings, list);
    checkEntries(list, settings, targetIsUrl);
    // The distribution walks lists as they come, unprepared.
    checkEntries(fetched, settings, targetIsUrl);

    // The editing operations on the same texts.
    for (MergeMode mode : {MergeMode::AddOrReplace, MergeMode::Remove, MergeMode::UpdateCrc}) {
        Str target = fromStr(installed, true);
        mergeEntryLines(target, fetched, mode);
    }
    Str edited = fromStr(installed, true);
    Str line;
    int lines = 0;
    for (const char* p = nextLine(fetched.chars, line, true); p && lines < 64;
         p = nextLine(p, line, true), ++lines) {
        appendLineUnlessPresent(edited, line);
        UpdateListEntry entry;
        parseEntryLine(line, entry);
        entryDiffers(installed, entry.name.text(), entry.crc);
        isOtherVersionArchive(settings, entry.name.text());
        isEarlyNewVersionArchive(settings, entry.name.text());
        removeLine(edited, line.text());
    }
    Str sections = fromStr(fetched, true);
    wrapBareList(sections);
    cutSection(sections, "Zolk.lst");
    ListParts split;
    splitList(sections, split);
    reassembleList(split, sections, installed, settings.UseZolkLst);

    // Deleting masks and held-back bases delete only inside the folder.
    if (!targetIsUrl && !std::filesystem::exists(folders.outside)) std::abort();
    freeSettings(settings);
    return 0;
}
