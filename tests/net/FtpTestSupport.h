#pragma once
// A canned FTP control connection: the server side sends a greeting, then
// answers each command line it receives with the next canned reply, and
// records what it received. For exact transcripts of the logon and of how
// odd replies are taken.
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/FtpClient.h"

namespace nettest {

struct LoneFtp : OwnSettings, FtpClient {
    LoneFtp() : FtpClient(ownSettings) {}
};

// One line up to CR LF (without it), or what arrived before the peer closed.
inline std::string receiveCommand(platform::Socket& s, bool& closed) {
    std::string line;
    char c;
    closed = false;
    while (line.size() < 4096) {
        if (s.receive(&c, 1, 10000) != 1) {
            closed = true;
            return line;
        }
        line += c;
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
            line.resize(line.size() - 2);
            return line;
        }
    }
    return line;
}

struct FtpTranscript {
    // replies[0] is the greeting; replies[i] answers the i-th command. Each
    // is sent as it is (several lines may stand in one).
    std::vector<std::string> replies;
    std::vector<std::string> received;
};

// Serves one control connection from `transcript` (kept alive by the peer).
inline std::unique_ptr<CannedPeer> cannedFtpServer(std::shared_ptr<FtpTranscript> transcript) {
    return std::make_unique<CannedPeer>([transcript](platform::Socket& s) {
        if (transcript->replies.empty()) return;
        sendText(s, transcript->replies[0]);
        for (std::size_t i = 1;; ++i) {
            bool closed = false;
            std::string line = receiveCommand(s, closed);
            if (closed) return;
            transcript->received.push_back(line);
            if (i >= transcript->replies.size()) return;
            sendText(s, transcript->replies[i]);
        }
    });
}

inline std::string ftpUrl(int port, const std::string& path = "/",
                          const std::string& userinfo = "") {
    return "ftp://" + (userinfo.empty() ? "" : userinfo + "@") +
           "127.0.0.1:" + std::to_string(port) + path;
}

} // namespace nettest
