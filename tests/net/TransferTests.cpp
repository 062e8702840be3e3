// The transfer operations without a real server: opening sources, folder
// copies, resume trailers, buffer sizes, skipping, line ends and the
// internet check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "net/NetContext.h"
#include "net/ResumeTrailer.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"

using namespace nettest;

namespace {

std::string withTrailer(const std::string& data, std::uint32_t total, std::uint32_t received) {
    unsigned char trailer[resumeTrailerSize];
    encodeResumeTrailer(trailer, total, received);
    return data + std::string(reinterpret_cast<char*>(trailer), sizeof trailer);
}

std::string folderOf(const TempFolder& temp) {
    return temp.path() + std::string(1, platform::pathSeparator());
}

TEST(Transfer, BufferSizes) {
    struct Case {
        int sizeKnown;
        std::uint32_t total;
        std::int32_t buffer;
    };
    // A file of up to 64 KiB moves in one block; larger files in blocks of
    // 64 KiB, doubled up to 256 KiB while the file holds at least 8 of them.
    const Case cases[] = {{1, 0, 1024},
                          {1, 3, 1024},
                          {1, 1000, 1024},
                          {1, 4000, 4000},
                          {1, 20480, 20480},
                          {1, 65536, 65536},
                          {1, 65537, 65536},
                          {1, 100000, 65536},
                          {1, (1u << 20) - 1, 131072},
                          {1, 1u << 20, 262144},
                          {1, 0xFFFFFFFFu, 262144},
                          {0, 100, 2048}};
    for (const Case& c : cases) {
        NetContext net;
        net.transfer().sizeKnown = c.sizeKnown;
        net.transfer().totalSize = c.total;
        net.chooseBufferSize();
        EXPECT_EQ(net.http.pump.bufferSize, c.buffer) << c.total;
    }
}

TEST(Transfer, ResumeTrailer) {
    TempFolder temp;
    NetContext net;
    net.transport = TransportKind::Http;
    std::string data(300, 'd');

    std::string partial = temp.write("partial", withTrailer(data, 1000, 300));
    EXPECT_EQ(net.readResumeTrailer(partial.c_str()), 1);
    EXPECT_EQ(net.transfer().resumeOffset, 300u);
    EXPECT_EQ(net.transfer().expectedTotal, 1000u);

    std::string broken = withTrailer(data, 1000, 300);
    broken[broken.size() - 1] ^= 1;
    std::string damaged = temp.write("damaged", broken);
    EXPECT_EQ(net.readResumeTrailer(damaged.c_str()), 0);
    EXPECT_EQ(net.transfer().resumeOffset, 0u);
    EXPECT_EQ(net.transfer().expectedTotal, 0u);

    // A trailer counts the data right before it. One that counts more or
    // fewer bytes than lie there (a file that merely ends in such bytes)
    // would resume far from the data: it is no trailer.
    for (std::uint32_t received : {100u, 301u, 4000000000u}) {
        std::string elsewhere = temp.write("elsewhere", withTrailer(data, 4000000001u, received));
        EXPECT_EQ(net.readResumeTrailer(elsewhere.c_str()), 0) << received;
        EXPECT_EQ(net.transfer().resumeOffset, 0u);
        EXPECT_EQ(net.transfer().expectedTotal, 0u);
    }

    std::string complete = temp.write("complete", withTrailer(data, 300, 300));
    net.readResumeTrailer(complete.c_str());
    EXPECT_EQ(net.transfer().resumeOffset, 0u);

    std::string tiny = temp.write("tiny", std::string(16, 'x'));
    EXPECT_EQ(net.readResumeTrailer(tiny.c_str()), 0);
    EXPECT_EQ(net.readResumeTrailer(temp.file("missing").c_str()), 0);

    net.transport = TransportKind::LocalFile; // copies are never resumed
    EXPECT_EQ(net.readResumeTrailer(temp.file("missing").c_str()), 1);
}

TEST(Transfer, OpenSource) {
    TempFolder temp;
    NetContext net;
    EXPECT_EQ(net.openSource(str(folderOf(temp))), 1);
    EXPECT_EQ(net.transport, TransportKind::LocalFile);
    EXPECT_EQ(net.openSource(str(temp.file("missing"))), 0);
    EXPECT_EQ(net.openSource(str("gopher://h/")), 0);

    // An ftp URL through an HTTP proxy goes to the proxy as an HTTP request:
    // nothing is connected yet.
    net.settings.proxyList = str("127.0.0.1:1");
    EXPECT_EQ(net.openSource(str("ftp://127.0.0.1:2/files/")), 1);
    EXPECT_EQ(net.transport, TransportKind::Http);
    EXPECT_EQ(net.settings.proxyType, ProxyType::Http);
    EXPECT_FALSE(net.connection().socket().isOpen());

    net.settings.proxyList = str("http=gopher://p:1");
    EXPECT_EQ(net.openSource(str("http://127.0.0.1:2/")), 0); // an unusable proxy entry
}

TEST(Transfer, FolderCopies) {
    TempFolder source, target;
    source.write("a.bin", "source bytes");
    target.write("up.bin", "upload bytes");
    NetContext net;
    ASSERT_EQ(net.openSource(str(folderOf(source))), 1);
    net.localFolder = str(folderOf(target));
    EXPECT_EQ(net.fetchToFile("copy.bin", "a.bin"), 1);
    EXPECT_EQ(TempFolder::read(target.file("copy.bin")), "source bytes");
    Str memory;
    EXPECT_EQ(net.fetchToMemory("a.bin", memory), 1);
    EXPECT_EQ(text(memory), "source bytes");
    EXPECT_EQ(net.fetchToFile("none.bin", nullptr), 0);

    EXPECT_EQ(net.storeFile("up.bin", "stored.bin"), 1);
    EXPECT_EQ(TempFolder::read(source.file("stored.bin")), "upload bytes");
    EXPECT_EQ(net.storeFile("missing.bin", nullptr), 0);
}

TEST(Transfer, NoUploadsOverHttp) {
    CannedPeer server([](platform::Socket&) {});
    NetContext net;
    net.localFolder = str("");
    ASSERT_EQ(net.openSource(str("http://127.0.0.1:" + std::to_string(server.port()) + "/")), 1);
    EXPECT_EQ(net.transport, TransportKind::Http);
    EXPECT_EQ(net.storeFile("x.bin", nullptr), 0);
    net.closeAll();
}

TEST(Transfer, SkipIfSameSize) {
    CannedPeer server([](platform::Socket& s) {
        receiveHead(s);
        sendText(s, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    });
    TempFolder temp;
    std::string path = temp.write("same.bin", "HELLO");
    NetContext net;
    net.http.keepAliveWanted = 0;
    net.skipIfSameSize = 1;
    net.localSize = 5;
    EXPECT_EQ(net.fetchUrlToFile(str("http://127.0.0.1:" + std::to_string(server.port()) + "/f"),
                                 path.c_str()),
              1);
    EXPECT_EQ(net.skipped, 1);
    EXPECT_EQ(TempFolder::read(path), "HELLO"); // untouched
    EXPECT_FALSE(net.connection().socket().isOpen());
}

// A partial file is resumed with a Range; a server whose total is no longer
// the recorded one makes the download start over without it.
TEST(Transfer, HttpResumeAndChangedTotal) {
    std::vector<std::string> heads;
    const std::string fresh(1200, 'n');
    auto server = std::make_unique<CannedPeer>(
        [&](platform::Socket& s) {
            heads.push_back(receiveHead(s));
            if (heads.size() == 1)
                sendText(s, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 300-1199/1200\r\n"
                            "Content-Length: 900\r\n\r\n" +
                                std::string(900, 'r'));
            else
                sendText(s, "HTTP/1.1 200 OK\r\nContent-Length: 1200\r\n\r\n" + fresh);
        },
        2);
    TempFolder temp;
    temp.write("f.bin", withTrailer(std::string(300, 'o'), 1000, 300));
    NetContext net;
    net.http.keepAliveWanted = 0;
    net.localFolder = str(folderOf(temp));
    ASSERT_EQ(net.openSource(str("http://127.0.0.1:" + std::to_string(server->port()) + "/d/")), 1);
    EXPECT_EQ(net.fetchToFile("f.bin", nullptr), 1);
    EXPECT_FALSE(net.errorFlag());
    EXPECT_EQ(TempFolder::read(temp.file("f.bin")), fresh);
    net.closeAll();
    server.reset(); // the server's thread has ended: its record is complete
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].find("GET /d/f.bin HTTP/1.1\r\n"), 0u);
    EXPECT_NE(heads[0].find("\r\nRange: bytes=300-\r\n"), std::string::npos);
    EXPECT_EQ(heads[1].find("Range:"), std::string::npos);
}

