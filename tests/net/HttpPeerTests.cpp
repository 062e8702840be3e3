// The HTTP client against nginx and against the scripted server's bad replies.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "net/HttpClient.h"
#include "net/NetContext.h"
#include "net/OriginWaits.h"
#include "tests/support/TempFolder.h"

using namespace nettest;

namespace {

class HttpPeer : public ::testing::Test {
  protected:
    HttpPeer() {
        http.settings.userAgent = str("Zolk-Test");
        http.keepAliveWanted = 0;
        http.settings.receiveTimeout = 10000;
    }
    // GET into memory: exchange's result, or receiveBody's when that succeeded.
    std::int64_t get(const std::string& url, std::string& body) {
        Str memory;
        http.transfer.resumeOffset = 0;
        if (http.buildRequest(str(url), RequestKind::get) < 0) return -100;
        std::int32_t r = http.exchange();
        if (r != 0) return r;
        std::int32_t n = http.receiveBody(nullptr, &memory);
        body = text(memory);
        return n;
    }
    std::string nginxFile(const Peer& nginx, const std::string& name) {
        return readAll(nginx.dir + "/www/files/" + name);
    }
    int accessLogCount(const Peer& nginx, const std::string& needle) {
        std::string log = readAll(nginx.dir + "/access.log");
        int count = 0;
        for (std::size_t at = log.find(needle); at != std::string::npos;
             at = log.find(needle, at + 1))
            ++count;
        return count;
    }
    // nginx logs a request after answering it: waits (up to 2 s) until the log
    // holds `expected` more lines than `before`, and a little longer for any
    // more, then tells how many more there are.
    int newLogLines(const Peer& nginx, const std::string& needle, int before, int expected) {
        for (int i = 0; i < 100 && accessLogCount(nginx, needle) - before < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return accessLogCount(nginx, needle) - before;
    }

    LoneHttp http;
    TempFolder temp;
};

TEST_F(HttpPeer, DownloadsAFileByteExact) {
    REQUIRE_PEER(nginx, "nginx");
    std::string expected = nginxFile(nginx, "file.bin");
    ASSERT_EQ(expected.size(), 1000000u);
    std::string path = temp.file("file.bin");
    struct LastProgress : TransferProgress {
        std::uint64_t done = 0, total = 0;
        void moved(std::uint64_t d, std::uint64_t t) override { done = d, total = t; }
    } progress;
    http.settings.progress = &progress;
    http.pump.bufferSize = 4096;
    EXPECT_EQ(download(http, nginx.url("/files/file.bin"), path), 1000000);
    EXPECT_FALSE(http.errorFlag);
    expectSameFile(readAll(path), expected);
    EXPECT_EQ(progress.done, 1000000u);
    EXPECT_EQ(progress.total, 1000000u);
    EXPECT_EQ(http.transfer.lastModifiedValid, 1);
    EXPECT_FALSE(http.connection.socket().isOpen()); // "Connection: close" asked for

    std::string body;
    EXPECT_EQ(get(nginx.url("/files/empty.bin"), body), 0);
    EXPECT_EQ(body, "");
}

TEST_F(HttpPeer, ResumesAPartialFileWithARange) {
    REQUIRE_PEER(nginx, "nginx");
    std::string expected = nginxFile(nginx, "file.bin");
    std::string path = temp.file("file.bin");
    // What a cut download leaves: 300,000 bytes and a trailer.
    unsigned char trailer[resumeTrailerSize];
    encodeResumeTrailer(trailer, 1000000, 300000);
    temp.write("file.bin", expected.substr(0, 300000) +
                               std::string(reinterpret_cast<char*>(trailer), resumeTrailerSize));
    EXPECT_EQ(download(http, nginx.url("/files/file.bin"), path), 700000);
    EXPECT_NE(text(http.requestText).find("\r\nRange: bytes=300000-\r\n"), std::string::npos);
    EXPECT_EQ(http.transfer.position, 1000000u);
    expectSameFile(readAll(path), expected);
}

TEST_F(HttpPeer, CutDownloadKeepsTrailerAndResumes) {
    REQUIRE_PEER(scripted, "scripted");
    std::string path = temp.file("cut.bin");
    EXPECT_EQ(download(http, scripted.url("/cut"), path), -1);
    EXPECT_TRUE(http.errorFlag);
    EXPECT_FALSE(http.connection.socket().isOpen());
    std::string partial = readAll(path);
    ASSERT_EQ(partial.size(), 300u + resumeTrailerSize);
    std::uint32_t total = 0, received = 0;
    ASSERT_TRUE(decodeResumeTrailer(reinterpret_cast<const unsigned char*>(partial.data()) + 300,
                                    total, received));
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(received, 300u);

    EXPECT_EQ(download(http, scripted.url("/cut"), path), 700);
    EXPECT_NE(text(http.requestText).find("\r\nRange: bytes=300-\r\n"), std::string::npos);
    std::string whole = readAll(path);
    ASSERT_EQ(whole.size(), 1000u);
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(whole[i]), (i * 7 + 3) & 255) << i;
}

TEST_F(HttpPeer, ChangedTotalRestartsFromTheStart) {
    REQUIRE_PEER(scripted, "scripted");
    std::string path = temp.file("changed.bin");
    unsigned char trailer[resumeTrailerSize];
    encodeResumeTrailer(trailer, 1000, 300);
    temp.write("changed.bin",
               std::string(300, 'x') + std::string(reinterpret_cast<char*>(trailer), 16));
    EXPECT_EQ(download(http, scripted.url("/changed"), path), 1200);
    EXPECT_EQ(text(http.requestText).find("Range:"), std::string::npos); // asked again without
    std::string whole = readAll(path);
    ASSERT_EQ(whole.size(), 1200u);
    EXPECT_EQ(static_cast<unsigned char>(whole[0]), 3);
}

TEST_F(HttpPeer, BasicAuthAnsweredOnceAndWrongCredentialsDoNotLoop) {
    REQUIRE_PEER(nginx, "nginx");
    std::string body;
    std::string url = nginx.url("/auth/file.bin");
    url.insert(7, "zolk:secret@");
    EXPECT_EQ(get(url, body), 1000000);
    expectSameFile(body, nginxFile(nginx, "file.bin"));
    EXPECT_NE(text(http.getHeader("Authorization", true)).find("Basic "), std::string::npos);

    int before = accessLogCount(nginx, "GET /auth/file.bin?wrong");
    url = nginx.url("/auth/file.bin?wrong");
    url.insert(7, "zolk:bad@");
    EXPECT_EQ(get(url, body), -1);
    // One request without, one with the credentials: then it gives up.
    EXPECT_EQ(newLogLines(nginx, "GET /auth/file.bin?wrong", before, 2), 2);

    EXPECT_EQ(get(nginx.url("/auth/file.bin"), body), -1); // no credentials at all
}

// The address's credentials are its server's: a redirect to another server
// (here another port) does not take them along, even when that one asks.
TEST_F(HttpPeer, CredentialsStayWithTheirServerAfterARedirect) {
    REQUIRE_PEER(nginx, "nginx");
    const std::string log = nginx.dir + "/credentials.log";
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        http.keepAliveWanted = keep;
        const std::size_t earlier = readAll(log).size();
        std::string body;
        std::string url = nginx.url("/rotherauth");
        url.insert(7, "zolk:secret@");
        EXPECT_EQ(get(url, body), -1);
        EXPECT_EQ(http.serverPort, nginx.port(1));
        EXPECT_EQ(http.getHeader("Authorization", true).length, 0);
        // The other server was asked, without them.
        std::string seen;
        for (int i = 0; i < 100 && seen.find("/auth/file.bin|") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = readAll(log).substr(earlier);
        }
        EXPECT_NE(seen.find("/auth/file.bin|-|-\n"), std::string::npos);
        EXPECT_EQ(seen.find("/auth/file.bin|Basic"), std::string::npos);
    }
}

