// Preparing and filtering an update list of 3,000 entries, and merging long
// lists: the indexed merge against the step-by-step reference, whose searches
// run the locale comparison at every position, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "settings/Settings.h"
#include "tests/update/ListEditingReference.h"
#include "update/list/ListEditing.h"
#include "update/list/ListFilter.h"
#include "update/list/UpdateList.h"

namespace {

std::string hex8(std::mt19937& random) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(random()));
    return text;
}

// A list shaped like the anti-virus's own: a head, an older, the current and a
// newer version section with bases, daily additions, descriptions, modules and
// drivers, an extra section and the end marker. `entries` lines in all.
std::string makeList(int entries, unsigned seed, int currentShare) {
    std::mt19937 random(seed);
    std::string list = "[DrWebUpdateList]\r\n; Dr.Web update list\r\n";
    auto line = [&](const std::string& head) { list += head + ", " + hex8(random) + "\r\n"; };
    int older = entries / 30;
    int current = entries * currentShare / 100;
    int newer = entries - older - current;
    list += "[433]\r\n";
    for (int i = 0; i < older; ++i)
        line("+drw433" + std::to_string(10 + i % 90) + ".vdb");
    list += "[444]\r\n+drwtoday.vdb";
    list += ", " + hex8(random) + "\r\n";
    line("+drwebase.vdb");
    for (int i = 2; i < current; ++i) {
        switch (i % 10) {
        case 0:
            line("+drw444" + std::to_string(10 + i % 90) + "-" + std::to_string(i) + ".txt");
            break;
        case 1:
            line("=dwn" + std::to_string(100000 + i) + ".vdb");
            break;
        case 2:
            line("+<wnt>%SYSDIR%\\drivers\\dwd" + std::to_string(i) + ".sys");
            break;
        case 3:
            line("+module" + std::to_string(i) + ".dll");
            break;
        default:
            line("+drw444" + std::to_string(i) + ".vdb");
            break;
        }
    }
    list += "[450]\r\n";
    for (int i = 0; i < newer; ++i)
        line("+drw450" + std::to_string(10 + i) + ".vdb");
    list += "[info]\r\nversion=4.44\r\n[DrWebUpdateListEnd]\r\n";
    return list;
}

struct BenchSettings {
    Settings s;
    std::filesystem::path folder;
    BenchSettings() {
        loadSettings(s, 1, "zolk-bench-no-such-file.ini");
        folder = std::filesystem::temp_directory_path() / "zolk-update-list-bench";
        std::filesystem::create_directories(folder);
        std::string f = folder.string();
        std::strncpy(s.Destination, f.c_str(), pathBufferSize - 1);
        s.AutoDrWebVer = 0;
        s.DrWebVer = fromText("444", true);
        s.SkipFirstBefore = 20;
        s.IncludeList = fromText("module1*.dll", true);
    }
    ~BenchSettings() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Str toStr(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

void BM_PrepareAndFilter(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    BenchSettings settings;
    const std::string installed = (settings.folder / "drweb32.lst").string();
    std::ofstream(installed, std::ios::binary) << makeList(entries, 1, 85);
    const std::string fetched = makeList(entries, 2, 80);
    ListServices services;
    for (auto _ : state) {
        Str list = toStr(fetched);
        Str newVersions;
        benchmark::DoNotOptimize(
            prepareList(settings.s, installed.c_str(), list, newVersions, services));
        filterUpdateList(settings.s, list);
        benchmark::DoNotOptimize(list.length);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_PrepareAndFilter)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Section-sized lists: every source line replaces one target line or is appended.
std::pair<std::string, std::string> mergeInputs(int lines) {
    std::mt19937 random(3);
    std::string target;
    std::string source;
    for (int i = 0; i < lines; ++i) {
        target += "+drw444" + std::to_string(i) + ".vdb, " + hex8(random) + "\r\n";
        int j = i % 2 ? i : i + lines;
        source += "+drw444" + std::to_string(j) + ".vdb, " + hex8(random) + "\r\n";
    }
    return {target, source};
}

void BM_MergeIndexed(benchmark::State& state) {
    auto [target, source] = mergeInputs(static_cast<int>(state.range(0)));
    Str src = toStr(source);
    for (auto _ : state) {
        Str t = toStr(target);
        mergeEntryLines(t, src, MergeMode::AddOrReplace);
        benchmark::DoNotOptimize(t.length);
    }
}
BENCHMARK(BM_MergeIndexed)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_MergeReference(benchmark::State& state) {
    auto [target, source] = mergeInputs(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reference::mergeEntryLines(target, source, MergeMode::AddOrReplace));
}
BENCHMARK(BM_MergeReference)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// Many lines of one head, as a mirror can set up over two cycles: every line is
// rewritten or removed by one short source line, or (the long line) the merge
// stops at its bound on rewritten text.
void BM_MergeSameHead(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const MergeMode mode = static_cast<MergeMode>(state.range(1));
    const bool longLine = state.range(2) != 0;
    std::string target;
    for (int i = 0; i < lines; ++i)
        target += "+a," + std::to_string(i) + "\r\n";
    Str src = toStr(longLine ? "+a," + std::string(33 * 1024, '1') : std::string("+a,1"));
    for (auto _ : state) {
        Str t = toStr(target);
        benchmark::DoNotOptimize(mergeEntryLines(t, src, mode));
        benchmark::DoNotOptimize(t.length);
    }
}
BENCHMARK(BM_MergeSameHead)
    ->Args({50000, static_cast<int>(MergeMode::AddOrReplace), 0})
    ->Args({50000, static_cast<int>(MergeMode::Remove), 0})
    ->Args({4000, static_cast<int>(MergeMode::AddOrReplace), 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
