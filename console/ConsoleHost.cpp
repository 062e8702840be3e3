#include "console/ConsoleHost.h"

#include <cstdio>

#include "console/ProgressLine.h"

void ConsoleHost::progressMessage(const ProgressMessage& message) {
    // A connection refused with a reason (a certificate that did not verify).
    if (message.kind == ProgressKind::connecting && !message.extra.empty()) {
        clearProgressLine();
        std::fprintf(stderr, "zolk: %s: %s\n", message.text.c_str(), message.extra.c_str());
        return;
    }
    if (!terminal_ || message.text.empty()) return;
    fileName_ = message.text;
    rateFrom_.reset();
}

void ConsoleHost::transferMoved(std::uint64_t done, std::uint64_t total) {
    if (!terminal_ || fileName_.empty()) return;
    // The rate counts from the first report, so a resumed file's earlier part
    // does not count as moved now.
    auto now = std::chrono::steady_clock::now();
    double rate = -1;
    if (!rateFrom_) {
        rateFrom_ = RatePoint{now, done};
    } else {
        std::chrono::duration<double> seconds = now - rateFrom_->time;
        if (seconds.count() > 0 && done >= rateFrom_->done)
            rate = static_cast<double>(done - rateFrom_->done) / seconds.count();
    }
    std::string line = formatProgressLine(fileName_, done, total, rate);
    // Back to the line's start, the new text, and the rest of the old one erased.
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
    lineShown_ = true;
}

void ConsoleHost::clearProgressLine() {
    if (!lineShown_) return;
    std::fputs("\r\x1b[K", stderr);
    lineShown_ = false;
}

void ConsoleHost::stateChanged(TrayState state) {
    const char* text = nullptr;
    switch (state) {
    case TrayState::idle:
        text = "zolk: update finished";
        break;
    case TrayState::busy:
        text = "zolk: updating";
        break;
    case TrayState::waiting:
        text = "zolk: waiting for the Internet";
        break;
    case TrayState::error:
        text = "zolk: update failed";
        break;
    case TrayState::newVersion:
        text = "zolk: the update list announces a new anti-virus version";
        break;
    case TrayState::none:
        return;
    }
    clearProgressLine();
    std::fprintf(stderr, "%s\n", text);
}

void ConsoleHost::retryIn(int seconds, RetryKind) {
    retryDelay_ = seconds;
}

void ConsoleHost::cycleEnded(const CycleOutcome& outcome) {
    clearProgressLine();
    fileName_.clear();
    if (!outcome.waiting) retryDelay_ = 0;
    if (outcome.exitCode >= 0) exitCode_ = outcome.exitCode;
}
