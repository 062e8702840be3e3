// Arbitrary bytes as an update list "drweb32.lst" fetched from a mirror, next to
// the list installed before: the preparation (version sections, the main base
// pin, the merge with the installed list, the newer versions, reassembly), the
// filter and the entry walk that decides which files are fetched and deleted,
// and the line editing operations on the same texts.
//
// Input: four setting bytes, then the fetched list, and after a 0x1E byte each
// the installed list, "IgnoreList" and "IncludeList". The setting bytes:
// flags (old bases, skip first, warn, txt, filter, auto version, main base);
// the version and program section choice; skip-first-before and the main
// base's CRC; the detected version (bits 0-2), the merge mode (bits 3-4) and
// a URL as the target (bit 7).
//
// Checked here, for the walk of a fetched list:
// - every accepted name passes the rule for names from outside: a "+" entry's
//   is a safe file name, a "-" entry's a safe mask;
// - an accepted entry whose extension is not one every list may name (a
//   program file above all) is either "+Zolk.upd" in the "[Zolk.lst]" section
//   or admitted by "IncludeList" and in the version section;
// - a "-" entry deletes, in the anti-virus folder, only files that pass the
//   same tests and are no program files; no file outside the folder is ever
//   deleted;
// - the prepared list is never more than a few times the size of the lists
//   it came from;
// - the keyed merge, where it takes the installed list and the fetched lines,
//   gives the general merge's text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/Lines.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "fuzz/FuzzScratch.h"
#include "settings/Settings.h"
#include "update/list/KeyedEntryList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/list/ListEntryFilter.h"
#include "update/list/ListFilter.h"
#include "update/list/ListFilterMasks.h"
#include "update/list/UpdateList.h"
#include "update/list/UpdateListSections.h"
#include "update/list/UpdateListVersions.h"

namespace {

const char* const versions[] = {"", "444", "433", "450", "4", "x1", "0444", "999"};

// The files of the anti-virus folder that "-" entries may try to delete: the
// programs must stay whatever the mask, the others only where the filter
// admits them.
const std::array<const char*, 9> baseFiles = {"a.exe",       "b.dll",        "Zolk.upd",
                                              "drweb32.lst", "drw44401.vdb", "drwtoday.vdb",
                                              "drwnews.txt", "update.drl",   "x.bin"};

void require(bool condition) {
    if (!condition) std::abort();
}

Str toStr(std::string_view text) {
    return fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
}

std::string_view view(const Str& text) {
    return std::string_view(text.chars, static_cast<std::size_t>(text.length));
}

struct Folders {
    std::string bases;   // the anti-virus folder
    std::string outside; // a file beside it that nothing may delete
    std::vector<std::string> files;
    Folders() {
        const std::filesystem::path& root = fuzz::scratchFolder();
        std::filesystem::create_directories(root / "bases");
        bases = (root / "bases").string();
        outside = (root / "drw44401.vdb").string();
        fuzz::writeBytes(outside, "base beside the anti-virus folder");
        for (const char* name : baseFiles)
            files.push_back((root / "bases" / name).string());
        restore();
    }
    std::array<bool, baseFiles.size()> present() const {
        std::array<bool, baseFiles.size()> there{};
        for (std::size_t i = 0; i < files.size(); ++i)
            there[i] = std::filesystem::exists(files[i]);
        return there;
    }
    // Puts back what the last input deleted.
    void restore() const {
        for (const std::string& file : files)
            if (!std::filesystem::exists(file)) fuzz::writeBytes(file, "x");
    }
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The sections of a list as the rule has them: a header is a "[" that begins a
// line (only blanks or tabs before it since the last line break).
class Sections {
  public:
    explicit Sections(std::string_view text) : text_(text) {
        for (std::size_t at = text.find('['); at != std::string_view::npos;
             at = text.find('[', at + 1)) {
            std::size_t before = at;
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
                --before;
            if (before == 0 || text[before - 1] == '\r' || text[before - 1] == '\n')
                headers_.push_back(at);
        }
    }
    // Whether the line that ends before `position` lies in the section whose
    // header starts with `header` (without regard to case).
    bool lineIn(std::size_t position, std::string_view header) const {
        auto it = std::lower_bound(headers_.begin(), headers_.end(), position);
        if (it == headers_.begin()) return false;
        return equalsNoCase(text_.substr(*(it - 1), header.size()), header);
    }

