/*
 * Names the checksum cache file and opens it for one anti-virus folder; with an empty name the
 * cache is not opened.
 */
#include "update/cycle/CycleFileStates.h"

#include "settings/Settings.h"

void fileStateCacheName(PathBuffer& buffer) {
    configFileName(buffer, "Zolk.cache");
}

void openFileStates(FileStateCache& cache, const Settings& s) {
    if (!stateCacheEnabled(s) || !s.Destination[0]) return;
    char name[pathBufferSize];
    fileStateCacheName(name);
    if (name[0]) cache.open(name, s.Destination);
}
