#pragma once
// Points the program's configuration folder ("/dir:") at a test's own folder
// and puts the old one back when the test ends.
#include <cstdlib>
#include <string>

#include "core/CommandLine.h"
#include "core/Paths.h"

class ConfigDirectoryScope {
  public:
    ConfigDirectoryScope() : saved_(configDirectory) {}
    ~ConfigDirectoryScope() { storePath(configDirectory, saved_.c_str()); }
    ConfigDirectoryScope(const ConfigDirectoryScope&) = delete;
    ConfigDirectoryScope& operator=(const ConfigDirectoryScope&) = delete;

    // `folder` ends with a separator, as "/dir:" leaves it; a folder too long
    // for the buffer is a broken test, not a path to cut.
    void point(const std::string& folder) {
        if (folder.size() >= static_cast<std::size_t>(pathBufferSize)) std::abort();
        storePath(configDirectory, folder.c_str());
    }

  private:
    std::string saved_;
};