// The planned fetches' requests go ahead on the kept connection. A server
// that answers only the first request of what it reads at once and drops the
// rest costs one receive limit: the request that got no answer goes again on
// a new connection, and from then on one request at a time, every file whole.
TEST(Transfer, RequestsGoAheadAndAServerThatDropsThemCostsOneWait) {
    const std::vector<std::string> names = {"a.vdb", "b.vdb", "c.vdb", "d.vdb", "e.vdb"};
    std::vector<std::vector<int>> headsPerRead; // per connection: requests in each read
    auto server = std::make_unique<CannedPeer>(
        [&](platform::Socket& s) {
            headsPerRead.emplace_back();
            for (;;) {
                char buffer[65536];
                long n = s.receive(buffer, sizeof buffer, 10000);
                if (n <= 0) return;
                std::string got(buffer, static_cast<std::size_t>(n));
                int heads = 0;
                for (std::size_t at = 0; (at = got.find("\r\n\r\n", at)) != std::string::npos;
                     at += 4)
                    ++heads;
                headsPerRead.back().push_back(heads);
                std::size_t space = got.find(' ');
                std::string path = got.substr(space + 1, got.find(' ', space + 1) - space - 1);
                std::string body = "file " + path.substr(path.rfind('/') + 1);
                sendText(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body);
            }
        },
        2);
    TempFolder temp;
    NetContext net;
    net.settings.receiveTimeout = 1000;
    net.localFolder = str(folderOf(temp));
    ASSERT_EQ(net.openSource(str("http://127.0.0.1:" + std::to_string(server->port()) + "/d/")), 1);
    std::vector<NetContext::PlannedFetch> plan;
    for (const std::string& name : names)
        plan.push_back({name, name});
    net.planFetches(plan);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(net.fetchToFile(name.c_str(), nullptr), 1);
        EXPECT_FALSE(net.errorFlag());
        EXPECT_EQ(TempFolder::read(temp.file(name)), "file " + name);
    }
    net.closeAll();
    server.reset();
    ASSERT_EQ(headsPerRead.size(), 2u);
    // Requests went ahead on the first connection, none on the second.
    EXPECT_GT(*std::max_element(headsPerRead[0].begin(), headsPerRead[0].end()), 1);
    for (int heads : headsPerRead[1])
        EXPECT_EQ(heads, 1);
}

