#pragma once

#include "core/Str.h"

class Cycle;
class NetContext;
struct Settings;

// Copies the updated anti-virus folder on to every item of `Destinations`
// (folders through the folder method, FTP addresses by upload). Leaves
// `Source` at the anti-virus folder and `Destination` at the last item.
// True when every destination succeeded or there was nothing to do.
bool distributeUpdate(Cycle& cycle, Settings& settings);

// Uploads the anti-virus folder (`Source`) to the FTP address `Destination`:
// every listed file the server lacks or has older, then the list itself.
// An unreachable server counts as success.
bool uploadToServer(Cycle& cycle, Settings& settings);

// Stores the cycle's localFolder + `localName` at `remoteFolder` + `remoteName`
// unless the server's copy is at least as new (`force` stores anyway), showing
// "Отсылка " with the name as it starts. `upToDate` tells which. True when up
// to date or stored.
bool uploadIfNewer(Cycle& cycle, const char* localName, const char* remoteName,
                   const Str& remoteFolder, bool& upToDate, bool force);
