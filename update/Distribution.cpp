#include "update/Distribution.h"

#include "settings/Settings.h"

// Copying on to further destinations is not built yet: with none asked for
// there is nothing to do; asked for, it fails rather than claim a copy it did not make.
int distributeUpdate(Settings& settings) { return settings.EnableAdditionalPath ? 0 : 1; }