// A partial answer is written where its Content-Range says it starts, so only
// the part asked for is taken: from the kept part's end to the resource's end.
// Any other fails before a byte is written, on the one request (it is no
// dropped connection to try again), and the kept part stays as it was.
TEST(Transfer, HttpPartsOtherThanAskedFail) {
    const std::string kept = withTrailer(std::string(300, 'o'), 1000, 300);
    auto part = [](const std::string& range, std::size_t length) {
        return "HTTP/1.1 206 Partial Content\r\n" +
               (range.empty() ? "" : "Content-Range: " + range + "\r\n") +
               "Content-Length: " + std::to_string(length) + "\r\n\r\n" + std::string(length, 'r');
    };
    const struct {
        const char* what;
        bool resumed;
        std::string reply;
    } cases[] = {
        {"from the start", true, part("bytes 0-999/1000", 1000)},
        {"after the kept part", true, part("bytes 700-999/1000", 300)},
        {"4 GiB out", true, part("bytes 4294967000-4294967294/1000", 295)},
        {"short of the end", true, part("bytes 300-499/1000", 200)},
        {"longer than its range", true, part("bytes 300-999/1000", 800)},
        {"without a range", true, part("", 700)},
        {"without a total", true, part("bytes 300-999", 700)},
        {"not in bytes", true, part("items 300-999/1000", 700)},
        {"a part where none was asked", false, part("bytes 500-999/1000", 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        if (c.resumed) temp.write("f.bin", kept);
        int requests = 0;
        {
            CannedPeer server([&](platform::Socket& s) {
                receiveHead(s);
                ++requests;
                sendText(s, c.reply);
            });
            NetContext net;
            net.http.keepAliveWanted = 0;
            net.settings.receiveTimeout = 3000;
            net.localFolder = str(folderOf(temp));
            ASSERT_EQ(
                net.openSource(str("http://127.0.0.1:" + std::to_string(server.port()) + "/")), 1);
            EXPECT_EQ(net.fetchToFile("f.bin", nullptr), 0);
            EXPECT_TRUE(net.errorFlag());
            net.closeAll();
        }
        EXPECT_EQ(requests, 1);
        if (c.resumed)
            EXPECT_EQ(TempFolder::read(temp.file("f.bin")), kept);
        else
            EXPECT_FALSE(exists(temp.file("f.bin")));
    }

    // A chunked part has no length of its own to check first: one that runs
    // past the resource's end stops there, one that ends early is a broken
    // transfer whose part is kept to resume.
    auto chunked = [](std::size_t length) {
        std::stringstream size;
        size << std::hex << length;
        return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 300-999/1000\r\n"
               "Transfer-Encoding: chunked\r\n\r\n" +
               size.str() + "\r\n" + std::string(length, 'r') + "\r\n0\r\n\r\n";
    };
    const struct {
        const char* what;
        std::string reply;
        std::string file;
    } broken[] = {
        {"past the end", chunked(800), std::string(300, 'o') + std::string(700, 'r')},
        {"short of the end", chunked(100),
         withTrailer(std::string(300, 'o') + std::string(100, 'r'), 1000, 400)},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        TempFolder temp;
        temp.write("f.bin", kept);
        CannedPeer server([&](platform::Socket& s) {
            receiveHead(s);
            sendText(s, b.reply);
        });
        NetContext net;
        net.http.keepAliveWanted = 0;
        net.localFolder = str(folderOf(temp));
        ASSERT_EQ(net.openSource(str("http://127.0.0.1:" + std::to_string(server.port()) + "/")),
                  1);
        EXPECT_EQ(net.fetchToFile("f.bin", nullptr), 1);
        EXPECT_TRUE(net.errorFlag());
        EXPECT_EQ(TempFolder::read(temp.file("f.bin")), b.file);
        net.closeAll();
    }
}

TEST(Transfer, LineEnds) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"a\nb\r\nc\n", "a\r\nb\r\nc\r\n"},
                          {"\n\n", "\r\n\r\n"},
                          {"a\rb", "a\rb"},
                          {"", ""},
                          {"\r\n", "\r\n"}};
    for (const Case& c : cases) {
        Str s = str(c.in);
        convertLineEnds(s);
        EXPECT_EQ(text(s), c.out);
    }
    const char* textNames[] = {"list.LST", "a.txt", "/d/x.Html", "p.htm", "q.shtml"};
    for (const char* name : textNames)
        EXPECT_TRUE(isTextFileName(str(name))) << name;
    const char* binaryNames[] = {"a.vdb", "/dir.txt/file", "txt", "a.lst.gz", ""};
    for (const char* name : binaryNames)
        EXPECT_FALSE(isTextFileName(str(name))) << name;

    TempFolder temp;
    std::string path = temp.write("t.txt", "x\ny\n");
    platform::FileTime before = 0, after = 0;
    ASSERT_TRUE(platform::fileLastWriteTime(path.c_str(), before));
    EXPECT_EQ(convertFileLineEnds(path.c_str()), 1);
    EXPECT_EQ(TempFolder::read(path), "x\r\ny\r\n");
    ASSERT_TRUE(platform::fileLastWriteTime(path.c_str(), after));
    EXPECT_EQ(before, after);
}

