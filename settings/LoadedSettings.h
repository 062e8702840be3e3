#pragma once
#include "settings/Settings.h"

// A private copy of the settings as loaded from the file (with the
// command-line switches unless `noSwitches`).
struct LoadedSettings {
    Settings values;
    explicit LoadedSettings(int noSwitches = 0) { loadSettings(values, noSwitches, nullptr); }
};
