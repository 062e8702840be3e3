// Arbitrary bytes as a mirror list: the anti-virus's "update.drl" ("url="
// lines) or the program's own "Zolk.drl" (one source a line), walked by the
// mirror-list method with the run of each source replaced by a recorder.
//
// Input: one byte choosing the list and which source succeeds, then the list.
//
// Checked here: every source handed on is a usable, zero-terminated path text,
// nothing runs after a source said it was the last or after a success, and
// the method reports what the sources did.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/CommandLine.h"
#include "fuzz/FuzzScratch.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/CycleEvents.h"
#include "update/engine/UpdateEngine.h"
#include "update/methods/MirrorListUpdate.h"

namespace {

struct Run {
    int calls = 0;
    int succeedAt = -1;
    bool lastHadMore = true;
    bool succeeded = false;
};
Run run;

bool recordSource(Cycle&, Settings& settings, bool moreSources) {
    if (run.succeeded || !run.lastHadMore) std::abort(); // nothing after a success or the last
    const char* source = settings.Source;
    std::size_t length = strnlen(source, pathBufferSize);
    if (length == 0 || length >= static_cast<std::size_t>(pathBufferSize)) std::abort();
    if (static_cast<unsigned char>(source[0]) <= 0x20) std::abort();
    run.lastHadMore = moreSources;
    run.succeeded = run.calls++ == run.succeedAt;
    return run.succeeded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string path = fuzz::scratchFolder().string() + "/";
        std::snprintf(configDirectory, pathBufferSize, "%s", path.c_str());
        return path;
    }();
    static CycleEvents quiet;
    static UpdateEngine engine(quiet);
    if (size < 1) return 0;
    const bool drweb = (data[0] & 1) == 0;
    std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::writeBytes(folder + (drweb ? "update.drl" : "Zolk.drl"), list);

    Settings settings;
    settings.UpdateMethod = drweb ? 0 : 1;
    std::snprintf(settings.Destination, pathBufferSize, "%s", folder.c_str());
    run = Run();
    run.succeedAt = (data[0] >> 1) - 1; // 0: every source fails
    Cycle cycle(engine, false);
    bool result = mirrorListUpdate(cycle, settings, recordSource);
    if (result != run.succeeded) std::abort();
    return 0;
}
