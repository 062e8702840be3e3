#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Str.h"
#include "platform/FileTime.h"
#include "update/methods/SetCommit.h"

// The changes one update cycle stages in the anti-virus folder before any
// installed file is touched: files brought to their name + ".Zolk" and checked,
// and files to delete. Committed together (SetCommit.h) or not at all: a set
// that is never committed deletes its staged files when it goes, so a failed
// or stopped cycle leaves the installed set as it was. A later change of the
// same name (in any case) takes the place of an earlier one.
//
// Belongs to the update thread.
class StagedSet {
  public:
    explicit StagedSet(std::string folder);
    ~StagedSet();
    StagedSet(const StagedSet&) = delete;
    StagedSet& operator=(const StagedSet&) = delete;

    // `name` + ".Zolk" in the folder is ready to replace or add `name`.
    void put(const std::string& name);
    // `name` is to be deleted.
    void remove(const std::string& name);
    // Stages `text` as `name` with `time` (when given), unless the installed
    // file already holds exactly that text. False when it cannot be written.
    bool putText(const char* name, const Str& text, const platform::FileTime* time);

    bool empty() const { return changes_.empty(); }
    const std::vector<SetChange>& changes() const { return changes_; }
    const std::string& folder() const { return folder_; }

    // Commits every change; afterwards the set is empty.
    SetCommitted commit(const CommitStepHook& hook = {});
    // Deletes the staged files and forgets every change.
    void discard();

  private:
    // Drops an earlier change of `name`, deleting its staged file.
    void drop(const std::string& name);

    // Records a change of `name`, after any earlier one was dropped.
    void add(ChangeKind kind, const std::string& name);

    std::string folder_; // with its separator
    std::vector<SetChange> changes_;
    // The case-folded names in changes_: a first update stages thousands of
    // files, and finding each name's earlier change by a walk over all of them
    // would grow with the square of their count.
    std::unordered_set<std::string> foldedNames_;
};
