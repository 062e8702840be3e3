// The socket layer against canned one-connection servers: line reading,
// limits, aborting, and the exact bytes of the SOCKS and CONNECT exchanges.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "net/Connection.h"
#include "net/HttpClient.h"
#include "net/NetContext.h"
#include "net/StreamStack.h"

using namespace nettest;

namespace {

Str localhost() {
    return str("127.0.0.1");
}

TEST(ReadLine, StopsAtLineEndsCloseAndFullBuffer) {
    CannedPeer peer([](platform::Socket& s) { sendText(s, "abc\r\n\nx\ry\n0123456789tail\n"); });
    ConnectionSettings settings;
    Connection c(settings);
    ASSERT_TRUE(c.connectTo(localhost(), peer.port(), 5000));
    char line[8];
    EXPECT_EQ(c.readLine(line, 8), 3);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(c.readLine(line, 8), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(c.readLine(line, 8), 3); // a lone CR stays
    EXPECT_STREQ(line, "x\ry");
    EXPECT_EQ(c.readLine(line, 8), 8); // overlong: full size, last character cut
    EXPECT_STREQ(line, "0123456");
    char rest[64];
    EXPECT_EQ(c.readLine(rest, 64), 6); // nothing after the eighth byte was consumed
    EXPECT_STREQ(rest, "89tail");
    EXPECT_EQ(c.readLine(rest, 64), 0); // the peer has closed
    c.close();
    EXPECT_EQ(c.readLine(rest, 64), -1);
    EXPECT_EQ(c.close(), -1);
}

// A head that arrives whole and one that arrives in pieces give the same
// lines, and the bytes after the head stay for the body.
TEST(ResponseHead, WholeOrInPiecesTheSameLines) {
    const std::string head = "HTTP/1.1 200 OK\r\nX-A: 1\nX-B: \r2\r\n\r\n";
    for (bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "in pieces" : "whole");
        CannedPeer peer([&](platform::Socket& s) {
            if (pieces) {
                sendText(s, head.substr(0, 20));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sendText(s, head.substr(20) + "body");
            } else {
                sendText(s, head + "body");
            }
        });
        LoneHttp http;
        ASSERT_TRUE(http.connection.connectTo(localhost(), peer.port(), 5000));
        EXPECT_EQ(http.readResponseHead(), 200);
        EXPECT_EQ(text(http.responseHead), "HTTP/1.1 200 OK\r\nX-A: 1\r\nX-B: \r2\r\n\r\n");
        char rest[8];
        EXPECT_EQ(http.connection.receiveExactly(rest, 4), 1);
        EXPECT_EQ(std::string(rest, 4), "body");
    }
}

TEST(Receive, IsBoundedByTheReceiveLimit) {
    std::atomic<bool> done{false};
    CannedPeer peer([&](platform::Socket& s) {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s.close();
    });
    ConnectionSettings settings;
    Connection c(settings);
    settings.receiveTimeout = 300;
    ASSERT_TRUE(c.connectTo(localhost(), peer.port(), 5000));
    char line[16];
    EXPECT_EQ(c.readLine(line, 16), -1);
    EXPECT_EQ(c.receiveTimedOut, 1);
    done = true;
}

TEST(Receive, StopFromAnotherThreadEndsABlockedReceive) {
    std::atomic<bool> done{false};
    CannedPeer peer([&](platform::Socket&) {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    ConnectionSettings settings;
    Connection c(settings);
    settings.receiveTimeout = 0; // no limit: only the stop can end the wait
    ASSERT_TRUE(c.connectTo(localhost(), peer.port(), 5000));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        c.socket().shutDown();
    });
    char buffer[16];
    EXPECT_EQ(c.receiveSome(buffer, 16), -1);
    EXPECT_EQ(c.receiveTimedOut, 0);
    stopper.join();
    done = true;
    // The handle is the owner's to close, and later calls on it fail.
    EXPECT_EQ(c.receiveSome(buffer, 16), -1);
    EXPECT_EQ(c.sendAll("x", 1), -1);
    EXPECT_EQ(c.close(), 0);
    EXPECT_FALSE(c.socket().isOpen());
}

// A connect that the peer never answers (its queue of unaccepted connections
// is full) ends at once on a stop from another thread, with and without a
// time limit of its own.
TEST(Connect, StopFromAnotherThreadEndsAConnectInProgress) {
    platform::Socket listener;
    platform::SocketAddress at{0x7f000001u, 0};
    ASSERT_TRUE(listener.listenOn(at));
    std::vector<std::unique_ptr<platform::Socket>> queued;
    for (int i = 0; i < 16; ++i) {
        auto s = std::make_unique<platform::Socket>();
        if (!s->connect(at, 300)) break;
        queued.push_back(std::move(s));
    }
    ASSERT_LT(queued.size(), 16u) << "the listener's queue never filled";
    for (int limit : {30000, 0}) {
        SCOPED_TRACE(limit);
        platform::Socket s;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.shutDown();
        });
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(s.connect(at, limit));
        auto took = std::chrono::steady_clock::now() - start;
        stopper.join();
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_FALSE(s.isOpen());
    }
}