TEST_F(HttpPeer, ChallengesWithoutBasic) {
    REQUIRE_PEER(scripted, "scripted");
    std::string body;
    std::string url = scripted.url("/digest");
    url.insert(7, "zolk:secret@");
    EXPECT_EQ(get(url, body), -2);
    // Basic as the second of two challenges is found and answered.
    url = scripted.url("/basic");
    url.insert(7, "zolk:secret@");
    EXPECT_EQ(get(url, body), 7);
    EXPECT_EQ(body, "welcome");
}

TEST_F(HttpPeer, FollowsRedirectsWithinALimit) {
    REQUIRE_PEER(nginx, "nginx");
    std::string body;
    EXPECT_EQ(get(nginx.url("/r301"), body), 1000000);
    EXPECT_EQ(get(nginx.url("/r302"), body), 13); // a relative Location
    EXPECT_EQ(body, "hello, zolk\r\n");
    EXPECT_EQ(text(http.requestText).substr(0, 25), "GET /files/small.txt HTTP");

    EXPECT_EQ(get(nginx.url("/rother"), body), 1000000);
    EXPECT_EQ(http.serverPort, nginx.port(1));
    EXPECT_NE(text(http.requestText).find("\r\nHost: 127.0.0.1:" + std::to_string(nginx.port(1))),
              std::string::npos);

    int before = accessLogCount(nginx, "GET /loop ");
    EXPECT_EQ(get(nginx.url("/loop"), body), -1);
    EXPECT_EQ(newLogLines(nginx, "GET /loop ", before, 1 + HttpClient::maxFollowUps),
              1 + HttpClient::maxFollowUps);

    EXPECT_EQ(get(nginx.url("/files/missing.bin"), body), -2);
}

