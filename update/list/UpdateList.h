#pragma once
#include <cstdint>
#include <functional>

#include "core/Str.h"

struct Settings;

// What preparing a list needs from the rest of the program; the update cycle
// supplies both. A missing function counts as failing.
struct ListServices {
    // CRC-32 of a file; 0 when it cannot be read.
    std::function<int(const char* path, std::uint32_t& crc)> fileCrc32;
    // The installed anti-virus version ("444"); false when none is found.
    std::function<bool(Str& version)> detectAntivirusVersion;
};

// Rewrites a freshly fetched "drweb32.lst" into the list to install, given the
// list installed now at `installedPath` (which may be missing): keeps the
// section of the current anti-virus version merged with the installed one,
// drops older versions, and with "SaveOldBases" adds the accepted "+" entries of
// newer versions, whose names go to `newVersions` (joined with ","). Fills an
// empty `DrWebVer` with the version it settles on (in this record only).
// Returns newBases when bases of a newer version were found and "WarnNewVer"
// is set; tooLarge, with the list as fetched, when merging it with the
// installed one would grow beyond what a fetched list may hold.
enum class ListPrepared { ready, newBases, tooLarge };
ListPrepared prepareList(Settings& settings, const char* installedPath, Str& list, Str& newVersions,
                         const ListServices& services);
// The same with the installed list's text at hand; null when none is installed.
ListPrepared prepareListText(Settings& settings, const Str* installedText, Str& list,
                             Str& newVersions, const ListServices& services);

// With "SkipMainBase" and a readable drwebase.vdb in `Destination`, gives every
// line naming drwebase.vdb that file's CRC, so that the main base is never
// fetched. 1 when the list was pinned.
bool pinMainBase(const Settings& settings, Str& list, const ListServices& services);
