// The physical limit of a no-change update on a warm cache: every file read
// once, one open per file, into one reused 256 KiB buffer. Prints seconds.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plain_read FILE-LIST\n");
        return 2;
    }
    std::vector<std::string> files;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(line);
    std::vector<char> buffer(256 * 1024);
    auto start = std::chrono::steady_clock::now();
    unsigned long long total = 0;
    for (const auto& name : files) {
        platform::File file;
        if (!file.openRead(name.c_str(), platform::Share::read)) return 1;
        for (long long n; (n = file.read(buffer.data(), buffer.size())) > 0;)
            total += n;
    }
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f %llu\n", took.count(), total);
    return 0;
}
