#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Str.h"
#include "update/list/ListEntry.h"
#include "update/list/ListFilterMasks.h"
#include "update/list/UpdateListVersions.h"

struct Settings;

// Walks the entries of a list text that apply to this machine and the user's
// masks (the entry filter), for the list-driven update and the distribution.
//
// The target folder is the settings' `Destination`. Accepting an entry may
// delete a file in it: the file of an entry skipped by a deleting "IgnoreList"
// mask, and the base of a "+" entry that the version rules hold back. Only files
// directly in the target folder are deleted, never a path the list names
// itself. Entries whose name breaks the rule for names from outside
// (core/SafeName.h) are never accepted.
//
// Section headers count only where a line begins with "[". The program's own
// section "[Zolk.lst]" is trusted only in a list this machine wrote itself:
// in a list from a source its entries pass the same name, extension and
// "IncludeList" tests as every other entry, except "+Zolk.upd", the program
// copy a LAN mirror passes on (whether that copy ever runs is decided by its
// signature, not here).
//
// The walker reads `list` in place: the text must outlive it and stay unchanged.
enum class ListOrigin {
    fetched,   // from a source, a mirror or an archive: outside input
    installed, // the anti-virus folder's list, as this machine wrote it
};

// Whether a line of the program's own section of a fetched list may be kept in
// the installed list: lines that are no entries, "+Zolk.upd", and entries whose
// names are safe and carry one of the extensions every list may name.
bool fetchedOwnSectionAdmits(const Str& line);

class EntryWalker {
  public:
    EntryWalker(const Str& list, const Settings& settings, ListOrigin origin);
    EntryWalker(const EntryWalker&) = delete;
    EntryWalker& operator=(const EntryWalker&) = delete;

    // The next accepted entry after the walker's position, its section tested
    // from the position after its line; 0 at the end of the list.
    int next(UpdateListEntry& entry);

    // Filters one line that stands in the list with `sectionPosition` just after
    // it; 1 when accepted, with `entry` filled.
    int acceptLine(std::string_view line, std::int32_t sectionPosition, UpdateListEntry& entry);
    int acceptLine(const Str& line, std::int32_t sectionPosition, UpdateListEntry& entry) {
        return acceptLine(std::string_view(line.chars, static_cast<std::size_t>(line.length)),
                          sectionPosition, entry);
    }

    // Whether the line before `position` lies inside the section "[name]"
    // (walking back to the nearest "[", without regard to case).
    bool liesInSection(std::int32_t position, const std::string& bracketedName) const;

    // Carries out the "-" entry that next() returned last: deletes the files of
    // the target folder that match its mask and that a "+" entry in the same
    // place could name. Executables, libraries and every file the filter would
    // not admit stay, whatever the mask says.
    void deleteMatchingFiles(const UpdateListEntry& entry) const;

    // From now on the deletions above only add the names of the target
    // folder's files to `names`, for the caller to carry out (it must outlive
    // the walker); null deletes again.
    void deferDeletions(std::vector<std::string>* names) { deferred_ = names; }

    // Whether an entry line of the program's own section of a fetched list may
    // stay in the installed list: the lines the walk would take from it.
    bool admitsOwnSectionLine(const Str& line) const;

  private:
    int accept(UpdateListEntry& entry, std::int32_t sectionPosition);
    // The name and extension tests an entry (or a file a "-" entry would
    // delete) must pass where it stands.
    bool admitsName(const Str& name, const Str& ext, char marker,
                    std::int32_t sectionPosition) const;
    void deleteInTarget(const UpdateListEntry& entry) const;

    const Str& list_;
    std::vector<std::int32_t> brackets_; // positions of every "[" in the list
    std::int32_t position_ = 0;
    std::int32_t lastSectionPosition_ = 0; // of the entry next() returned last
    bool trustOwnSection_;
    std::vector<std::string>* deferred_ = nullptr;

    std::string target_; // the target folder with its separator
    bool targetIsUrl_;
    bool updateTxt_;
    std::string versionSection_; // "[" DrWebVer "]"
    MaskList include_;
    MaskList ignore_;
    VersionRules versions_;
};
