#pragma once
#include <cstdint>

#include "core/Str.h"
#include "platform/FileTime.h"
#include "update/list/ListEntry.h"
#include "update/list/UpdateList.h"

class Cycle;
class FileStateCache;
struct Settings;

// What preparing a list needs from the rest of the engine: file CRCs (through
// `states` when given) and the installed anti-virus version.
ListServices engineListServices(FileStateCache* states);

// Installs a fetched "drweb32.lst" into `Destination`: prepares and filters it,
// keeps the fetched text as "drweb32.lst.bak" when that changed it (and deletes
// an old ".bak" otherwise), and writes the result as "drweb32.lst", both with
// `listTime` when given. On return `list` holds the installed text. Logs a newer
// anti-virus version and marks it in `cycle`. Returns the result of writing
// the list.
bool installList(Cycle& cycle, Settings& settings, Str& list, const platform::FileTime* listTime);

// True when the file at `localPath` must be fetched: its CRC-32 cannot be taken
// (missing, or held open by another process) or differs from the entry's. The
// CRC comes through `states` when given (the cycle's: a file unchanged since it
// was last read is not read again).
bool isFileNeeded(const char* localPath, const UpdateListEntry& entry,
                  FileStateCache* states = nullptr);

// `folder` with a separator and `name` appended.
Str joinPath(const char* folder, const char* name);
