/*
 * Keeps the hold on automatic updates as a small file whose text carries the settings file's
 * last-write time. updatesHeld() rebuilds that text from the present time and compares it whole,
 * so a changed time or an edited hold file means no hold.
 */
#include "update/engine/UpdateHold.h"

#include <string>

#include "core/Paths.h"
#include "core/Str.h"
#include "platform/Files.h"
#include "settings/Settings.h"

namespace {

std::string holdPath() {
    PathBuffer path;
    configFileName(path, "Zolk.hold");
    return path;
}

// The text that holds, for the settings file as it is now.
std::string holdText() {
    PathBuffer settings;
    defaultSettingsFileName(settings);
    platform::FileTime time = 0;
    platform::fileLastWriteTime(settings, time);
    // A time of 42 gives "Settings=42" as the second line.
    return "[Zolk hold 1]\r\nSettings=" + std::to_string(time) + "\r\n";
}

} // namespace

bool updatesHeld() {
    std::string path = holdPath();
    if (!platform::fileExists(path.c_str())) return false;
    Str text;
    if (!text.readFile(path.c_str())) return false;
    return text.equalsText(holdText().c_str());
}

bool holdUpdates() {
    Str text = fromText(holdText().c_str(), true);
    return text.writeFile(holdPath().c_str()) != 0;
}

void releaseUpdateHold() {
    std::string path = holdPath();
    if (platform::fileExists(path.c_str())) platform::deleteFile(path.c_str());
}
