#pragma once
#include <cstdint>

#include "core/Str.h"
#include "platform/FileTime.h"
#include "update/list/ListEntry.h"
#include "update/list/UpdateList.h"

class Cycle;
class FileStateCache;
class StagedSet;
struct Settings;

// What preparing a list needs from the rest of the engine: file CRCs (through
// `states` when given) and the installed anti-virus version.
ListServices engineListServices(FileStateCache* states);

// Installs a fetched "drweb32.lst" into `Destination` through `staged`:
// prepares and filters it, stages the fetched text as "drweb32.lst.bak" when
// that changed it (and the deletion of an old ".bak" otherwise), and stages the
// result as "drweb32.lst", both with `listTime` when given; a file that already
// holds its text is left alone. On return `list` holds the installed text. Logs
// a newer anti-virus version and marks it in `cycle`. False when the list
// could not be prepared or staged.
bool installList(Cycle& cycle, Settings& settings, Str& list, const platform::FileTime* listTime,
                 StagedSet& staged);

// True when the file at `localPath` must be fetched: its CRC-32 cannot be taken
// (missing, or held open by another process) or differs from the entry's. The
// CRC comes through `states` when given (the cycle's: a file unchanged since it
// was last read is not read again).
bool isFileNeeded(const char* localPath, const UpdateListEntry& entry,
                  FileStateCache* states = nullptr);

// `folder` with a separator and `name` appended.
Str joinPath(const char* folder, const char* name);
