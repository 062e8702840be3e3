#include <atomic>
#include <thread>

#include "platform/Files.h"

namespace platform {

namespace {
// Sequentially consistent, both: a change and a look ahead each publish
// themselves before reading the other, so one of them always sees the other.
std::atomic<std::uint64_t> changes{0};
std::atomic<int> looksInFlight{0};
} // namespace

std::uint64_t fileChanges() {
    return changes.load();
}

void noteFileChange() {
    changes.fetch_add(1);
    // A look that began before the change ends before the change is made.
    while (looksInFlight.load() > 0)
        std::this_thread::yield();
}

LookAhead::LookAhead(std::uint64_t since) {
    looksInFlight.fetch_add(1);
    began_ = changes.load() == since;
    if (!began_) looksInFlight.fetch_sub(1);
}

LookAhead::~LookAhead() {
    if (began_) looksInFlight.fetch_sub(1);
}

} // namespace platform