class InternetCheck : public ::testing::Test {
  protected:
    InternetCheck() {
        net.http.keepAliveWanted = 0;
        net.checkTimeout = 2;
        net.settings.userAgent = str("Zolk-Test");
    }
    NetContext net;
};

TEST_F(InternetCheck, Modes) {
    EXPECT_EQ(net.checkInternetWithLimit(0), 1);

    // Mode 2 only resolves: nothing listens on port 1.
    net.checkUrl = str("localhost:1");
    EXPECT_EQ(net.checkInternetWithLimit(2), 1);
    EXPECT_EQ(net.checkInternetWithLimit(1), 0);

    CannedPeer server([](platform::Socket&) {});
    net.checkUrl = str("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_EQ(net.checkInternetWithLimit(1), 1); // a TCP connection is enough
    EXPECT_EQ(net.settings.connectTimeout, 5000);
    EXPECT_EQ(net.settings.receiveTimeout, 20000);
}

TEST_F(InternetCheck, ThroughHttpProxy) {
    std::string head;
    auto proxy = std::make_unique<CannedPeer>([&](platform::Socket& s) {
        head = receiveHead(s);
        sendText(s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
    net.settings.proxyList = str("127.0.0.1:" + std::to_string(proxy->port()));
    net.checkUrl = str("localhost:8080");
    EXPECT_EQ(net.checkInternetWithLimit(1), 1);
    proxy.reset();
    EXPECT_EQ(head.find("HEAD http://localhost:8080/ HTTP/1.1\r\n"), 0u);
}

// A proxy that trickles a byte now and then never trips a receive limit:
// only the check's own time limit ends the wait.
TEST_F(InternetCheck, OverdueCheckIsAbandoned) {
    std::atomic<bool> stop{false};
    CannedPeer proxy([&](platform::Socket& s) {
        receiveHead(s);
        for (int i = 0; i < 200 && !stop; ++i) {
            if (!s.sendAll("H", 1)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    net.checkTimeout = 1;
    net.settings.proxyList = str("127.0.0.1:" + std::to_string(proxy.port()));
    net.checkUrl = str("localhost");
    EXPECT_EQ(net.checkInternetWithLimit(1), 0);
    stop = true;
    // The context is the cycle's again at once and can be reused.
    EXPECT_FALSE(net.connection().socket().isOpen());
    EXPECT_EQ(net.settings.receiveTimeout, 20000);
    EXPECT_EQ(net.checkInternetWithLimit(0), 1);
}

} // namespace