TEST(Connect, RefusedUnresolvableAndReused) {
    int freePort;
    {
        CannedPeer probe([](platform::Socket&) {});
        freePort = probe.port();
        ConnectionSettings settings;
        Connection c(settings);
        ASSERT_TRUE(c.connectTo(localhost(), freePort, 0)); // blocking connect
    }
    ConnectionSettings settings;
    Connection c(settings);
    EXPECT_FALSE(c.connectTo(localhost(), freePort, 5000)); // nothing listens any more
    EXPECT_FALSE(c.socket().isOpen());
    EXPECT_FALSE(c.connectTo(str("zolk-no-such-host.invalid"), 80, 5000));
    EXPECT_FALSE(c.connectTo(localhost(), 70000, 5000));
    EXPECT_FALSE(c.isConnected(SocketSide::peer));

    CannedPeer peer([](platform::Socket& s) { receiveBytes(s, 1); });
    ASSERT_EQ(c.openConnection(localhost(), peer.port()), 0);
    platform::SocketAddress reached;
    ASSERT_TRUE(c.socket().peerAddress(reached));
    EXPECT_EQ(reached.port, peer.port());
    EXPECT_TRUE(c.isConnected(SocketSide::local));
    // An open socket is reused for its own target only; another one closes it.
    EXPECT_EQ(c.openConnection(localhost(), peer.port()), 0);
    ASSERT_TRUE(c.socket().peerAddress(reached));
    EXPECT_EQ(reached.port, peer.port());
    EXPECT_EQ(c.openConnection(str("zolk-no-such-host.invalid"), 1), -1);
    EXPECT_FALSE(c.socket().isOpen());
}

// A target name from a URL goes as it is into the CONNECT request and its
// Host line, the SOCKS request and the FTP proxy's logon. One that holds a
// line end, a blank or any other control byte, or that is longer than a name
// can be, is refused on every route before anything is connected.
// A connection whose proxy is a listening socket that never answers, to see
// whether anything reaches it.
struct SilentProxy : ::testing::Test {
    ConnectionSettings settings;
    Connection c{settings};
    platform::Socket proxy;
    platform::SocketAddress at;
    void SetUp() override {
        at.address = 0x7F000001u;
        ASSERT_TRUE(proxy.listenOn(at));
        settings.proxyHost = localhost();
        settings.proxyPort = at.port;
    }
    bool reached() {
        platform::Socket arrived;
        return proxy.accept(arrived, 200);
    }
};

TEST_F(SilentProxy, TargetNamesThatCouldEndALineAreRefused) {
    settings.proxyUser = str("u");
    settings.proxyPassword = str("p");
    const std::string names[] = {
        "evil\r\nX-Injected: 1",
        "evil\nUSER x",
        "a b",
        "a\tb",
        std::string("a\0b", 3),
        "a\x7F",
        std::string(256, 'a'),
        "",
    };
    for (ProxyType route : {ProxyType::None, ProxyType::Http, ProxyType::HttpsConnect,
                            ProxyType::Socks4, ProxyType::Socks5, ProxyType::FtpProxy}) {
        settings.proxyType = route;
        for (const std::string& name : names) {
            SCOPED_TRACE(static_cast<int>(route));
            EXPECT_EQ(c.openConnection(str(name), 80), -1) << name;
            EXPECT_FALSE(c.socket().isOpen());
        }
    }
    // The same from whole addresses, by the transfer operations.
    NetContext net;
    for (const char* proxy :
         {"https://127.0.0.1:", "socks5://127.0.0.1:", "ftp=ftp://127.0.0.1:"}) {
        SCOPED_TRACE(proxy);
        net.settings.proxyList = str(proxy + std::to_string(at.port));
        EXPECT_EQ(net.openSource(str("http://evil%0D%0AX-Injected%3A%201/")), 0);
        EXPECT_EQ(net.openSource(str("ftp://evil%0D%0AUSER%20x/")), 0);
    }
    EXPECT_FALSE(reached());
}

