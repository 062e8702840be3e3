#include <atomic>

#include "platform/Files.h"

namespace platform {

namespace {
// Relaxed: a reader compares two of its own readings; the change it must see
// was made on its own thread or before a program it waited for.
std::atomic<std::uint64_t> changes{0};
} // namespace

std::uint64_t fileChanges() {
    return changes.load(std::memory_order_relaxed);
}

void noteFileChange() {
    changes.fetch_add(1, std::memory_order_relaxed);
}

} // namespace platform