TEST_F(HttpPeer, KeepAliveReusesTheConnection) {
    REQUIRE_PEER(nginx, "nginx");
    http.keepAliveWanted = 1;
    std::string body;
    EXPECT_EQ(get(nginx.url("/files/small.txt"), body), 13);
    ASSERT_TRUE(http.connection.socket().isOpen());
    platform::SocketAddress first;
    ASSERT_TRUE(http.connection.socket().localAddress(first));
    EXPECT_EQ(get(nginx.url("/files/small.txt"), body), 13);
    platform::SocketAddress second;
    ASSERT_TRUE(http.connection.socket().localAddress(second));
    EXPECT_EQ(first.port, second.port);
}

// What an answer leaves for the next request: the connection, when its body
// was read to its end (a small error body is read and dropped); a large error
// body costs the connection rather than its reading; a redirect to another
// origin never takes the connection along.
TEST_F(HttpPeer, AnAnswerLeavesItsConnectionOnlyWhenItsEndWasRead) {
    REQUIRE_PEER(nginx, "nginx");
    http.keepAliveWanted = 1;
    const struct {
        const char* path;
        std::int64_t result;
        bool sameConnection;
    } cases[] = {
        {"/files/missing.bin", -2, true}, {"/bigerror", -2, false},
        {"/r301", 1000000, true},         {"/files/empty.bin", 0, true},
        {"/chunked/small.txt", 13, true}, {"/rother", 1000000, false}, // from the second server
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        http.connection.close();
        std::string body;
        ASSERT_EQ(get(nginx.url("/files/small.txt"), body), 13);
        platform::SocketAddress before, after;
        ASSERT_TRUE(http.connection.socket().localAddress(before));
        EXPECT_EQ(get(nginx.url(c.path), body), c.result);
        bool same = http.connection.socket().isOpen() &&
                    http.connection.socket().localAddress(after) && after.port == before.port;
        EXPECT_EQ(same, c.sameConnection);
        // Whatever was left is good for the next request.
        EXPECT_EQ(get(nginx.url("/files/small.txt"), body), 13);
        EXPECT_EQ(body, nginxFile(nginx, "small.txt"));
    }
}

// Requests sent ahead on a kept connection get their own answers, whatever
// comes in between: a redirect (its request is another, so the connection and
// the answers on it go), a small error body (read and dropped: the next answer
// is still on the connection), a large one (it costs the connection), a
// refusal. Each file is the one its name asks for.
TEST_F(HttpPeer, RequestsSentAheadGetTheirOwnAnswers) {
    REQUIRE_PEER(nginx, "nginx");
    const std::string small = nginxFile(nginx, "small.txt");
    const std::string big = nginxFile(nginx, "file.bin");
    const struct {
        const char* name;
        int fetched;
        const std::string* body; // null: no file
    } cases[] = {
        {"r302", 1, &small}, {"nothere", 0, nullptr},   {"r301", 1, &big}, {"bigerror", 0, nullptr},
        {"r302", 1, &small}, {"proxyauth", 0, nullptr}, {"r301", 1, &big},
    };
    std::vector<NetContext::PlannedFetch> plan;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        plan.push_back({cases[i].name, std::to_string(i) + ".bin"});
    NetContext net;
    net.settings.userAgent = str("zolk-ahead-mix");
    net.settings.receiveTimeout = 10000;
    std::string before = readAll(nginx.dir + "/connections.log");
    net.localFolder = str(temp.path() + std::string(1, platform::pathSeparator()));
    ASSERT_EQ(net.openSource(str(nginx.url("/"))), 1);
    net.planFetches(plan);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string local = std::to_string(i) + ".bin";
        EXPECT_EQ(net.fetchToFile(local.c_str(), cases[i].name), cases[i].fetched);
        if (cases[i].body) {
            EXPECT_FALSE(net.errorFlag());
            EXPECT_EQ(readAll(temp.file(local)), *cases[i].body);
        } else {
            EXPECT_FALSE(platform::fileExists(temp.file(local).c_str()));
        }
    }
    net.closeAll();
    // nginx found requests waiting behind the one before.
    std::string log;
    for (int i = 0; i < 50 && log.find("/r301 zolk-ahead-mix") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        log = readAll(nginx.dir + "/connections.log").substr(before.size());
    }
    EXPECT_NE(log.find(" p /r301 zolk-ahead-mix"), std::string::npos) << log;
}

