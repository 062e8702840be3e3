// Downloads from nginx through every kind of proxy: tinyproxy as an HTTP proxy
// and as a CONNECT tunnel, dante for SOCKS4 and SOCKS5 with a user, microsocks,
// OpenSSH's SOCKS (4, 4a and 5), and the scripted misbehaving SOCKS proxies.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "net/HttpClient.h"
#include "net/NetContext.h"
#include "tests/support/TempFolder.h"

using namespace nettest;

namespace {

class ProxyPeer : public ::testing::Test {
  protected:
    ProxyPeer() {
        http.settings.userAgent = str("Zolk-Test");
        http.keepAliveWanted = 0;
        http.settings.receiveTimeout = 10000;
        http.pump.bufferSize = 4096;
    }
    void useProxy(ProxyType type, int port, const std::string& user = "",
                  const std::string& password = "") {
        http.connection.close();
        http.settings.proxyType = type;
        http.settings.proxyHost = str("127.0.0.1");
        http.settings.proxyPort = port;
        http.settings.proxyUser = str(user);
        http.settings.proxyPassword = str(password);
    }
    // Downloads nginx's file.bin and checks it; returns download's result.
    std::int64_t fetchFile(const Peer& nginx, const std::string& host = "127.0.0.1") {
        std::string path = temp.file("file.bin");
        platform::deleteFile(path.c_str());
        std::string url = "http://" + host + ":" + std::to_string(nginx.port()) + "/files/file.bin";
        std::int64_t r = download(http, url, path);
        if (r == 1000000) {
            expectSameFile(readAll(path), readAll(nginx.dir + "/www/files/file.bin"));
        }
        return r;
    }

    LoneHttp http;
    TempFolder temp;
};

TEST_F(ProxyPeer, HttpProxy) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(proxy, "tinyproxy");
    useProxy(ProxyType::Http, proxy.port());
    EXPECT_EQ(fetchFile(nginx), 1000000);
    EXPECT_EQ(text(http.requestText).find("GET http://127.0.0.1:"), 0u);
}

TEST_F(ProxyPeer, HttpProxyWithCredentials) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(proxy, "tinyproxy");
    useProxy(ProxyType::Http, proxy.port(1), "zolk", "secret");
    EXPECT_EQ(fetchFile(nginx), 1000000);
    EXPECT_NE(text(http.requestText).find("\r\nProxy-Authorization: Basic "), std::string::npos);

    // Wrong credentials: this tinyproxy answers 401 with WWW-Authenticate. The
    // proxy password must not go out as server credentials, and nothing loops.
    useProxy(ProxyType::Http, proxy.port(1), "zolk", "wrong");
    EXPECT_LT(fetchFile(nginx), 0);
    EXPECT_EQ(text(http.requestText).find("\r\nAuthorization:"), std::string::npos);

    useProxy(ProxyType::Http, proxy.port(1));
    EXPECT_LT(fetchFile(nginx), 0); // no credentials for the 407
}

// The lines of `text` that begin with `start`.
std::vector<std::string> linesFrom(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        if (text.compare(at, start.size(), start) == 0) lines.push_back(text.substr(at, end - at));
    return lines;
}

// The proxy's user and password are for the proxy. nginx's /proxyauth
// answers 407 as a proxy would; behind a SOCKS proxy or a CONNECT tunnel, or
// directly, that 407 is the server's own and is not answered. One context
// goes through the routes in turn, each fetching a file first so that its
// proxy and password are in use; the direct routes come last, after routes
// with a password.
TEST(ProxyCredentials, NeverGoToTheServer) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(tinyproxy, "tinyproxy");
    REQUIRE_PEER(dante, "dante");
    REQUIRE_PEER(microsocks, "microsocks");
    auto at = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    const struct {
        const char* what;
        std::string proxyList;
        ProxyType route;
    } routes[] = {
        {"SOCKS5", "socks5://zolk:secret@" + at(microsocks.port()), ProxyType::Socks5},
        {"SOCKS4", "socks4://zolk:secret@" + at(dante.port(0)), ProxyType::Socks4},
        {"CONNECT", "https://zolk:secret@" + at(tinyproxy.port(0)), ProxyType::HttpsConnect},
        {"CONNECT that asks for the password", "https://zolk:secret@" + at(tinyproxy.port(1)),
         ProxyType::HttpsConnect},
        // The one hop that gets them. This proxy keeps them to itself, and the
        // server's 407 that it passes on is not answered a second time.
        {"HTTP proxy that asks for the password", "http://zolk:secret@" + at(tinyproxy.port(1)),
         ProxyType::Http},
        {"direct", "", ProxyType::None},
        {"direct, a proxy only for ftp", "ftp=socks5://zolk:secret@" + at(microsocks.port()),
         ProxyType::None},
    };
    const std::string log = nginx.dir + "/credentials.log";
    const std::size_t earlier = readAll(log).size(); // lines of earlier runs
    NetContext net;
    net.settings.userAgent = str("Zolk-Test");
    net.settings.receiveTimeout = 10000;
    // With kept connections too: one kept for a route never carries the
    // next route's requests.
    for (int keep : {0, 1}) {
        net.http.keepAliveWanted = keep;
        for (const auto& r : routes) {
            SCOPED_TRACE(r.what);
            SCOPED_TRACE(keep);
            net.settings.proxyList = str(r.proxyList);
            Str body;
            EXPECT_EQ(net.fetchUrlToMemory(str(nginx.url("/files/small.txt")), body), 1);
            EXPECT_EQ(text(body), "hello, zolk\r\n");
            EXPECT_EQ(net.settings.proxyType, r.route);
            EXPECT_EQ(net.fetchUrlToMemory(str(nginx.url("/proxyauth?routes")), body), 0);
        }
    }
    // nginx writes a line once it has answered: one per route and way, none
    // of them with credentials of any kind. The query tells these requests
    // from other tests' running meanwhile against the same server.
    std::vector<std::string> lines;
    for (int i = 0; i < 100 && lines.size() < 2 * std::size(routes); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = linesFrom(readAll(log).substr(earlier), "/proxyauth?routes|");
    }
    EXPECT_EQ(lines.size(), 2 * std::size(routes));
    for (const std::string& line : lines)
        EXPECT_EQ(line, "/proxyauth?routes|-|-");
}