// TLS runs end to end with the target, through a tunnel. A route whose proxy
// would be the peer (a plain HTTP proxy, an FTP proxy) cannot carry it: an
// https target on it fails with a reason, and nothing goes to the proxy.
TEST_F(SilentProxy, TlsTargetsNeedATunnel) {
    c.secureTarget = true;
    for (ProxyType route : {ProxyType::Http, ProxyType::FtpProxy}) {
        settings.proxyType = route;
        EXPECT_EQ(c.openConnection(str("target"), 443), -1);
        EXPECT_NE(text(c.tlsFailure()), "");
        EXPECT_FALSE(c.socket().isOpen());
    }
    EXPECT_FALSE(reached());
}

// A SOCKS proxy that takes the given number of bytes, records them and
// answers with canned bytes, step by step.
struct SocksStep {
    std::size_t expect;
    std::string reply;
};
using SocksScript = std::vector<SocksStep>;

struct SocksRun {
    int result;
    std::string received;
    bool open;
    platform::SocketAddress target;
};

SocksRun runSocks(ProxyType type, const std::string& host, const std::string& user,
                  const std::string& password, const SocksScript& script) {
    SocksRun run;
    std::string received;
    {
        CannedPeer peer([&](platform::Socket& s) {
            for (const SocksStep& step : script) {
                received += receiveBytes(s, step.expect);
                sendText(s, step.reply);
            }
        });
        ConnectionSettings settings;
        Connection c(settings);
        settings.proxyType = type;
        settings.proxyHost = localhost();
        settings.proxyPort = peer.port();
        settings.proxyUser = str(user);
        settings.proxyPassword = str(password);
        settings.receiveTimeout = 5000;
        run.result = c.openConnection(str(host), 8080);
        run.open = c.socket().isOpen();
    }
    run.received = received;
    return run;
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

TEST(Socks4, RequestBytesAndReplies) {
    // Resolvable target, empty user: the user id "XXX".
    SocksScript ok{{8 + 4, bytes({0, 90, 0, 0, 0, 0, 0, 0})}};
    SocksRun run = runSocks(ProxyType::Socks4, "127.0.0.1", "", "", ok);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.open);
    EXPECT_EQ(run.received, bytes({4, 1, 0x1F, 0x90, 127, 0, 0, 1}) + "XXX" + bytes({0}));

    // Unresolvable here: SOCKS4a with 0.0.0.1, the user id and the name.
    SocksScript named{{8 + 5 + 26, bytes({4, 90, 0, 0, 0, 0, 0, 0})}};
    run = runSocks(ProxyType::Socks4, "zolk-no-such-host.invalid", "user", "", named);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.received, bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1}) + "user" + bytes({0}) +
                                "zolk-no-such-host.invalid" + bytes({0}));

    for (const std::string& reply :
         {bytes({0, 91, 0, 0, 0, 0, 0, 0}), bytes({5, 90, 0, 0, 0, 0, 0, 0}), bytes({0, 90, 0})}) {
        SocksScript refused{{12, reply}};
        run = runSocks(ProxyType::Socks4, "127.0.0.1", "", "", refused);
        EXPECT_EQ(run.result, -1);
        EXPECT_FALSE(run.open); // a failed exchange closes the socket
    }
    // A user id that does not fit the request is refused before anything is sent.
    SocksScript none{{0, ""}};
    EXPECT_EQ(runSocks(ProxyType::Socks4, "127.0.0.1", std::string(300, 'u'), "", none).result, -1);
}

