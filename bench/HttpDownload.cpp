// http_download URL FILE [BLOCK]: downloads URL into FILE with Zolk's HTTP
// client (block size chosen from the total size as for the update unless
// given, resume trailer kept current after every block) and prints "bytes
// seconds". Used by http_download.sh, which
// compares it with curl in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "net/BlockSize.h"
#include "net/BodyFile.h"
#include "net/HttpClient.h"
#include "platform/Files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: http_download URL FILE [BLOCK]\n");
        return 2;
    }
    ConnectionSettings settings;
    HttpClient http(settings);
    http.keepAliveWanted = 0;
    http.settings.userAgent = fromText("Zolk-Bench", true);
    int block = argc > 3 ? std::atoi(argv[3]) : 0;

    auto start = std::chrono::steady_clock::now();
    if (http.buildRequest(fromText(argv[1], true), RequestKind::get) < 0 || http.exchange() != 0) {
        std::fprintf(stderr, "http_download: request failed\n");
        return 1;
    }
    http.pump.bufferSize =
        block > 0 ? block : chooseBlockSize(http.transfer.sizeKnown != 0, http.transfer.totalSize);
    platform::File file;
    if (!file.create(argv[2])) {
        std::fprintf(stderr, "http_download: cannot create %s\n", argv[2]);
        return 1;
    }
    BodyFile body{&file, 0};
    std::int32_t n = http.receiveBody(&body, nullptr);
    file.close();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (n < 0) {
        std::fprintf(stderr, "http_download: body failed\n");
        return 1;
    }
    std::printf("%d %.6f\n", n, seconds);
    return 0;
}