TEST_F(ProxyPeer, ConnectTunnel) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(proxy, "tinyproxy");
    useProxy(ProxyType::HttpsConnect, proxy.port());
    EXPECT_EQ(fetchFile(nginx), 1000000);
    EXPECT_EQ(text(http.requestText).find("GET /files/file.bin HTTP/1.1"), 0u);

    useProxy(ProxyType::HttpsConnect, proxy.port(1), "zolk", "secret");
    EXPECT_EQ(fetchFile(nginx), 1000000);

    useProxy(ProxyType::HttpsConnect, proxy.port(1), "zolk", "wrong");
    EXPECT_LT(fetchFile(nginx), 0);
    EXPECT_FALSE(http.connection.socket().isOpen());
}

TEST_F(ProxyPeer, Socks4AndSocks5WithSystemUser) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(dante, "dante");
    useProxy(ProxyType::Socks4, dante.port(0));
    EXPECT_EQ(fetchFile(nginx), 1000000);

    useProxy(ProxyType::Socks5, dante.port(1), "zolkproxy", "proxy-secret");
    EXPECT_EQ(fetchFile(nginx), 1000000);

    useProxy(ProxyType::Socks5, dante.port(1), "zolkproxy", "wrong");
    EXPECT_LT(fetchFile(nginx), 0);
    EXPECT_FALSE(http.connection.socket().isOpen());

    useProxy(ProxyType::Socks5, dante.port(1)); // offers no authentication: refused
    EXPECT_LT(fetchFile(nginx), 0);
}

TEST_F(ProxyPeer, Socks5WithPassword) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(socks, "microsocks");
    useProxy(ProxyType::Socks5, socks.port(), "zolk", "secret");
    EXPECT_EQ(fetchFile(nginx), 1000000);
    // A name that does not resolve here goes to the proxy as a name.
    useProxy(ProxyType::Socks5, socks.port(), "zolk", "secret");
    EXPECT_EQ(fetchFile(nginx, "localhost"), 1000000);
}

TEST_F(ProxyPeer, OpenSshSocks) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(ssh, "sshd");
    useProxy(ProxyType::Socks4, ssh.port(1));
    EXPECT_EQ(fetchFile(nginx), 1000000);
    useProxy(ProxyType::Socks5, ssh.port(1));
    EXPECT_EQ(fetchFile(nginx), 1000000);

    // SOCKS4a: "::1" has no IPv4 address here, so the name goes to the proxy,
    // which reaches nginx on its IPv6 loopback listener.
    useProxy(ProxyType::Socks4, ssh.port(1));
    ASSERT_GT(http.buildRequest(str(nginx.url("/files/small.txt")), RequestKind::get), 0);
    ASSERT_EQ(http.connection.openConnection(str("::1"), nginx.port()), 0);
    ASSERT_EQ(http.exchange(), 0);
    Str body;
    EXPECT_EQ(http.receiveBody(nullptr, &body), 13);
    EXPECT_EQ(text(body), "hello, zolk\r\n");

    // A name nobody can resolve: the proxy refuses, the connection is closed.
    useProxy(ProxyType::Socks4, ssh.port(1));
    EXPECT_EQ(http.connection.openConnection(str("zolk-no-such-host.invalid"), 80), -1);
    EXPECT_FALSE(http.connection.socket().isOpen());
}

TEST_F(ProxyPeer, MisbehavingSocksProxies) {
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(scripted, "scripted");
    const struct {
        const char* what;
        ProxyType type;
        int port;
    } cases[] = {
        {"SOCKS4 reply of version 1", ProxyType::Socks4, scripted.port(1)},
        {"SOCKS5 method reply of version 4", ProxyType::Socks5, scripted.port(1)},
        {"SOCKS5 reply with a domain address", ProxyType::Socks5, scripted.port(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useProxy(c.type, c.port);
        EXPECT_LT(fetchFile(nginx), 0);
        EXPECT_TRUE(http.errorFlag);
        EXPECT_FALSE(http.connection.socket().isOpen());
    }
    // Offered no authentication, told to use user/password: two empty fields.
    useProxy(ProxyType::Socks5, scripted.port(3));
    std::string path = temp.file("forced.txt");
    EXPECT_EQ(download(http, nginx.url("/files/small.txt"), path), 15);
    EXPECT_EQ(readAll(path), "via-forced-auth");
}

} // namespace
