#pragma once
#include "settings/Settings.h"

// A private copy of the settings as loaded (with the command-line switches
// unless `noSwitches`), freed when it goes out of scope.
struct LoadedSettings {
    Settings values;
    explicit LoadedSettings(int noSwitches = 0) {
        initSettings(values);
        loadSettings(values, noSwitches, nullptr);
    }
    ~LoadedSettings() { freeSettings(values); }
    LoadedSettings(const LoadedSettings&) = delete;
    LoadedSettings& operator=(const LoadedSettings&) = delete;
};
