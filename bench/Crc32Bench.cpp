// CRC-32 throughput against zlib's crc32() on the same 64 MiB buffer and the
// same 64 MiB file, in one run. Bytes/s are reported per benchmark.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/FileChecksum.h"
#include "platform/Files.h"

namespace {

constexpr std::size_t dataSize = std::size_t{64} << 20;

// The buffer is filled on the first call and shared afterwards. The fixed seed 42 gives every run
// the same bytes, and main() makes that first call while writing the file, so filling it falls
// outside the timed loops.
const std::vector<unsigned char>& data() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> v(dataSize);
        std::mt19937 random(42);
        for (auto& b : v)
            b = static_cast<unsigned char>(random());
        return v;
    }();
    return bytes;
}

// main() sets this before RunSpecifiedBenchmarks, because the file benchmarks open whatever path
// it holds.
std::string& filePath() {
    static std::string path;
    return path;
}

// Call this after the timing loop, when the iteration count is final. It assumes one full pass
// over 64 MiB per iteration, so 10 iterations report 671,088,640 bytes.
void bytesDone(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(dataSize));
}

void BM_Crc32Of(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32Of(d.data(), d.size()));
    bytesDone(state);
}

// The table routine works on the raw CRC state, so the all-ones start and the final inversion are
// applied here.
void BM_Crc32Table(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(~crc32UpdateTable(0xFFFFFFFFu, d.data(), d.size()));
    bytesDone(state);
}

void BM_ZlibCrc32(benchmark::State& state) {
    const auto& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(d.size())));
    bytesDone(state);
}

void BM_FileCrc32(benchmark::State& state) {
    for (auto _ : state) {
        std::uint32_t crc = 0;
        if (!fileCrc32(filePath().c_str(), crc, nullptr, nullptr)) state.SkipWithError("read");
        benchmark::DoNotOptimize(crc);
    }
    bytesDone(state);
}

// The file read in blocks of range(0) bytes, each folded by `fold`.
template <typename Fold> void readFile(benchmark::State& state, Fold fold) {
    // Allocated once before the loop, so the timing covers opening, reading and folding but not
    // the allocation.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        platform::File file;
        if (!file.openRead(filePath().c_str(), platform::Share::none)) {
            state.SkipWithError("open");
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            break;
        }
        long long got;
        while ((got = file.read(buffer.data(), buffer.size())) > 0)
            fold(buffer.data(), static_cast<std::size_t>(got));
    }
    bytesDone(state);
}

void BM_FileCrc32Blocks(benchmark::State& state) {
    // The state carries on from one iteration to the next and is not inverted at the end, so it is
    // not the file's CRC. It only keeps the folding from being optimized away.
    std::uint32_t crc = 0xFFFFFFFFu;
    readFile(state, [&crc](const unsigned char* p, std::size_t n) { crc32Update(crc, p, n); });
    benchmark::DoNotOptimize(crc);
}

void BM_FileZlibBlocks(benchmark::State& state) {
    // zlib takes and returns finished CRC values, so this starts at 0 and needs no inversion.
    uLong crc = 0;
    readFile(state, [&crc](const unsigned char* p, std::size_t n) {
        crc = crc32(crc, p, static_cast<uInt>(n));
    });
    benchmark::DoNotOptimize(crc);
}

BENCHMARK(BM_Crc32Of);
BENCHMARK(BM_Crc32Table);
BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_FileCrc32);
// With full reads, these sizes take 16384, 1024 and 64 data blocks per pass over the file.
BENCHMARK(BM_FileCrc32Blocks)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_FileZlibBlocks)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20);

} // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it recognizes from argv, so it must run before the check for
    // leftovers.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / "zolk-crc32-bench.bin";
    {
        // The inner scope ends this object's life before the benchmarks open the same path with
        // Share::none.
        platform::File file;
        if (!file.create(path.string().c_str()) || !file.write(data().data(), data().size())) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    filePath() = path.string();
    std::printf("carry-less multiply: %s\n", crc32ClmulUsable() ? "used" : "not available");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload reports failure without throwing, so a file that cannot be removed
    // does not change the exit code.
    fs::remove(path, ec);
    return 0;
}