  private:
    std::string_view text_;
    std::vector<std::size_t> headers_;
};

std::string extensionOf(std::string_view name) {
    std::size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ext;
}

bool isStandardExtension(const std::string& ext) {
    return ext == "vdb" || ext == "txt" || ext == "drl" || ext == "*";
}

// What the filter promises for a name (of an entry, or of a file a "-" entry
// deletes) standing in the line before `position` of a fetched list.
struct Rule {
    const Sections& sections;
    const MaskList& include;
    std::string versionHeader;
    bool updateTxt;

    bool admits(std::string_view name, char marker, std::size_t position) const {
        std::string ext = extensionOf(name);
        if (!updateTxt && ext == "txt") return false;
        if (isStandardExtension(ext)) return true;
        if (marker == '+' && equalsNoCase(name, "Zolk.upd") &&
            sections.lineIn(position, "[Zolk.lst]"))
            return true;
        return include.matches(toStr(name)) && sections.lineIn(position, versionHeader);
    }
};

// "-" entries whose deletions are checked in one walk: each lists the folder.
constexpr int checkedDeletions = 8;

void checkEntries(const Str& list, const Settings& settings, bool targetIsUrl,
                  const Folders& folders) {
    EntryWalker walker(list, settings, ListOrigin::fetched);
    // The same filter, fed the list line by line to learn where each accepted
    // entry stands.
    EntryWalker lines(list, settings, ListOrigin::fetched);
    const Sections sections(view(list));
    const MaskList include(settings.IncludeList, false);
    const MaskList ignore(settings.IgnoreList, true);
    std::string versionHeader = "[";
    versionHeader += view(settings.DrWebVer);
    versionHeader += "]";
    const Rule rule{sections, include, versionHeader, settings.UpdateTXT != 0};

    UpdateListEntry entry, same;
    std::string target = std::string(settings.Destination) + "/";
    const char* p = list.chars;
    Str line;
    int deletions = 0;
    while (walker.next(entry)) {
        std::size_t position = 0;
        for (;;) {
            p = nextLine(p, line, true);
            require(p != nullptr);
            position = static_cast<std::size_t>(p - list.chars);
            if (lines.acceptLine(line, static_cast<std::int32_t>(position), same)) break;
        }
        require(same.marker == entry.marker && same.name.equals(entry.name));

        const std::string_view name = view(entry.name);
        require(entry.marker == '+' || entry.marker == '-');
        require(entry.marker == '+' ? isSafeFileName(name) : isSafeFileMask(name));
        require(rule.admits(name, entry.marker, position));
        // An entry without a folder of its own is placed in the target folder.
        if (!targetIsUrl && !entry.hasDir &&
            !entry.path.equalsText((target + entry.name.text()).c_str()))
            std::abort();

        if (entry.marker != '-' || targetIsUrl || deletions == checkedDeletions) continue;
        ++deletions;
        const auto before = folders.present();
        walker.deleteMatchingFiles(entry);
        const auto after = folders.present();
        for (std::size_t i = 0; i < baseFiles.size(); ++i) {
            if (!before[i] || after[i]) continue;
            const std::string_view file = baseFiles[i];
            require(!isProgramFileName(file));
            require(matchesMask(baseFiles[i], entry.name.chars));
            require(rule.admits(file, '+', position) && !ignore.matches(toStr(file)));
        }
    }
    // Nothing after the last accepted entry is accepted line by line either.
    while ((p = nextLine(p, line, true)))
        require(!lines.acceptLine(line, static_cast<std::int32_t>(p - list.chars), same));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folders folders;
    if (size < 4) return 0;
    const std::uint8_t flags = data[0], choice = data[1], before = data[2], other = data[3];
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::vector<std::string_view> parts = fuzz::splitInput(rest, 4);

    Settings settings;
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
    checkEntries(list, settings, targetIsUrl, folders);
    // The distribution walks lists as they come, unprepared.
    checkEntries(fetched, settings, targetIsUrl, folders);

    // The editing operations on the same texts. A merge of the whole list costs
    // as much as the preparation, so each input merges in the one mode its
    // setting bits choose.
    const MergeMode modes[] = {MergeMode::AddOrReplace, MergeMode::Remove, MergeMode::UpdateCrc};
    const MergeMode mode = modes[((other >> 3) & 3) % 3];
    Str target = fromStr(installed, true);
    mergeEntryLines(target, fetched, mode);
    // Where the archive method's keyed merge takes both texts, it gives what
    // the general merge gives.
    KeyedEntryList keyed;
    if (keyed.assign(installed) && keyed.merge(fetched, mode)) require(keyed.text().equals(target));
    Str edited = fromStr(installed, true);
    Str line;
    int lines = 0;
    for (const char* p = nextLine(fetched.chars, line, true); p && lines < 16;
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
    folders.restore();
    return 0;
}
