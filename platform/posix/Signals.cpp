/*
 * Turns SIGINT and SIGTERM into a flag that the program polls; nothing here clears it again.
 */
#include "platform/Signals.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {
std::atomic<bool> interrupted{false};
extern "C" void onSignal(int) {
    interrupted.store(true);
}
} // namespace

void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The flags stay 0, without SA_RESTART, so a blocked call can end with EINTR.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() {
    return interrupted.load();
}

} // namespace platform
