#include "update/cycle/CycleFileStates.h"

#include "settings/Settings.h"

void fileStateCacheName(PathBuffer& buffer) {
    configFileName(buffer, "Zolk.cache");
}

void openFileStates(FileStateCache& cache, const Settings& s) {
    char name[pathBufferSize];
    fileStateCacheName(name);
    // Closed, it reads every file: what was opened ahead goes too.
    if (!stateCacheEnabled(s) || !s.Destination[0] || !name[0])
        cache.close();
    else
        cache.open(name, s.Destination);
}