TEST_F(HttpPeer, StaleKeptAliveConnectionIsRetriedOnce) {
    REQUIRE_PEER(scripted, "scripted");
    http.keepAliveWanted = 1;
    std::string first, second;
    EXPECT_GT(get(scripted.url("/stale"), first), 0);
    ASSERT_EQ(first.substr(0, 5), "conn-");
    EXPECT_TRUE(http.connection.socket().isOpen());
    EXPECT_GT(get(scripted.url("/stale"), second), 0);
    ASSERT_EQ(second.substr(0, 5), "conn-");
    EXPECT_NE(first, second); // served on a new connection
}

// A request whose answer on a kept connection broke off (here a head without
// end) is asked once more, on a new connection.
TEST_F(HttpPeer, ABrokenAnswerOnAKeptConnectionIsAskedOnceMore) {
    REQUIRE_PEER(scripted, "scripted");
    http.keepAliveWanted = 1;
    std::string first, second;
    EXPECT_GT(get(scripted.url("/floodsecond"), first), 0);
    ASSERT_TRUE(http.connection.socket().isOpen());
    EXPECT_GT(get(scripted.url("/floodsecond"), second), 0);
    EXPECT_EQ(second.rfind("conn-", 0), 0u) << second;
    EXPECT_NE(second, first); // the peer numbers its connections
}

// Interim answers (100 Continue, 102 Processing, 103 Early Hints) come before
// the final one and have no body: they are passed over, so the final answer
// is this request's and never left for the next one on the kept connection.
// A switch of protocols was not asked for and ends the exchange.
TEST_F(HttpPeer, InterimAnswersArePassedOver) {
    REQUIRE_PEER(scripted, "scripted");
    const struct {
        const char* statuses;
        bool answered;
    } cases[] = {{"100", true},
                 {"103", true},
                 {"102,103,100", true},
                 {"101", false},
                 {"100,100,100,100,100,100,100,100,100", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statuses);
        http.keepAliveWanted = 1;
        std::string first, second;
        std::int64_t got = get(scripted.url(std::string("/interim/") + c.statuses), first);
        if (!c.answered) {
            EXPECT_LT(got, 0);
            EXPECT_FALSE(http.connection.socket().isOpen());
            continue;
        }
        EXPECT_EQ(got, 5);
        EXPECT_EQ(first, "final");
        EXPECT_GT(get(scripted.url("/interim/next"), second), 0);
        EXPECT_EQ(second, "next");
        http.connection.close();
    }
}

TEST_F(HttpPeer, ChunkedBodies) {
    REQUIRE_PEER(scripted, "scripted");
    std::string body;
    EXPECT_EQ(get(scripted.url("/chunked"), body), 11);
    EXPECT_TRUE(http.chunked);
    EXPECT_EQ(body, "hello world");

    REQUIRE_PEER(nginx, "nginx");
    http.pump.bufferSize = 4096;
    std::string path = temp.file("chunked.bin");
    EXPECT_EQ(download(http, nginx.url("/chunked/file.bin"), path), 1000000);
    EXPECT_TRUE(http.chunked);
    expectSameFile(readAll(path), nginxFile(nginx, "file.bin"));
}

TEST_F(HttpPeer, KeptConnectionAnswersAgainAfterAChunkedBody) {
    REQUIRE_PEER(nginx, "nginx");
    http.keepAliveWanted = 1;
    std::string first, second;
    EXPECT_EQ(get(nginx.url("/chunked/small.txt"), first), 13);
    ASSERT_TRUE(http.chunked);
    ASSERT_TRUE(http.connection.socket().isOpen());
    platform::SocketAddress before, after;
    ASSERT_TRUE(http.connection.socket().localAddress(before));
    EXPECT_EQ(get(nginx.url("/chunked/small.txt"), second), 13);
    EXPECT_EQ(second, first);
    // The same connection: the end of the first body was read to the last byte.
    ASSERT_TRUE(http.connection.socket().localAddress(after));
    EXPECT_EQ(after.port, before.port);
}

