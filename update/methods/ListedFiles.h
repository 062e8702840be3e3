#pragma once
#include "core/Str.h"
#include "update/list/ListEntry.h"

class Cycle;
struct Settings;

// How bringing one listed file ended.
enum class Brought {
    done,
    failed,   // not brought; the installed file stays
    wrongCrc, // brought, but not as listed: thrown away, the installed file stays
    stopped,  // the user stopped the cycle during the transfer
};

// One list-driven method's way of bringing a needed file into the target
// folder: the folder method copies it, the network method fetches it.
class ListedFileSource {
  public:
    // Brings the file of `entry` to `target` through `target` + ".Zolk" and
    // shows its progress text. The temporary copy replaces `target` only when
    // tempMatchesEntry accepts it.
    virtual Brought bring(const UpdateListEntry& entry, const Str& target) = 0;

  protected:
    ~ListedFileSource() = default;
};

// The walk every list-driven method ends with, over the installed `list`: logs
// the list (with "LogEmptyUpdates"), deletes the files of "-" entries, brings
// every "+" file whose installed CRC-32 differs, logs each, and keeps the
// cycle's report of listed and replaced files. In `distribution` mode (the
// folder method copying on to a further folder) the lines name `Destination`
// and no report is kept. Returns false when a file could not be brought.
bool installListedFiles(Cycle& cycle, const Settings& settings, const Str& list,
                        ListedFileSource& source, bool distribution);

// Whether the temporary copy at `temp` may replace the installed file: the
// entry lists no CRC (its CRC counts as absent, so there is nothing to hold the
// copy to), or the copy carries the listed one. A copy that does not is deleted.
bool tempMatchesEntry(const char* temp, const UpdateListEntry& entry);
