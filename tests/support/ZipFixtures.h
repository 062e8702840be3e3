#pragma once
// The archives tests/peers/make_archives.py made for this run, in the folder
// CTest names in ZOLK_ZIP_FIXTURES (see zolk_zip_fixtures).
#include <cstdlib>
#include <string>

#include "platform/Process.h"

inline std::string zipFixture(const std::string& name) {
    const char* folder = std::getenv("ZOLK_ZIP_FIXTURES");
    std::string path = folder ? folder : "zip-fixtures";
    // Under wine the Linux root is drive Z:.
    if (platform::pathSeparator() == '\\' && !path.empty() && path[0] == '/') path = "Z:" + path;
    return path + "/" + name;
}