TEST(Socks5, GreetingCredentialsRequestAndReplies) {
    const std::string granted = bytes({5, 0, 0, 1, 10, 0, 0, 9, 0x12, 0x34});
    // No user: only method 0 offered; an address target makes a 10-byte request.
    SocksScript anonymous{{3, bytes({5, 0})}, {10, granted}};
    SocksRun run = runSocks(ProxyType::Socks5, "127.0.0.1", "", "", anonymous);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.received, bytes({5, 1, 0}) + bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}));

    // A proxy that insists on method 2 gets two empty fields.
    SocksScript forced{{3, bytes({5, 2})}, {3, bytes({1, 0})}, {10, granted}};
    run = runSocks(ProxyType::Socks5, "127.0.0.1", "", "", forced);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.received.substr(3, 3), bytes({1, 0, 0}));

    // User and password; a name target goes as a domain name (7 + length bytes).
    SocksScript login{{4, bytes({5, 2})}, {3 + 2 + 3, bytes({1, 0})}, {7 + 25, granted}};
    run = runSocks(ProxyType::Socks5, "zolk-no-such-host.invalid", "us", "pwd", login);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.received, bytes({5, 2, 0, 2}) + bytes({1, 2}) + "us" + bytes({3}) + "pwd" +
                                bytes({5, 1, 0, 3, 25}) + "zolk-no-such-host.invalid" +
                                bytes({0x1F, 0x90}));

    const struct {
        const char* what;
        SocksScript script;
    } failures[] = {
        {"no acceptable method", {{3, bytes({5, 255})}}},
        {"unknown method", {{3, bytes({5, 1})}}},
        {"wrong version", {{3, bytes({4, 0})}}},
        {"login refused", {{3, bytes({5, 2})}, {3, bytes({1, 1})}}},
        {"request refused", {{3, bytes({5, 0})}, {10, bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}},
        {"domain bound address", {{3, bytes({5, 0})}, {10, bytes({5, 0, 0, 3, 1, 'h', 0, 80})}}},
        {"short reply", {{3, bytes({5, 0})}, {10, bytes({5, 0, 0})}}},
    };
    for (const auto& f : failures) {
        run = runSocks(ProxyType::Socks5, "127.0.0.1", "", "", f.script);
        EXPECT_EQ(run.result, -1) << f.what;
        EXPECT_FALSE(run.open) << f.what;
    }
}

// Active FTP behind SOCKS: the proxy listens for the server (BIND) and then
// reports who connected. Only the server the bind was asked for is taken;
// one whose address is not known here cannot be told from anyone else.
TEST(SocksBind, TakesOnlyTheServerOfTheControlConnection) {
    const std::string bound5 = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x30, 0x39});
    const std::string bound4 = bytes({0, 90, 0x30, 0x39, 127, 0, 0, 1});
    const struct {
        const char* what;
        ProxyType type;
        const char* server;
        SocksScript script;
        bool taken;
    } cases[] = {
        {"SOCKS4, the server",
         ProxyType::Socks4,
         "127.0.0.1",
         {{12, bound4}, {0, bytes({0, 90, 0, 20, 127, 0, 0, 1})}},
         true},
        {"SOCKS4, another host",
         ProxyType::Socks4,
         "127.0.0.1",
         {{12, bound4}, {0, bytes({0, 90, 0, 20, 10, 1, 2, 3})}},
         false},
        {"SOCKS5, the server",
         ProxyType::Socks5,
         "127.0.0.1",
         {{3, bytes({5, 0})}, {10, bound5}, {0, bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 20})}},
         true},
        {"SOCKS5, another host",
         ProxyType::Socks5,
         "127.0.0.1",
         {{3, bytes({5, 0})}, {10, bound5}, {0, bytes({5, 0, 0, 1, 10, 1, 2, 3, 0, 20})}},
         false},
        {"SOCKS5, refused",
         ProxyType::Socks5,
         "127.0.0.1",
         {{3, bytes({5, 0})}, {10, bound5}, {0, bytes({5, 2, 0, 1, 127, 0, 0, 1, 0, 20})}},
         false},
        {"SOCKS5, a server known only by name",
         ProxyType::Socks5,
         "zolk-no-such-host.invalid",
         {{3, bytes({5, 0})}, {7 + 25, bound5}, {0, bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 20})}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CannedPeer peer([&](platform::Socket& s) {
            for (const SocksStep& step : c.script) {
                receiveBytes(s, step.expect);
                sendText(s, step.reply);
            }
        });
        ConnectionSettings settings;
        settings.proxyHost = localhost();
        settings.proxyPort = peer.port();
        settings.receiveTimeout = 5000;
        StreamStack stack(settings);
        platform::SocketAddress at;
        ASSERT_TRUE(stack.openBind(c.type, str(c.server), 21, at));
        EXPECT_EQ(at.port, 0x3039);
        EXPECT_EQ(stack.readBindReply(), c.taken);
        stack.close();
    }
}

// An HTTP proxy that answers each CONNECT attempt from a list.
struct ConnectRun {
    int result;
    std::vector<std::string> requests;
};

ConnectRun runConnect(const std::string& user, const std::vector<std::string>& answers) {
    ConnectRun run;
    std::vector<std::string> requests;
    {
        CannedPeer peer(
            [&](platform::Socket& s) {
                std::size_t i = requests.size();
                requests.push_back(receiveHead(s));
                if (i < answers.size()) sendText(s, answers[i]);
                if (i + 1 == answers.size()) receiveBytes(s, 1); // the client closes first
            },
            static_cast<int>(answers.size()));
        LoneHttp http;
        http.settings.proxyType = ProxyType::HttpsConnect;
        http.settings.proxyHost = localhost();
        http.settings.proxyPort = peer.port();
        http.settings.proxyUser = str(user);
        http.settings.proxyPassword = str("pw");
        http.settings.userAgent = str("UA");
        http.settings.receiveTimeout = 5000;
        http.requestText = str("kept\r\n\r\n");
        run.result = http.connection.openConnection(str("target"), 8080);
        EXPECT_EQ(text(http.requestText), "kept\r\n\r\n"); // the client's request is not touched
        EXPECT_EQ(http.settings.proxyType, ProxyType::HttpsConnect);
        http.connection.close();
    }
    run.requests = requests;
    return run;
}

