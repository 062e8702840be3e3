/*
 * Finds the installed anti-virus through the registry and reads product versions from program
 * files. The folder search fills only settings that are still empty, then makes the folder
 * absolute. The version lookup runs that search on a Settings object of its own, so no caller's
 * configuration is touched, and then probes known executables in the folder found. The comparison
 * reads two given files through the same version reader.
 */
#include "update/cycle/AntivirusDetection.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Paths.h"
#include "core/Registry.h"
#include "platform/VersionInfo.h"
#include "settings/Settings.h"

namespace {

using platform::RegistryRoot;
using platform::RegistryView;

// A 32-bit anti-virus on 64-bit Windows writes its keys into the 32-bit view:
// look there first, then in the program's own view.
int readMachineValue(const char* key, const char* name, Str& out) {
    return readRegistryValue(RegistryRoot::localMachine, key, name, out, nullptr,
                             RegistryView::view32) ||
           readRegistryValue(RegistryRoot::localMachine, key, name, out, nullptr,
                             RegistryView::native);
}

// Tried in this order: the first file with readable version information decides the version, and
// the rest are not looked at.
const char* const antivirusExecutables[] = {"drweb32w.exe", "spiderml.exe", "drwebscd.exe",
                                            "spider.exe", "spidernt.exe"};

} // namespace

void detectAntivirusFolder(Settings& s) {
    Str value;
    if (s.UseMethod == 0 && s.Source[0] == 0 &&
        readMachineValue("SOFTWARE\\IDAVLab\\DrWebUpdate\\Settings", "UpdateUrl", value))
        storePath(s.Source, value.chars, std::strlen(value.chars));

    if (s.Destination[0] == 0) {
        if (readMachineValue("SOFTWARE\\IDAVLab\\DRWEB32W", "ExePath", value)) {
            // The folder is the executable path up to its last backslash.
            const char* last = std::strrchr(value.chars, '\\');
            // A value without a backslash names no folder: Destination stays empty, and the App
            // Paths key is not tried either.
            if (!last) return;
            // The length leaves the backslash out: "C:\DrWeb\drweb32w.exe" gives "C:\DrWeb".
            storePath(s.Destination, value.chars, static_cast<std::size_t>(last - value.chars));
        } else if (readMachineValue(
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\DrWeb32W.Exe",
                       "Path", value) &&
                   value.chars[0]) {
            storePath(s.Destination, value.chars, std::strlen(value.chars));
        } else {
            return;
        }
    }

    char base[pathBufferSize];
    programDirectory(base, pathBufferSize, true);
    Str absolute;
    fullPath(absolute, s.Destination, base, false);
    // When no absolute form comes back, the path stays as it was found or configured.
    if (!absolute.empty()) storePath(s.Destination, absolute.chars, std::strlen(absolute.chars));
}

bool detectAntivirusVersion(Str& version) {
    Settings s;
    bool found = false;
    detectAntivirusFolder(s);
    if (s.Destination[0]) {
        for (const char* name : antivirusExecutables) {
            std::string path = std::string(s.Destination) + "\\" + name;
            std::uint16_t parts[4];
            if (readProductVersion(path.c_str(), parts)) {
                char text[16];
                // The second part is padded to two digits, so 5.0 gives "500". Two parts of 65535
                // take 10 characters, which fit with the terminator.
                std::snprintf(text, sizeof text, "%u%02u", parts[0], parts[1]);
                version.assignText(text);
                found = true;
                break;
            }
        }
    }
    return found;
}

bool readProductVersion(const char* path, std::uint16_t parts[4]) {
    return platform::readProductVersionParts(path, parts);
}

int compareProductVersions(const char* pathA, const char* pathB) {
    std::uint16_t a[4], b[4];
    if (!readProductVersion(pathA, a) || !readProductVersion(pathB, b)) return -2;
    for (int i = 0; i < 4; ++i) {
        // The first differing part decides, compared as a number: 4.9 is lower than 4.44 because 9
        // < 44.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}
