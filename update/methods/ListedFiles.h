#pragma once
#include <cstdint>
#include <vector>

#include "core/Str.h"
#include "update/list/ListEntry.h"

class Cycle;
class StagedSet;
struct Settings;

// How bringing one listed file ended.
enum class Brought {
    done,
    failed,   // not brought; the installed file stays
    wrongCrc, // brought, but not as listed: thrown away, the installed file stays
    stopped,  // the user stopped the cycle during the transfer
    noRoom,   // the folder's volume ran out of room (see ListedFileSource::missingRoom)
};

// One list-driven method's way of bringing a needed file into the target
// folder: the folder method copies it, the network method fetches it.
class ListedFileSource {
  public:
    // Brings the file of `entry` to `target` + ".Zolk" and shows its progress
    // text. In update mode the copy stays there, held to the entry's CRC as
    // tempMatchesEntry holds it (a copy that fails is deleted), for the cycle's
    // commit; in distribution mode it replaces `target` at once.
    virtual Brought bring(const UpdateListEntry& entry, const Str& target) = 0;
    // The bytes the files of `entries` take at the source, when known up front
    // (0 when not: the network method learns sizes only as it fetches).
    virtual std::uint64_t sizeAtSource(const UpdateListEntry& /*entry*/) { return 0; }
    // In update mode, before the first bring: the entries that will be
    // brought, in order (a source may ask for them ahead of their turn).
    virtual void willBring(const std::vector<const UpdateListEntry*>& /*entries*/) {}
    // The record count of the base `entry` brought in update mode, when the
    // source saw it as the bytes passed (otherwise the walk reads it from
    // the installed file).
    virtual bool recordCount(const UpdateListEntry& /*entry*/, std::uint32_t& /*count*/) {
        return false;
    }
    // After Brought::noRoom: how many more bytes the file needed.
    std::uint64_t missingRoom = 0;

  protected:
    ~ListedFileSource() = default;
};

// The walk every list-driven method ends with, over the installed `list`: logs
// the list (with "LogEmptyUpdates"), deletes the files of "-" entries, brings
// every "+" file whose installed CRC-32 differs, logs each, and keeps the
// cycle's report of listed and replaced files.
//
// In update mode (`staged` given, holding the staged list files) nothing
// installed is touched during the walk: the files are staged and, when every
// one arrived and no stop came, committed together with the list; each "OK"
// line is written at the commit, in list order. When a file fails, the walk
// goes on logging, and nothing is committed. When the folder's volume has no
// room for the staged files the walk ends with a line saying how much is
// missing.
//
// In distribution mode (`staged` null: the folder method copying on to a
// further folder) each file replaces its copy there as it arrives, the lines
// name `Destination` and no report is kept. Returns false when a file could
// not be brought or the set could not be committed.
bool installListedFiles(Cycle& cycle, const Settings& settings, const Str& list,
                        ListedFileSource& source, StagedSet* staged);

// Whether the temporary copy at `temp` may replace the installed file: the
// entry lists no CRC (its CRC counts as absent, so there is nothing to hold the
// copy to), or the copy carries the listed one. A copy that does not is deleted.
// `knownCrc`, when given, is the copy's CRC-32 taken as its bytes were written
// (the file is not read again); null: the file is read for it.
bool tempMatchesEntry(const char* temp, const UpdateListEntry& entry,
                      const std::uint32_t* knownCrc = nullptr);

// The log line of a volume `missing` bytes short for the cycle's files.
void logMissingRoom(Cycle& cycle, std::uint64_t missing);
