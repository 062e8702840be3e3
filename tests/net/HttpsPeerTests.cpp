// HTTPS against nginx over TLS with certificates of a test CA that only these
// tests trust (natively through SSL_CERT_FILE, under wine through the
// prefix's trusted roots): a good certificate, one for another name, an
// expired one and one from an unknown CA; directly, through tinyproxy's
// CONNECT tunnel and through SOCKS.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "net/NetContext.h"
#include "net/ResumeTrailer.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrustedRoot.h"

using namespace nettest;

namespace {

class HttpsPeer : public ::testing::Test {
  protected:
    HttpsPeer() {
        net.settings.userAgent = str("Zolk-Test");
        net.http.keepAliveWanted = 0;
        net.settings.receiveTimeout = 10000;
    }
    static std::string https(const Peer& peer, std::size_t which, const std::string& path,
                             const std::string& host = "127.0.0.1") {
        return "https://" + host + ":" + std::to_string(peer.port(which)) + path;
    }
    std::string served(const Peer& peer, const std::string& name) {
        return readAll(peer.dir + "/www/files/" + name);
    }
    // Fetches `url` into the temporary folder as "got.bin": fetchUrlToFile's result.
    std::int32_t fetch(const std::string& url) {
        return net.fetchUrlToFile(str(url), temp.file("got.bin").c_str());
    }

    TempFolder temp;
    NetContext net;
};

enum { good = 0, wrongName = 1, expired = 2, unknownCa = 3, plain = 4 };

#define REQUIRE_TLS_PEER(var)                                                                      \
    REQUIRE_PEER(var, "tlsnginx");                                                                 \
    ASSERT_TRUE(trustTestRoot(var.dir + "/ca.crt"))

TEST_F(HttpsPeer, VerifiedDownloadByAddressAndName) {
    REQUIRE_TLS_PEER(tls);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        platform::deleteFile(temp.file("got.bin").c_str());
        EXPECT_EQ(fetch(https(tls, good, "/files/file.bin", host)), 1) << text(net.tlsFailure());
        EXPECT_FALSE(net.errorFlag());
        expectSameFile(readAll(temp.file("got.bin")), served(tls, "file.bin"));
        EXPECT_EQ(net.transport, TransportKind::Http);
        EXPECT_TRUE(net.http.connection.secureTarget);
        EXPECT_EQ(text(net.tlsFailure()), "");
    }
    // A kept part resumes over TLS with a byte range.
    std::string original = served(tls, "file.bin");
    std::string part(250000, 'X');
    unsigned char trailer[resumeTrailerSize];
    encodeResumeTrailer(trailer, 1000000, 250000);
    temp.write("got.bin", part + std::string(reinterpret_cast<char*>(trailer), sizeof trailer));
    EXPECT_EQ(fetch(https(tls, good, "/files/file.bin")), 1);
    expectSameFile(readAll(temp.file("got.bin")), part + original.substr(250000));
    // Into memory, by name on the opened source.
    Str memory;
    ASSERT_EQ(net.openSource(str(https(tls, good, "/files/"))), 1);
    EXPECT_EQ(net.fetchToMemory("small.txt", memory), 1);
    EXPECT_EQ(text(memory), "hello over tls\r\n");
}

