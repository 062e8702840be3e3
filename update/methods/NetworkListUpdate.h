#pragma once

#include <cstdint>

#include "core/Str.h"
#include "update/methods/ListedFiles.h"

class Cycle;
struct Settings;

// The network method: fetches "drweb32.lst" from the HTTP or FTP `Source`,
// installs it in `Destination` and fetches every listed file whose installed
// CRC-32 differs, all staged and committed together (ListedFiles.h). Without the Internet it arms
// the retry and returns 1 with the cycle waiting. With `moreSources` a list that cannot be fetched
// fails silently, since another source follows. 1 on success.
bool networkListUpdate(Cycle& cycle, Settings& settings, bool moreSources);

// Fetches one file of the source opened on cycle.net into its localFolder
// (`memory` null) or into `memory`; packed as name + ".lzma" when the cycle's
// unpacking library is loaded and the file is no "vdb" base. A file fetched to
// the folder for a list `entry` stays as name + ".Zolk", staged for the cycle's
// commit, once it passes tempMatchesEntry. A failed download stays for a later
// resume.
Brought fetchListedFile(Cycle& cycle, const char* name, Str* memory,
                        const UpdateListEntry* entry = nullptr);
