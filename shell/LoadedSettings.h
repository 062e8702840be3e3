#pragma once
#include "settings/Settings.h"

// A private copy of the settings as loaded with the command-line switches,
// freed when it goes out of scope.
struct LoadedSettings {
    Settings values;
    LoadedSettings() {
        initSettings(values);
        loadSettings(values, 0, nullptr);
    }
    ~LoadedSettings() { freeSettings(values); }
    LoadedSettings(const LoadedSettings&) = delete;
    LoadedSettings& operator=(const LoadedSettings&) = delete;
};
