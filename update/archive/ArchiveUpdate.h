#pragma once

#include "core/Str.h"

class Cycle;
class NetContext;
struct Settings;

// The archive method: brings the ZIP archives that the server's index names
// into a local cache (only those that changed), extracts their changed files
// into the work folder "unzip" of the anti-virus folder, writes an update list
// for them there and installs them with the folder method. A source folder's
// archives are read in place. `Source` holds the source without its "zip-"
// prefix; from the unpack phase on it names the cache folder, then the work
// folder, which it keeps after the run. 1 on success.
bool runArchiveUpdate(Cycle& cycle, Settings& settings, bool composedUrls);

// The index of `Source`: for a server "info.txt", else the folder's listing
// (then `composedUrls`, when given, is cleared); for a folder one line per
// "*.zip" file, names holding "today" last. False when none is obtained.
bool fetchArchiveIndex(NetContext& context, const Settings& settings, Str& index,
                       bool* composedUrls);

// Fetches `url` into `targetFolder` under the URL's last part, through a
// temporary ".Zolk" file on the cycle's connections. With `sizeCheck` an existing copy of the size
// the server reports is kept without a transfer. True on success.
bool downloadArchive(Cycle& cycle, const Str& url, const char* targetFolder, int sizeCheck);

// Fetches the archive at `archivePath` again from `sourceUrl` (a server
// source without prefix; empty for a source folder, which fails): by the URL
// composed from the source and the name, or by the href of its item in
// `freshIndex`. True on success.
bool redownloadArchive(Cycle& cycle, const char* archivePath, const Str& freshIndex,
                       const Str& sourceUrl, bool composedUrls);
