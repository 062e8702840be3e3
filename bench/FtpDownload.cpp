// ftp_download URL FILE: downloads an ftp URL into FILE with Zolk's transfer
// operations (passive mode, block size chosen as for the update, resume
// trailer kept current after every block) and prints "bytes seconds". Used
// by ftp_download.sh, which compares it with curl in the same run.
#include <chrono>
#include <cstdio>

#include "net/NetContext.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ftp_download URL FILE\n");
        return 2;
    }
    NetContext net;
    net.http.keepAliveWanted = 0;
    net.settings.userAgent = fromText("Zolk-Bench", true);
    platform::deleteFile(argv[2]);

    auto start = std::chrono::steady_clock::now();
    std::int32_t ok = net.fetchUrlToFile(fromText(argv[1], true), argv[2]);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok || net.errorFlag()) {
        std::fprintf(stderr, "ftp_download: the download failed\n");
        return 1;
    }
    std::uint64_t size = 0;
    platform::File file;
    if (!file.openRead(argv[2], platform::Share::read) || !file.size(size)) return 1;
    std::printf("%llu %.6f\n", static_cast<unsigned long long>(size), seconds);
    return 0;
}
