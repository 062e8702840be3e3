#pragma once
// A configuration folder and an anti-virus folder for cycles that update from
// the mirrors of tests/peers/make_mirror.py, served by the real test peers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/CommandLine.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/Cp1251.h"
#include "tests/support/CycleFixture.h"
#include "tests/support/TempFolder.h"
#include "update/engine/UpdateEngine.h"

namespace netupdate {

// The files of every test mirror, in list order.
inline const std::vector<std::string> mirrorFiles = {"drw44401.vdb", "drw44402.vdb", "drwtoday.vdb",
                                                     "drwnews.txt",  "readme.txt",   "empty.txt"};

// The requests an nginx peer logged to connections.log (see
// tests/peers/nginx-conf.sh), from a mark on: which connection served each.
// Tests that share the peer tell their requests apart by the user agent.
class ConnectionLog {
  public:
    struct Request {
        int port = 0;
        std::string connection;
        int nth = 0;            // the request's number on its connection, from 1
        bool pipelined = false; // it came behind the one before, sent ahead
        std::string uri;
    };
    explicit ConnectionLog(const nettest::Peer& peer)
        : path_(peer.dir + "/connections.log"), mark_(nettest::readAll(path_).size()) {}
    // The requests by `agent` logged since the mark on `port`, once one for a
    // URI ending in `last` is there (nginx logs a request just after its
    // answer went out, which may be a moment after the client has it).
    std::vector<Request> since(int port, const std::string& agent,
                               const std::string& last = "") const {
        std::vector<Request> out;
        for (int tries = 0; tries < 50; ++tries) {
            out = read(port, agent);
            bool seen = last.empty();
            for (const Request& r : out)
                seen = seen || (r.uri.size() >= last.size() &&
                                r.uri.compare(r.uri.size() - last.size(), last.size(), last) == 0);
            if (seen) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return out;
    }
    static std::set<std::string> connections(const std::vector<Request>& requests) {
        std::set<std::string> out;
        for (const Request& r : requests)
            out.insert(r.connection);
        return out;
    }

  private:
    std::vector<Request> read(int port, const std::string& agent) const {
        std::string text = nettest::readAll(path_);
        std::istringstream lines(mark_ <= text.size() ? text.substr(mark_) : text);
        std::vector<Request> out;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            Request r;
            std::string by, pipe;
            if (!(fields >> r.port >> r.connection >> r.nth >> pipe >> r.uri)) continue;
            r.pipelined = pipe == "p";
            std::getline(fields >> std::ws, by);
            if (r.port == port && by == agent) out.push_back(r);
        }
        return out;
    }
    std::string path_;
    std::size_t mark_;
};

// A host that also records the retries announced: (kind, seconds).
class RetryRecordingHost : public RecordingHost {
  public:
    std::mutex lock;
    std::vector<std::pair<RetryKind, int>> retries;
    void retryIn(int seconds, RetryKind kind) override {
        RecordingHost::retryIn(seconds, kind);
        std::lock_guard<std::mutex> guard(lock);
        retries.emplace_back(kind, seconds);
    }
};

// The engine's own methods; only the host is recorded.
class NetworkUpdate : public ::testing::Test {
  protected:
    TempFolder root;
    RetryRecordingHost host;
    UpdateEngine engine{host};
    std::string bases;

    NetworkUpdate() : savedArgs_(programArgumentsText) {
        bases = root.file("bases");
        std::filesystem::create_directory(bases);
        std::string config = root.path() + platform::pathSeparator();
        configScope_.point(config);
        programArgumentsText.assignText("");
        // As a program does at start: the unpacking library is looked for beside it.
        std::snprintf(moduleFileName, pathBufferSize, "%s", platform::moduleFileName().c_str());
    }
    ~NetworkUpdate() override { programArgumentsText = savedArgs_; }

    void switches(const char* text) { programArgumentsText.assignText(text); }
    // A settings file updating `bases` from `source`, by default without an
    // internet check.
    void settings(const std::string& source, const std::string& extra = "",
                  const char* waitInet = "0") {
        root.write("Zolk.ini", "[Zolk]\r\nSource=" + source + "\r\nDestination=" + bases +
                                   "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nWaitInet=" + waitInet +
                                   "\r\nShareTimeout=0\r\n" + extra);
    }

    static std::string nginxUrl(const nettest::Peer& nginx, const std::string& tree) {
        return nginx.url("/mirrors/" + tree + "/");
    }
    // A file of a mirror tree as generated.
    static std::string served(const std::string& tree, const std::string& name) {
        return nettest::readAll(nettest::peer("mirrors").dir + "/www/" + tree + "/" + name);
    }
    std::string baseFile(const std::string& name) const { return bases + sep() + name; }
    std::string installed(const std::string& name) const {
        return TempFolder::read(baseFile(name));
    }
    bool has(const std::string& name) const { return platform::fileExists(baseFile(name).c_str()); }
    void install(const std::string& name, const std::string& bytes) const {
        root.write("bases/" + name, bytes);
    }
    std::string log() const { return TempFolder::read(root.file("Zolk.log")); }
    bool logs(const std::string& text) const { return log().find(text) != std::string::npos; }
    static std::string sep() { return std::string(1, platform::pathSeparator()); }

    // Every listed file of `tree` installed byte-exact, its list installed,
    // nothing temporary or packed left behind.
    void expectInstalled(const std::string& tree) const {
        for (const std::string& name : mirrorFiles) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(has(name));
            nettest::expectSameFile(installed(name), served("plain", name));
        }
        EXPECT_TRUE(has("drweb32.lst")) << tree;
        expectNoLeftovers();
    }
    void expectNoLeftovers() const {
        for (const auto& file : std::filesystem::directory_iterator(bases)) {
            std::string ext = file.path().extension().string();
            EXPECT_TRUE(ext != ".Zolk" && ext != ".lzma") << file.path().string();
        }
    }

  private:
    Str savedArgs_;
    ConfigDirectoryScope configScope_;
};

} // namespace netupdate
