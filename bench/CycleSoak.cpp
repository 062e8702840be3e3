// cycle_soak FOLDER CYCLES [WARMUP]: many update cycles in one process, for
// memory that a cycle keeps. FOLDER holds Zolk.ini (source FOLDER/mirror,
// destination FOLDER/bases) and the mirror made by soak_mirror.py; before each
// cycle one base of the mirror changes, so every cycle installs one file and
// logs its lines. Prints the heap in use and the resident size after each
// cycle, then the growth per cycle after the warm-up (least-squares slope).
// Run with "/dir:FOLDER" as its last argument, as the front ends are.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/Crc32.h"
#include "update/engine/UpdateEngine.h"

namespace {

long residentKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives base `index` of the mirror new contents and its list line a new CRC.
bool changeBase(const std::string& folder, int cycle) {
    std::string listName = folder + "/mirror/drweb32.lst";
    std::string list = readAll(listName);
    std::vector<std::size_t> lines;
    for (std::size_t at = list.find("\n+"); at != std::string::npos; at = list.find("\n+", at + 1))
        lines.push_back(at + 1);
    if (lines.empty()) return false;
    std::size_t start = lines[static_cast<std::size_t>(cycle) % lines.size()];
    std::size_t comma = list.find(',', start);
    std::size_t end = list.find('\r', start);
    if (comma == std::string::npos || end == std::string::npos) return false;
    std::string name = list.substr(start + 1, comma - start - 1);
    // The cycle's number in front, so no two cycles give the same bytes.
    char seed[16];
    std::snprintf(seed, sizeof seed, "%08d", cycle);
    std::string bytes = seed;
    for (std::size_t i = 0; i < 4088; ++i)
        bytes.push_back(static_cast<char>((i * 31) & 0xFF));
    std::ofstream(folder + "/mirror/" + name, std::ios::binary) << bytes;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", crc32Of(bytes.data(), bytes.size()));
    list.replace(end - 8, 8, crc);
    std::ofstream(listName, std::ios::binary) << list;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cycle_soak FOLDER CYCLES [WARMUP] /dir:FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    int cycles = std::atoi(argv[2]);
    int warmup = argc > 3 && argv[3][0] != '/' ? std::atoi(argv[3]) : 10;
    initProcessValues();
    resolveConfigDirectory();
    if (!configDirectory[0]) {
        std::fprintf(stderr, "cycle_soak: no /dir: folder\n");
        return 2;
    }
    CycleEvents quiet;
    UpdateEngine engine(quiet);
    // Reserved up front, so the figures do not count this program's own list.
    std::vector<double> heap;
    heap.reserve(static_cast<std::size_t>(cycles > 0 ? cycles : 0));
    int failures = 0;
    for (int i = 0; i < cycles; ++i) {
        if (!changeBase(folder, i)) return 1;
        engine.start(false);
        engine.wait();
        if (!engine.lastResult()) ++failures;
        struct mallinfo2 info = mallinfo2();
        heap.push_back(static_cast<double>(info.uordblks));
        std::printf("cycle %d heap %zu rss_kib %ld\n", i + 1, info.uordblks, residentKib());
    }
    // Least-squares slope of the heap in use over the cycles after the warm-up.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = warmup; i < cycles; ++i) {
        double x = i, y = heap[static_cast<std::size_t>(i)];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    std::printf("native: %d cycles, %d failed; heap growth after cycle %d: %.1f bytes/cycle\n",
                cycles, failures, warmup, slope);
    return failures ? 1 : 0;
}
