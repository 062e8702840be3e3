// Process entry of zolk.exe: sets the process-wide values and hands over to the
// application.
#include <windows.h>

#include "core/CommandLine.h"
#include "shell/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    initProcessValues();
    resolveConfigDirectory();
    return runApplication();
}
