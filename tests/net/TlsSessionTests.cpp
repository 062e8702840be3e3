// TLS sessions against the TLS nginx: a second connection to the same server
// resumes the first one's session, and a session is never offered to another
// endpoint, where the certificate's checks must run.
#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"
#include "platform/Sockets.h"
#include "platform/Tls.h"
#include "tests/support/TrustedRoot.h"

using namespace nettest;

namespace {

enum { good = 0, wrongName = 1, expired = 2 };

struct SocketTransport final : platform::TlsTransport {
    bool sendAll(const void* data, std::size_t count) override {
        return socket.sendAll(data, count);
    }
    long receive(void* buffer, std::size_t size, int timeoutMs) override {
        return socket.receive(buffer, size, timeoutMs, false);
    }
    platform::Socket socket;
};

struct TlsClient {
    SocketTransport transport;
    platform::TlsSession session;
    std::string reason;

    bool open(const char* host, int port) {
        platform::SocketAddress address;
        if (!platform::resolveHost(host, static_cast<std::uint16_t>(port), address) ||
            !transport.socket.connect(address, 5000))
            return false;
        return session.handshake(transport, host, static_cast<std::uint16_t>(port), 10000, reason);
    }
    // One request and its whole answer: a server's session tickets arrive
    // after the handshake and are taken while the answer is read.
    std::string get(const char* host, const std::string& path) {
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
        if (!session.sendAll(request.data(), request.size())) return {};
        std::string answer;
        char buffer[4096];
        for (long n; (n = session.receive(buffer, sizeof buffer, 10000, false)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        return answer;
    }
};

} // namespace

TEST(TlsSession, ResumesWithTheSameServerOnly) {
    REQUIRE_PEER(tls, "tlsnginx");
    ASSERT_TRUE(trustTestRoot(tls.dir + "/ca.crt"));
    const std::string file = readAll(tls.dir + "/www/files/file.bin");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TlsClient c;
        ASSERT_TRUE(c.open("localhost", tls.port(good))) << c.reason;
        std::string answer = c.get("localhost", "/files/file.bin");
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
        EXPECT_EQ(answer.size() - answer.find("\r\n\r\n") - 4, file.size());
        // Schannel under wine keeps no sessions; OpenSSL and Windows do.
        if (round > 0 && platform::pathSeparator() == '/') {
            EXPECT_TRUE(c.session.resumed());
        }
    }
    // The same host at other ports: their certificates are checked, not
    // skipped with the good server's session.
    for (int which : {expired, wrongName}) {
        TlsClient c;
        EXPECT_FALSE(c.open("localhost", tls.port(which))) << which;
        EXPECT_EQ(c.reason.rfind("certificate", 0), 0u) << c.reason;
    }
}
