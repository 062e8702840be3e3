#include "update/cycle/Cycle.h"

#include "update/log/LogLine.h"

Cycle::Cycle(CycleOwner& owner, bool isStartup)
    : engine(owner), startup(isStartup), fileStates(owner.fileStates()) {
    net.settings.progress = &transferProgress;
    net.settings.waits = &owner.originWaits();
}

Cycle::~Cycle() {
    fileStates.close();
}

CycleEvents& Cycle::events() {
    return engine.events();
}

UpdateLog& Cycle::log() {
    return engine.log();
}

void Cycle::setTrayState(TrayState state) {
    engine.setTrayState(state);
}

bool Cycle::waitForInternet(bool available) {
    if (available) return true;
    int delay = engine.takeRetryDelay(startup);
    events().retryIn(delay, startup ? RetryKind::startup : RetryKind::other);
    setTrayState(TrayState::waiting);
    return false;
}

const char* Cycle::progressPlace(ProgressKind kind, const char* extra) const {
    // The methods work on the cycle's own settings: a mirror list puts each
    // mirror into its Source, the distribution each destination into its
    // Destination, so these name the place in use now.
    switch (kind) {
    case ProgressKind::fetching:
        return settings.Source;
    case ProgressKind::sending:
        return settings.Destination;
    case ProgressKind::fetchingFrom:
        return extra;
    case ProgressKind::connecting:
    case ProgressKind::searching:
        break;
    }
    return "";
}

void Cycle::progress(ProgressKind kind, const char* text, const char* extra) {
    transferProgress.restart();
    // What a window or a console shows is seen by anyone at the screen: an
    // address goes out without its user name and password.
    events().progressMessage({kind, stripCredentials(text).text(), stripCredentials(extra).text(),
                              stripCredentials(progressPlace(kind, extra)).text()});
}

void CycleTransferProgress::moved(std::uint64_t done, std::uint64_t total) {
    // Byte counts at most every 100 ms, so a window that posts each event is
    // not flooded by a fast transfer; the last block always goes out.
    constexpr auto bytesInterval = std::chrono::milliseconds(100);
    if (total > 0) {
        int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            cycle_.events().progressPercent(percent);
        }
    }
    auto now = std::chrono::steady_clock::now();
    bool complete = total > 0 && done >= total;
    if (complete || now - lastBytes_ >= bytesInterval) {
        lastBytes_ = now;
        cycle_.events().transferMoved(done, total);
    }
}
