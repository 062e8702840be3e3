#pragma once
// Helpers for the network tests: the test peers started by CTest, a canned
// one-connection server for exact transcripts, and a download driver that
// resumes from a partial file the way the transfer operations do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Str.h"
#include "net/BodyFile.h"
#include "net/ConnectionSettings.h"
#include "net/HttpClient.h"
#include "net/ResumeTrailer.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Sockets.h"

namespace nettest {

// Settings of a client's own, for a client used alone.
struct OwnSettings {
    ConnectionSettings ownSettings;
};
struct LoneHttp : OwnSettings, HttpClient {
    LoneHttp() : HttpClient(ownSettings) {}
};

inline std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
inline Str str(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

// A Linux path as this program sees it: under wine the root is drive Z:.
inline std::string hostPath(const std::string& path) {
    if (platform::pathSeparator() == '\\' && !path.empty() && path[0] == '/') return "Z:" + path;
    return path;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares large contents without printing megabytes: sizes, then the first
// differing offset.
inline void expectSameFile(const std::string& actual, const std::string& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t i = 0;
    while (i < actual.size() && actual[i] == expected[i])
        ++i;
    EXPECT_EQ(i, actual.size()) << "first difference at offset " << i;
}

inline bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

// A peer from tests/peers: its ports, and whether it runs here.
struct Peer {
    std::vector<int> ports;
    std::string dir; // its run folder
    std::string skipped;
    bool ready = false;
    int port(std::size_t i = 0) const { return i < ports.size() ? ports[i] : 0; }
    std::string url(const std::string& path, std::size_t i = 0) const {
        return "http://127.0.0.1:" + std::to_string(port(i)) + path;
    }
};

inline Peer peer(const std::string& name) {
    Peer p;
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* ports = std::getenv(("ZOLK_PEER_" + upper).c_str());
    const char* dir = std::getenv("ZOLK_PEERS_DIR");
    if (!ports || !dir) {
        p.skipped = "not run by ctest with the peer fixtures";
        return p;
    }
    for (std::string rest = ports; !rest.empty();) {
        std::size_t comma = rest.find(',');
        p.ports.push_back(std::atoi(rest.substr(0, comma).c_str()));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    p.dir = hostPath(std::string(dir) + "/" + name);
    if (exists(p.dir + "/skipped")) {
        p.skipped = readAll(p.dir + "/skipped");
        return p;
    }
    p.ready = exists(p.dir + "/ready");
    if (!p.ready) p.skipped = "the peer is not running";
    return p;
}

#define REQUIRE_PEER(var, name)                                                                    \
    const ::nettest::Peer var = ::nettest::peer(name);                                             \
    if (!var.ready) GTEST_SKIP() << name << ": " << var.skipped

// One connection's worth of a server on 127.0.0.1: `serve` runs on its own
// thread with the accepted socket, then the socket closes. For exact
// transcripts of what the client sends and how it takes odd replies.
class CannedPeer {
  public:
    explicit CannedPeer(std::function<void(platform::Socket&)> serve, int connections = 1) {
        platform::acquireSockets(1);
        platform::SocketAddress at;
        at.address = 0x7F000001u;
        listening_ = listener_.listenOn(at);
        port_ = at.port;
        thread_ = std::thread([this, serve, connections] {
            for (int i = 0; i < connections; ++i) {
                platform::Socket client;
                if (!listener_.accept(client, 10000)) return;
                serve(client);
            }
        });
    }
    ~CannedPeer() {
        thread_.join();
        listener_.close();
        platform::releaseSockets(1);
    }
    CannedPeer(const CannedPeer&) = delete;
    CannedPeer& operator=(const CannedPeer&) = delete;

    bool listening() const { return listening_; }
    int port() const { return port_; }

  private:
    platform::Socket listener_;
    bool listening_ = false;
    int port_ = 0;
    std::thread thread_;
};

// Exactly `count` bytes, or what arrived before the client closed.
inline std::string receiveBytes(platform::Socket& s, std::size_t count) {
    std::string out;
    char buffer[512];
    while (out.size() < count) {
        std::size_t want = count - out.size() < sizeof buffer ? count - out.size() : sizeof buffer;
        long n = s.receive(buffer, want, 10000);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Up to and including the empty line that ends a request head.
inline std::string receiveHead(platform::Socket& s) {
    std::string out;
    char c;
    while (out.size() < 65536 && out.find("\r\n\r\n") == std::string::npos) {
        if (s.receive(&c, 1, 10000) != 1) break;
        out += c;
    }
    return out;
}

inline void sendText(platform::Socket& s, const std::string& bytes) {
    s.sendAll(bytes.data(), bytes.size());
}

// Fetches `url` into `path` as the transfer operations do: a partial file
// with a valid trailer is resumed with a Range; when the server's total no
// longer matches the trailer's, the download starts over; a failed download
// of unknown size leaves no file. Returns the exchange's result when it
// failed, else receiveBody's.
inline std::int64_t download(HttpClient& http, const std::string& url, const std::string& path) {
    http.transfer.resumeOffset = 0;
    http.transfer.expectedTotal = 0;
    {
        std::string bytes = readAll(path);
        std::uint32_t total = 0, received = 0;
        if (bytes.size() > resumeTrailerSize &&
            decodeResumeTrailer(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                    bytes.size() - resumeTrailerSize,
                                total, received) &&
            received < total) {
            http.transfer.expectedTotal = total;
            http.transfer.resumeOffset = received;
        }
    }
    for (;;) {
        if (http.buildRequest(str(url), RequestKind::get) < 0) return -1;
        std::int32_t r = http.exchange();
        if (r != 0) return r;
        TransferState& t = http.transfer;
        if (t.sizeKnown && t.position != 0 && t.expectedTotal != 0 &&
            t.expectedTotal != t.totalSize) {
            t.expectedTotal = 0;
            t.resumeOffset = 0;
            http.connection.close();
            continue;
        }
        break;
    }
    platform::File file;
    bool opened = http.transfer.position == 0
                      ? file.create(path.c_str())
                      : file.openReadWrite(path.c_str(), true, platform::Share::none);
    if (!opened) return -1;
    BodyFile body{&file, http.transfer.position};
    std::int64_t n = http.receiveBody(&body, nullptr);
    file.close();
    if (http.errorFlag && !http.transfer.sizeKnown) platform::deleteFile(path.c_str());
    return n;
}

} // namespace nettest
