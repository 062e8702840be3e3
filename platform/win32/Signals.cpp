/*
 * Console control events set a flag, which is polled and never cleared here.
 */
#include "platform/Signals.h"

#include <atomic>
#include <windows.h>

namespace platform {

namespace {
std::atomic<bool> interrupted{false};
// Runs on a thread of the system's, hence the atomic; TRUE keeps Ctrl+C from ending the process.
BOOL WINAPI onConsoleEvent(DWORD) {
    interrupted.store(true);
    return TRUE;
}
} // namespace

void catchInterrupts() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interruptRequested() {
    return interrupted.load();
}

} // namespace platform
