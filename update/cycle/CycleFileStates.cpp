#include "update/cycle/CycleFileStates.h"

#include <cstring>

#include "settings/Settings.h"

void fileStateCacheName(PathBuffer& buffer) {
    defaultSettingsFileName(buffer);
    std::size_t n = std::strlen(buffer);
    const char* ini = ".ini";
    const char* cache = ".cache";
    if (n < std::strlen(ini) || n - std::strlen(ini) + std::strlen(cache) >= sizeof buffer) {
        buffer[0] = 0;
        return;
    }
    std::memcpy(buffer + n - std::strlen(ini), cache, std::strlen(cache) + 1);
}

void openFileStates(FileStateCache& cache, const Settings& s) {
    if (!stateCacheEnabled(s) || !s.Destination[0]) return;
    char name[pathBufferSize];
    fileStateCacheName(name);
    if (name[0]) cache.open(name, s.Destination);
}