// Every failed check is a failed connection with its reason; nothing is
// fetched and no file is left.
TEST_F(HttpsPeer, CertificatesThatDoNotVerifyFailTheConnection) {
    REQUIRE_TLS_PEER(tls);
    const struct {
        int server;
        const char* host;
        const char* what;
    } cases[] = {
        {wrongName, "127.0.0.1", "another name"},
        {good, "127.0.0.2", "an address it does not name"},
        {expired, "127.0.0.1", "expired"},
        {unknownCa, "localhost", "unknown CA"},
        {plain, "127.0.0.1", "no TLS at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net.closeAll();
        EXPECT_EQ(fetch(https(tls, static_cast<std::size_t>(c.server), "/files/file.bin", c.host)),
                  0);
        EXPECT_FALSE(exists(temp.file("got.bin")));
        EXPECT_NE(text(net.tlsFailure()), "");
        EXPECT_FALSE(net.connection().socket().isOpen());
    }
}

TEST_F(HttpsPeer, RedirectsStayEncrypted) {
    REQUIRE_TLS_PEER(tls);
    Str memory;
    EXPECT_EQ(net.fetchUrlToMemory(str(https(tls, good, "/tohttps")), memory), 1)
        << text(net.tlsFailure());
    EXPECT_EQ(text(memory), "hello over tls\r\n");
    // Down to plain HTTP: refused, the plain server never asked.
    EXPECT_EQ(fetch(https(tls, good, "/tohttp")), 0);
    EXPECT_FALSE(exists(temp.file("got.bin")));
    EXPECT_EQ(readAll(tls.dir + "/plain-access.log").find("GET /files/file.bin"),
              std::string::npos);
}

// The internet check reaches an https target with a verified TLS connection.
TEST_F(HttpsPeer, InternetCheck) {
    REQUIRE_TLS_PEER(tls);
    net.checkUrl = str(https(tls, good, "/files/small.txt", "localhost"));
    EXPECT_EQ(net.checkInternetWithLimit(1), 1);
    net.checkUrl = str(https(tls, expired, "/files/small.txt", "localhost"));
    EXPECT_EQ(net.checkInternetWithLimit(1), 0);
}

// The stop operation: another thread shuts the connection down under a TLS
// transfer that waits for data, which ends it at once with the part kept.
TEST_F(HttpsPeer, StopTransferEndsATransfer) {
    REQUIRE_TLS_PEER(tls);
    struct NoteMoving : TransferProgress {
        std::atomic<bool> moving{false};
        void moved(std::uint64_t, std::uint64_t) override { moving = true; }
    } transfer;
    net.settings.progress = &transfer;
    std::thread stopper([this, &transfer] {
        for (int i = 0; i < 1000 && !transfer.moving; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        net.stopTransfer();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(https(tls, good, "/slow/file.bin")), 1);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(transfer.moving);
    EXPECT_TRUE(net.errorFlag()); // a part kept for resume
    EXPECT_LT(readAll(temp.file("got.bin")).size(), 1000000u);
    EXPECT_FALSE(net.connection().socket().isOpen());
}

// An FTP proxy has no tunnel: an https address is not fetched through it, and
// nothing goes to it unencrypted.
TEST_F(HttpsPeer, NeverThroughAnFtpProxy) {
    REQUIRE_TLS_PEER(tls);
    net.settings.proxyList = str("ftp://127.0.0.1:" + std::to_string(tls.port(plain)));
    EXPECT_EQ(fetch(https(tls, good, "/files/small.txt")), 0);
    EXPECT_EQ(net.settings.proxyType, ProxyType::FtpProxy);
    EXPECT_NE(text(net.tlsFailure()), "");
    EXPECT_FALSE(exists(temp.file("got.bin")));
    EXPECT_EQ(readAll(tls.dir + "/plain-access.log").find("small.txt"), std::string::npos);
}

TEST_F(HttpsPeer, ThroughProxies) {
    REQUIRE_TLS_PEER(tls);
    REQUIRE_PEER(tinyproxy, "tinyproxy");
    REQUIRE_PEER(microsocks, "microsocks");
    REQUIRE_PEER(dante, "dante");
    const std::string tiny = "127.0.0.1:" + std::to_string(tinyproxy.port(0));
    const struct {
        std::string list;
        ProxyType type;
    } proxies[] = {
        // A plain HTTP proxy would see the request: CONNECT all the same.
        {"http://" + tiny, ProxyType::HttpsConnect},
        {"https=https://" + tiny, ProxyType::HttpsConnect},
        {"socks5://zolk:secret@127.0.0.1:" + std::to_string(microsocks.port()), ProxyType::Socks5},
        {"socks4://127.0.0.1:" + std::to_string(dante.port(0)), ProxyType::Socks4},
    };
    for (const auto& p : proxies) {
        SCOPED_TRACE(p.list);
        net.closeAll();
        net.settings.proxyList = str(p.list);
        platform::deleteFile(temp.file("got.bin").c_str());
        EXPECT_EQ(fetch(https(tls, good, "/files/file.bin", "localhost")), 1)
            << text(net.tlsFailure());
        EXPECT_EQ(net.settings.proxyType, p.type);
        expectSameFile(readAll(temp.file("got.bin")), served(tls, "file.bin"));
        // The certificate is checked through the tunnel too.
        net.closeAll();
        EXPECT_EQ(fetch(https(tls, expired, "/files/small.txt", "localhost")), 0);
        EXPECT_NE(text(net.tlsFailure()), "");
    }
    // The plain HTTP proxy was asked for tunnels, never for an https URL.
    std::string log = readAll(tinyproxy.dir + "/tinyproxy-open.log");
    EXPECT_NE(log.find("CONNECT localhost:" + std::to_string(tls.port(good))), std::string::npos);
    EXPECT_EQ(log.find("https://"), std::string::npos);
}

} // namespace
