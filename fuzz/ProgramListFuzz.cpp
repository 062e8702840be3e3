// Arbitrary bytes as a program list "Zolk.lst", block by block, with every
// command recorded instead of carried out: nothing is started, copied or
// deleted. What the copy and delete commands would record goes through the
// same section editing the real commands use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Environment.h"
#include "update/list/EditableList.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"
#include "update/programs/ProgramListLines.h"

namespace {

class Recorder : public ListCommandTarget {
  public:
    std::size_t commands = 0;
    void runProgram(const Str& program, const Str& parameters, bool, std::uint32_t) override {
        commands += static_cast<std::size_t>(program.length + parameters.length) > 0;
    }
    void writeReport(const Str& file, bool) override { commands += file.length > 0; }
    void copy(const Str& mask, EditableList& section) override {
        mergeEntryLines(section, entryLineFor(mask, static_cast<std::uint32_t>(mask.length)),
                        MergeMode::AddOrReplace);
    }
    void copySelf(EditableList& section) override {
        mergeEntryLines(section, Str::borrow("+Zolk.upd,     00000000"), MergeMode::AddOrReplace);
    }
    void remove(const Str& mask, EditableList& section) override {
        Str line = fromText("-", true);
        line.appendStr(mask);
        line.appendText(",");
        mergeEntryLines(section, line, MergeMode::AddOrReplace);
    }
    // A zero byte in a command stands in for a stop request.
    bool stopped() override { return stop; }
    bool stop = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool environment = [] {
        platform::setEnvironmentVariable("WORKPATH", "/work");
        platform::setEnvironmentVariable("ZOLKPATH", "%WORKPATH%");
        platform::setEnvironmentVariable("AGENT", "Microsoft Internet Explorer");
        return true;
    }();
    (void)environment;
    Str text =
        fromBytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size), true);
    Recorder recorder;
    recorder.stop = size > 0 && data[size - 1] == 0x01;
    std::uint32_t limit = 0;
    bool noBackup = false;
    // The recorded section, kept as lines over all blocks: re-reading it for
    // every block would make a list of many short blocks cost its square.
    EditableList installed{Str()};
    for (const char* remaining = text.chars; remaining && *remaining;) {
        const char* before = remaining;
        Str section = interpretBlock(remaining, limit, noBackup, recorder);
        if (recorder.stop && remaining == before) break;
        if (section.empty()) continue;
        // The block's lines merged into the recorded section, as the run does.
        mergeEntryLines(installed, section, MergeMode::AddOrReplace);
        mergeEntryLines(installed, section, MergeMode::UpdateCrc);
    }
    return 0;
}
