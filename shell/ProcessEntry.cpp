// Process entry of zolk.exe: sets the process-wide values, handles the service
// switches and the self-replacement, and hands over to the application.
#include <windows.h>

#include "core/CommandLine.h"
#include "core/Lines.h"
#include "core/Str.h"
#include "shell/Application.h"
#include "shell/SelfReplacement.h"
#include "shell/Service.h"
#include "shell/ShellState.h"

namespace {

// The name given to a switch as "/switch:NAME", else "Zolk".
Str switchName(const char* nameWithColon) {
    Str name;
    const char* after = nullptr;
    if (findSwitch(nameWithColon, false, &after) && *after) firstToken(name, after);
    if (name.empty()) name.assignText("Zolk");
    return name;
}

// "/$ervice", "/service" and "/remove"; -1 when start-up goes on.
int serviceSwitches() {
    if (windows9x()) return -1;
    if (findSwitch("/$ervice", false, nullptr) && runAsService(switchName("/$ervice:").text()))
        return 0;
    // "/hidden" is still accepted beside "/service"; every service is now
    // installed without desktop interaction.
    if (findSwitch("/service", false, nullptr))
        return installService(switchName("/service:").text(), "Zolk Updater", true) ? 0 : 1;
    if (findSwitch("/remove", false, nullptr))
        return removeService(switchName("/remove:").text()) ? 0 : 1;
    return -1;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    initProcessValues();
    resolveConfigDirectory();
    computeInstanceIdentity();
    int code = serviceSwitches();
    if (code >= 0) return code;
    code = replaceOldProgram();
    if (code >= 0) return code;
    return runApplication();
}
