// Arbitrary bytes as what an HTTP server answers on a kept connection while
// the client sends the requests of the next files ahead (pipelining): heads,
// bodies, redirects, challenges, closes and silences in any order.
//
// Input: one setting byte (whether requests go ahead, how the script's end
// looks, the size of the pieces the bytes arrive in), then the server's bytes.
//
// Checked here: never more requests wait than the client allows; a failed
// exchange leaves none waiting on a connection that is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ScriptedStream.h"
#include "net/HttpClient.h"

namespace {

Str fileUrl(int i) {
    std::string url = "http://127.0.0.1/mirror/b" + std::to_string(i) + ".vdb";
    return fromBytes(url.data(), static_cast<std::int32_t>(url.size()), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t setting = data[0];
    std::string_view server(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ScriptedStream stream(server, fuzz::pieceSize(setting >> 2), (setting & 2) != 0);

    ConnectionSettings settings;
    settings.receiveTimeout = 1;
    HttpClient http(settings);
    http.connection.useBottom(&stream);
    constexpr int files = 24;
    for (int i = 0; i < files && !stream.played(); ++i) {
        http.transfer.resumeOffset = 0;
        if (http.buildRequest(fileUrl(i), RequestKind::get) < 0) std::abort();
        std::int32_t r = http.exchange();
        if (r == 0) {
            if (setting & 1) {
                std::vector<Str> next;
                for (int j = i + 1; j < files; ++j)
                    next.push_back(fileUrl(j));
                http.sendAhead(next);
            }
            Str body;
            http.receiveBody(nullptr, &body);
        }
        std::int32_t waiting = http.aheadCount();
        if (waiting > HttpClient::maxAhead) std::abort();
        if (waiting > 0 && !http.connection.stream().isOpen()) std::abort();
    }
    http.connection.useBottom(nullptr);
    return 0;
}
