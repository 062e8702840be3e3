#include "shell/Application.h"

#include "core/CommandLine.h"
#include "settings/Settings.h"
#include "shell/ShellHost.h"
#include "update/engine/UpdateEngine.h"

int runApplication() {
    ShellHost host;
    UpdateEngine engine(host);

    Settings settings;
    initSettings(settings);
    loadSettings(settings, 0, nullptr);
    bool autostart = settings.Autostart != 0;
    freeSettings(settings);

    // The tray window and its message loop come later; until then the program
    // runs the start-up update and ends with its outcome.
    int code = 0;
    if (autostart) {
        engine.start(true);
        engine.wait();
        if (host.exitCode() >= 0) code = host.exitCode();
    }
    return code;
}
