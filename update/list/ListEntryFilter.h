#pragma once
#include <cstdint>
#include <string>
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
// itself. Entries whose name could leave the target folder (isSafeListFileName)
// are never accepted.
//
// The walker reads `list` in place: the text must outlive it and stay unchanged.
class EntryWalker {
  public:
    EntryWalker(const Str& list, const Settings& settings);
    EntryWalker(const EntryWalker&) = delete;
    EntryWalker& operator=(const EntryWalker&) = delete;

    // The next accepted entry after the walker's position, its section tested
    // from the position after its line; 0 at the end of the list.
    int next(UpdateListEntry& entry);

    // Filters one line that stands in the list with `sectionPosition` just after
    // it; 1 when accepted, with `entry` filled.
    int acceptLine(const Str& line, std::int32_t sectionPosition, UpdateListEntry& entry);

    // Whether the line before `position` lies inside the section "[name]"
    // (walking back to the nearest "[", without regard to case).
    bool liesInSection(std::int32_t position, const std::string& bracketedName) const;

  private:
    int accept(UpdateListEntry& entry, std::int32_t sectionPosition);
    void deleteInTarget(const UpdateListEntry& entry) const;

    const Str& list_;
    std::vector<std::int32_t> brackets_; // positions of every "[" in the list
    std::int32_t position_ = 0;

    std::string target_; // the target folder with its separator
    bool targetIsUrl_;
    bool updateTxt_;
    std::string versionSection_; // "[" DrWebVer "]"
    MaskList include_;
    MaskList ignore_;
    VersionRules versions_;
};