TEST_F(HttpPeer, StalledPeerFailsWithinTheReceiveLimit) {
    REQUIRE_PEER(scripted, "scripted");
    http.settings.receiveTimeout = 1000;
    std::string path = temp.file("stall.bin");
    EXPECT_EQ(download(http, scripted.url("/stall"), path), -1);
    EXPECT_TRUE(http.errorFlag);
    EXPECT_FALSE(http.connection.socket().isOpen());
    EXPECT_EQ(readAll(path).size(), 10u + resumeTrailerSize); // resumable, not lost

    std::string body;
    EXPECT_EQ(get(scripted.url("/stallhead"), body), -1);
    EXPECT_TRUE(http.errorFlag);
    EXPECT_FALSE(http.connection.socket().isOpen());
}

TEST_F(HttpPeer, BadRepliesFailCleanly) {
    REQUIRE_PEER(scripted, "scripted");
    const struct {
        const char* path;
        std::int64_t result;
    } cases[] = {
        {"/nohttp", -1},
        {"/nodigits", -1},
        {"/longheader?n=8191", -1},
        {"/longheader?n=100000", -1},
        {"/headflood", -1},
        {"/cl-larger", -1},
        {"/cl-huge", -1},
        {"/chunk-huge", -1},
        {"/chunk-neg", -1},
        {"/chunk-nothex", -1},
        {"/chunk-cut", -1},
        {"/longheader?n=8190", 2}, // with its CR, just fits
        {"/cl-smaller", 5},        // the body is what Content-Length says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = temp.file("bad.bin");
        std::int64_t r = download(http, scripted.url(c.path), path);
        EXPECT_EQ(r, c.result);
        EXPECT_FALSE(http.connection.socket().isOpen());
        if (c.result < 0) {
            EXPECT_TRUE(http.errorFlag);
            // Nothing, or a part that carries its trailer.
            std::string left = exists(path) ? readAll(path) : std::string();
            if (!left.empty()) {
                std::uint32_t total = 0, received = 0;
                ASSERT_GE(left.size(), static_cast<std::size_t>(resumeTrailerSize));
                EXPECT_TRUE(decodeResumeTrailer(
                    reinterpret_cast<const unsigned char*>(left.data()) + left.size() - 16, total,
                    received));
            }
        }
        platform::deleteFile(path.c_str());
    }
}

} // namespace

namespace {

// How many requests the scripted server's /patience/NAME/ files have had.
int askedOf(const Peer& scripted, const std::string& name) {
    NetContext c;
    Str body;
    if (!c.fetchUrlToMemory(str(scripted.url("/patience-count/" + name)), body)) return -1;
    return std::stoi(text(body));
}

// A 429 or 503 with Retry-After leaves a wait for its server: until it ends
// nothing goes there, not a fetch on the opened source, not a new opening.
// Without a keeper of waits the answer is told and nothing is held back.
TEST(HttpPatience, AServerThatAskedToWaitGetsNoRequestBeforeItsTime) {
    REQUIRE_PEER(scripted, "scripted");
    const std::string name =
        "net-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const Str base = str(scripted.url("/patience/" + name + "/429/120/"));
    OriginWaits waits;
    NetContext c;
    c.settings.waits = &waits;
    Str out;
    ASSERT_EQ(c.openSource(base), 1);
    EXPECT_EQ(c.fetchToMemory("a", out), 0);
    EXPECT_EQ(c.http.retryAfter, 120);
    EXPECT_EQ(c.fetchToMemory("b", out), 0);
    EXPECT_GT(c.http.retryAfter, 100);
    EXPECT_LE(c.http.retryAfter, 120);
    EXPECT_EQ(c.openSource(base), 0);
    EXPECT_GT(c.http.retryAfter, 100);
    EXPECT_EQ(askedOf(scripted, name), 1);
    // Another server, and the same one by another scheme, are not held back.
    EXPECT_EQ(c.serverWait(str(scripted.url("/", 1))), 0);
    EXPECT_EQ(c.serverWait(str("https://127.0.0.1:" + std::to_string(scripted.port()) + "/")), 0);

    NetContext unkept;
    EXPECT_EQ(unkept.fetchUrlToMemory(concat(base, str("a")), out), 0);
    EXPECT_EQ(unkept.http.retryAfter, 120);
    EXPECT_EQ(unkept.fetchUrlToMemory(concat(base, str("a")), out), 0);
    EXPECT_EQ(askedOf(scripted, name), 3);
}

} // namespace
