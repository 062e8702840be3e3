#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The installed set of the anti-virus folder changes only here, in one short
// journalled commit, so a cut anywhere (a failure, a kill, a power cut) leaves
// the whole old set or the whole new one:
// 1. the staged files are flushed to the disk;
// 2. an empty "Zolk.previous.new" folder is made and "Zolk.journal" (one line
//    per change) is written through a temporary file and flushed;
// 3. each change moves the installed file, if any, into "Zolk.previous.new"
//    and the new file, if any, into place;
// 4. "Zolk.previous.new" gets its manifest "Zolk.manifest" (which names it
//    kept, which were absent before), the old "Zolk.previous" goes, the new
//    one takes its name, and the journal is deleted.
// A journal found later is carried forward: every step first checks whether
// it is already done, so recovery may itself be cut and run again. While the
// journal names a "Zolk.previous.new" that no longer exists, step 4 had
// renamed it: only the journal is left to delete.
//
// "Zolk.previous" is the one kept generation: a rollback is the same commit
// with its files as the new ones, and the set it replaces becomes the kept
// generation, so a second rollback undoes the first.
//
// The journal and the manifest lie in a folder a local user may write to: every
// line is checked as outside input (core/SafeName.h, no name of this module's
// own), and a file that fails is refused as a whole.
//
// All of it runs on the thread that owns the folder's files: the update thread,
// or a front end's start before any cycle.

enum class ChangeKind : char {
    putStaged = 'S',   // the folder's name + ".Zolk" replaces or adds `name`
    putPrevious = 'P', // the kept generation's copy of `name` comes back
    remove = 'D',      // `name` goes
};

struct SetChange {
    ChangeKind kind;
    std::string name;
};

inline constexpr const char* journalName = "Zolk.journal";
inline constexpr const char* previousFolderName = "Zolk.previous";
inline constexpr const char* nextPreviousFolderName = "Zolk.previous.new";
inline constexpr const char* manifestName = "Zolk.manifest";

// A name this module keeps for itself (any case): the journal, the two
// generation folders, the manifest, and every temporary name ending in ".Zolk".
bool isCommitOwnName(std::string_view name);

// Called before each file-system step of a commit with its running number, so
// a test can cut the commit at any step.
using CommitStepHook = std::function<void(int step)>;

enum class SetCommitted {
    done,
    undone, // a step failed; the old set is back and the staged files stay
    stuck,  // a step failed and could not be undone; the journal stays for the next start
};

// `folder` is the anti-virus folder (with or without its separator). An empty
// `changes` commits nothing and keeps the kept generation.
SetCommitted commitSet(const std::string& folder, const std::vector<SetChange>& changes,
                       const CommitStepHook& hook = {});

enum class SetRecovered {
    nothing,   // no journal
    completed, // an interrupted commit was carried to its end
    undone,    // it could not be carried forward and was undone
    refused,   // the journal was no journal of ours and was deleted
    stuck,     // it could be neither carried forward nor undone
};

// Finishes an interrupted commit. Cheap when there is none: one existence test.
SetRecovered recoverSet(const std::string& folder);

enum class SetRolledBack { done, nothing, failed };

// Puts the kept generation back (`restored`: how many files came back or
// went); the set it replaces is kept instead.
SetRolledBack rollBackSet(const std::string& folder, int& restored,
                          const CommitStepHook& hook = {});

// Whether a kept generation with a valid manifest is there to roll back to.
bool canRollBack(const std::string& folder);

// Deletes every file directly in `folder` and the folder itself.
bool removeFolderWithFiles(const std::string& folder);
