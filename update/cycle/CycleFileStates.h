#pragma once
#include "core/FileStateCache.h"
#include "core/Paths.h"

struct Settings;

// The cache file of the installed files' checksums: configDirectory (or the
// executable's folder) + "Zolk.cache", beside "Zolk.ini".
void fileStateCacheName(PathBuffer& buffer);

// Opens `cache` for the cycle's anti-virus folder (`Destination`), unless the
// settings turn the cache off ("StateCache=0") or there is no such folder: then
// every checksum reads its file (and a cache opened ahead is closed).
void openFileStates(FileStateCache& cache, const Settings& settings);
