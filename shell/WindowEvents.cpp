/*
 * Splits a cycle's events over two routes: progress goes straight to the view on the calling
 * thread, while states, retries and the end are posted to the main window. Each method loads the
 * view pointer once, so the null test and the call use the same value.
 */
#include "shell/WindowEvents.h"

#include <windows.h>

#include "shell/ShellState.h"

void WindowEvents::stateChanged(TrayState state) {
    if (state == TrayState::busy)
        if (ProgressView* view = view_.load()) view->cycleStarted();
    mainWindow.post(MSG_CYCLE_STATE, static_cast<WPARAM>(state), 0);
}

void WindowEvents::progressMessage(const ProgressMessage& message) {
    if (ProgressView* view = view_.load()) view->progressMessage(message);
}

void WindowEvents::progressPercent(int percent) {
    if (ProgressView* view = view_.load()) view->progressPercent(percent);
}

void WindowEvents::transferMoved(std::uint64_t done, std::uint64_t total) {
    if (ProgressView* view = view_.load()) view->transferMoved(done, total);
}

void WindowEvents::retryIn(int seconds, RetryKind kind) {
    mainWindow.post(MSG_CYCLE_RETRY, static_cast<WPARAM>(seconds),
                    kind == RetryKind::startup ? 1 : 0);
}

void WindowEvents::methodEnded() {
    if (ProgressView* view = view_.load()) view->methodEnded();
}

void WindowEvents::cycleEnded(const CycleOutcome& outcome) {
    // The view hears of the end before the main window's message is posted.
    if (ProgressView* view = view_.load()) view->cycleEnded(outcome);
    mainWindow.post(MSG_CYCLE_ENDED, static_cast<WPARAM>(pack(outcome)), 0);
}

// Bits 0 to 2 hold the flags and bits 8 to 15 the exit code plus 1, so -1 is stored as 0. Success
// with a method run and exit code 0 gives 0x105. Codes from -1 to 254 survive the round trip
// through unpack.
unsigned long long WindowEvents::pack(const CycleOutcome& outcome) {
    return (outcome.success ? 1u : 0u) | (outcome.waiting ? 2u : 0u) |
           (outcome.methodRan ? 4u : 0u) |
           (static_cast<unsigned>(outcome.exitCode + 1) & 0xFFu) << 8;
}

CycleOutcome WindowEvents::unpack(unsigned long long packed) {
    CycleOutcome outcome;
    outcome.success = (packed & 1u) != 0;
    outcome.waiting = (packed & 2u) != 0;
    outcome.methodRan = (packed & 4u) != 0;
    outcome.exitCode = static_cast<int>((packed >> 8) & 0xFFu) - 1;
    return outcome;
}
