#pragma once
#include <cstring>
#include <string>

#include "settings/Settings.h"

// A settings record with the program's defaults, as a missing settings file gives them.
struct ListTestSettings {
    Settings s;
    ListTestSettings() {
        loadSettings(s, 1, "zolk-list-tests-no-such-file.ini");
        s.Destination[0] = 0;
    }
    ListTestSettings(const ListTestSettings&) = delete;
    ListTestSettings& operator=(const ListTestSettings&) = delete;

    void destination(const std::string& folder) {
        std::strncpy(s.Destination, folder.c_str(), pathBufferSize - 1);
        s.Destination[pathBufferSize - 1] = 0;
    }
};