const std::string challenge = "HTTP/1.0 407 Proxy Authentication Required\r\n"
                              "Proxy-Authenticate: Basic realm=\"p\"\r\n"
                              "Content-Length: 4\r\nConnection: close\r\n\r\nnope";

TEST(ConnectTunnel, AnswersOneChallengeAndNoMore) {
    ConnectRun run = runConnect("u", {challenge, "HTTP/1.0 200 Connection established\r\n\r\n"});
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.requests.size(), 2u);
    EXPECT_EQ(run.requests[0], "CONNECT target:8080 HTTP/1.0\r\nHost: target:8080\r\n"
                               "User-Agent: UA\r\n\r\n");
    EXPECT_NE(run.requests[1].find("\r\nProxy-Authorization: Basic dTpwdw==\r\n"),
              std::string::npos);

    run = runConnect("u", {challenge, challenge});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.requests.size(), 2u);

    run = runConnect("", {challenge});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.requests.size(), 1u);

    run = runConnect("u", {"HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n"});
    EXPECT_EQ(run.result, -1);
}

// A proxy that keeps the connection after its challenge gets the answer on
// it, once the refusal's chunked body has been read past; the tunnel's bytes
// then pass through as they are.
TEST(ConnectTunnel, AnswersOnAKeptConnectionAfterAChunkedRefusal) {
    std::vector<std::string> requests;
    std::string relayed;
    {
        CannedPeer peer([&](platform::Socket& s) {
            requests.push_back(receiveHead(s));
            sendText(s, "HTTP/1.1 407 Proxy Authentication Required\r\n"
                        "Proxy-Authenticate: Basic realm=\"p\"\r\nTransfer-Encoding: chunked\r\n"
                        "Proxy-Connection: Keep-Alive\r\n\r\n4\r\nnope\r\n0\r\n\r\n");
            requests.push_back(receiveHead(s));
            sendText(s, "HTTP/1.1 200 Connection established\r\n\r\nhello\n");
            relayed = receiveBytes(s, 4);
        });
        ConnectionSettings settings;
        settings.proxyType = ProxyType::HttpsConnect;
        settings.proxyHost = localhost();
        settings.proxyPort = peer.port();
        settings.proxyUser = str("u");
        settings.proxyPassword = str("pw");
        settings.receiveTimeout = 5000;
        Connection c(settings);
        ASSERT_EQ(c.openConnection(str("target"), 443), 0);
        char line[16];
        EXPECT_EQ(c.readLine(line, 16), 5);
        EXPECT_STREQ(line, "hello");
        EXPECT_EQ(c.sendAll("ping", 4), 4);
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("\r\nProxy-Authorization: Basic dTpwdw==\r\n"), std::string::npos);
    EXPECT_EQ(relayed, "ping");
}

// A kept connection serves the route it was opened for and no other: the
// same target gets it again, another target gets a connection of its own.
TEST(OpenConnection, ReusesOnlyTheSameRoute) {
    auto greeter = [](const char* name) {
        return [name](platform::Socket& s) {
            sendText(s, std::string(name) + "\r\n");
            char c;
            s.receive(&c, 1, 10000); // until the client closes
        };
    };
    CannedPeer a(greeter("A"));
    CannedPeer b(greeter("B"));
    ConnectionSettings settings;
    settings.receiveTimeout = 2000;
    Connection c(settings);
    char line[8];
    ASSERT_EQ(c.openConnection(localhost(), a.port()), 0);
    EXPECT_EQ(c.readLine(line, 8), 1);
    EXPECT_STREQ(line, "A");
    ASSERT_EQ(c.openConnection(localhost(), a.port()), 0); // the same socket: A accepts once
    EXPECT_TRUE(c.isConnected(SocketSide::peer));
    ASSERT_EQ(c.openConnection(localhost(), b.port()), 0);
    EXPECT_EQ(c.readLine(line, 8), 1);
    EXPECT_STREQ(line, "B");
    c.close();
}

} // namespace
