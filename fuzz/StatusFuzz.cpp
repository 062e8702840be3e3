// Arbitrary bytes as a planted "Zolk.status": what parses is kept, and the
// status written back from it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/engine/StatusFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CycleStatus status;
    parseStatus(text, status);
    std::string written = statusText(status);
    CycleStatus again;
    parseStatus(written, again);
    if (statusText(again) != written) std::abort();
    return 0;
}
