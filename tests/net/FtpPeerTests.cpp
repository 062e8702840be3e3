// Transfers against real FTP peers: vsftpd (anonymous and user logon, SIZE,
// MDTM, REST, passive and active mode, TYPE A uploads, STOR), the scripted
// FTP server for refusals and cut transfers, dante for SOCKS4 and SOCKS5 in
// both modes, tinyproxy as a CONNECT tunnel and as an HTTP proxy, ftp-proxy as
// an FTP proxy, and the scripted HTTP proxy that fetches ftp URLs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "net/CalendarTime.h"
#include "net/NetContext.h"
#include "net/ResumeTrailer.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"

using namespace nettest;

namespace {

std::string withTrailer(const std::string& data, std::uint32_t total) {
    unsigned char trailer[resumeTrailerSize];
    encodeResumeTrailer(trailer, total, static_cast<std::uint32_t>(data.size()));
    return data + std::string(reinterpret_cast<char*>(trailer), sizeof trailer);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct NoteMoving : TransferProgress {
    std::atomic<bool> moving{false};
    void moved(std::uint64_t, std::uint64_t) override { moving = true; }
};

class FtpPeer : public ::testing::Test {
  protected:
    FtpPeer() {
        net.settings.userAgent = str("Zolk-Test");
        net.http.keepAliveWanted = 0;
        net.settings.receiveTimeout = 10000;
        net.localFolder = str(temp.path() + std::string(1, platform::pathSeparator()));
    }
    static std::string url(const Peer& peer, const std::string& path,
                           const std::string& userinfo = "", std::size_t port = 0) {
        return "ftp://" + (userinfo.empty() ? "" : userinfo + "@") +
               "127.0.0.1:" + std::to_string(peer.port(port)) + path;
    }
    // Downloads vsftpd's file.bin by name and compares it.
    void fetchFileBin(const Peer& vsftpd) {
        ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
        platform::deleteFile(temp.file("file.bin").c_str());
        EXPECT_EQ(net.fetchToFile("file.bin", nullptr), 1);
        EXPECT_FALSE(net.errorFlag());
        expectSameFile(readAll(temp.file("file.bin")),
                       readAll(vsftpd.dir + "/anon/files/file.bin"));
    }
    // The local user's file with the right password; the wrong one is refused.
    void logOnAsUser(const Peer& vsftpd) {
        Str memory;
        EXPECT_EQ(
            net.fetchUrlToMemory(str(url(vsftpd, "/private.bin", "zolkftp:ftp-secret")), memory),
            1);
        EXPECT_EQ(text(memory), "private\n");
        net.closeAll();
        EXPECT_EQ(net.openSource(str(url(vsftpd, "/", "zolkftp:wrong"))), 0);
        EXPECT_TRUE(net.errorFlag());
        EXPECT_FALSE(net.connection().socket().isOpen());
    }
    std::string protocolLog(const Peer& vsftpd) {
        return readAll(vsftpd.dir + "/vsftpd-protocol.log");
    }

    TempFolder temp;
    NetContext net;
};

TEST_F(FtpPeer, PassiveAndActive) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        net.ftp.passive = passive;
        fetchFileBin(vsftpd);
        // The server's time, in even seconds, as the file's time.
        platform::FileTime server = 0, local = 0;
        ASSERT_TRUE(
            platform::fileLastWriteTime((vsftpd.dir + "/anon/files/file.bin").c_str(), server));
        ASSERT_TRUE(platform::fileLastWriteTime(temp.file("file.bin").c_str(), local));
        EXPECT_EQ(local, server / 20000000 * 20000000);
    }
    // The control connection stays open across files of the same server.
    EXPECT_TRUE(net.connection().socket().isOpen());
    Str memory;
    EXPECT_EQ(net.fetchToMemory("file.bin", memory), 1);
    EXPECT_EQ(memory.length, 1000000);
}

TEST_F(FtpPeer, UserLogon) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    logOnAsUser(vsftpd);
}

TEST_F(FtpPeer, ResumeFromTrailer) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    std::string original = readAll(vsftpd.dir + "/anon/files/file.bin");
    // A part that is not the server's bytes shows that it was kept, not fetched again.
    std::string part(300000, 'X');
    temp.write("file.bin", withTrailer(part, 1000000));
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
    EXPECT_EQ(net.fetchToFile("file.bin", nullptr), 1);
    EXPECT_FALSE(net.errorFlag());
    EXPECT_EQ(readAll(temp.file("file.bin")), part + original.substr(300000));
    EXPECT_NE(protocolLog(vsftpd).find("\"REST 300000\""), std::string::npos);

    // A trailer of another total: the file changed on the server, start over.
    temp.write("file.bin", withTrailer(part, 1200000));
    EXPECT_EQ(net.fetchToFile("file.bin", nullptr), 1);
    EXPECT_EQ(readAll(temp.file("file.bin")), original);
}

TEST_F(FtpPeer, TextFilesGetCrLf) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
    EXPECT_EQ(net.fetchToFile("list.lst", "list.LST"), 1);
    EXPECT_EQ(readAll(temp.file("list.lst")), "first line\r\nsecond line\r\nthird line\r\n");
    Str memory;
    EXPECT_EQ(net.fetchToMemory("list.LST", memory), 1);
    EXPECT_EQ(text(memory), "first line\r\nsecond line\r\nthird line\r\n");
    EXPECT_NE(protocolLog(vsftpd).find("\"TYPE I\""), std::string::npos);
}

TEST_F(FtpPeer, UploadsWithTime) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    CalendarTime when;
    when.year = 2020;
    when.month = 5;
    when.day = 6;
    when.hour = 7;
    when.minute = 8;
    when.second = 10;
    platform::FileTime time = 0;
    ASSERT_TRUE(calendarToFileTime(when, time));
    auto writeLocal = [&](const std::string& name, const std::string& bytes) {
        std::string path = temp.write(name, bytes);
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(path.c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.setTimes(time, time, time));
    };
    std::string binary(100000, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 13 + (i >> 8));
    writeLocal("up.bin", binary);
    writeLocal("up.txt", "a\r\nb\r\n");
    writeLocal("forced.txt", "c\r\nd\r\n");

    std::string uploads = vsftpd.dir + "/anon/upload/";
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/upload/"))), 1);
    for (int passive : {1, 0}) {
        net.ftp.passive = passive;
        std::string name = passive ? "passive.bin" : "active.bin";
        EXPECT_EQ(net.storeFile("up.bin", name.c_str()), 1) << name;
        EXPECT_EQ(readAll(uploads + name), binary) << name;
        platform::FileTime stored = 0;
        ASSERT_TRUE(platform::fileLastWriteTime((uploads + name).c_str(), stored));
        EXPECT_EQ(stored, time) << name;
    }
    // Text files go as TYPE A; the server turns CR LF into its own line ends.
    EXPECT_EQ(net.storeFile("up.txt", nullptr), 1);
    EXPECT_EQ(readAll(uploads + "up.txt"), "a\nb\n");
    net.ftp.forceBinaryUpload = 1;
    EXPECT_EQ(net.storeFile("forced.txt", nullptr), 1);
    EXPECT_EQ(readAll(uploads + "forced.txt"), "c\r\nd\r\n");
    EXPECT_EQ(net.ftp.setTimeAllowed, 1);

    // A local file that cannot be read fails alone; the next file goes up.
    EXPECT_EQ(net.storeFile("missing.bin", nullptr), 0);
    EXPECT_EQ(net.storeFile("up.bin", "after.bin"), 1);
    EXPECT_EQ(readAll(uploads + "after.bin"), binary);
}

TEST_F(FtpPeer, RefusedRestStartsOver) {
    REQUIRE_PEER(scripted, "ftpscripted");
    temp.write("data.bin", withTrailer(std::string(300, 'X'), 1000));
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "norest:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += static_cast<char>((i * 7 + 3) & 255);
    EXPECT_EQ(readAll(temp.file("data.bin")), expected);
}

// A busy server that takes longer than the short reply wait to accept the
// password and to confirm the transfer is slow, not dead.
TEST_F(FtpPeer, SlowLogonAndTransferReplyAreAwaited) {
    REQUIRE_PEER(scripted, "ftpscripted");
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "slowreply:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    EXPECT_EQ(net.errorFlag(), 0);
    EXPECT_EQ(readAll(temp.file("data.bin")).size(), 1000u);
}

TEST_F(FtpPeer, CutTransferIsResumed) {
    REQUIRE_PEER(scripted, "ftpscripted");
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "cut:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    EXPECT_TRUE(net.errorFlag());
    std::string part = readAll(temp.file("data.bin"));
    ASSERT_EQ(part.size(), 300u + resumeTrailerSize);
    std::uint32_t total = 0, received = 0;
    ASSERT_TRUE(decodeResumeTrailer(reinterpret_cast<const unsigned char*>(part.data()) + 300,
                                    total, received));
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(received, 300u);

    // The broken transfer's late reply does not answer the next command.
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "whole:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    EXPECT_FALSE(net.errorFlag());
    std::string whole = readAll(temp.file("data.bin"));
    ASSERT_EQ(whole.size(), 1000u);
    EXPECT_EQ(whole.substr(0, 300), part.substr(0, 300));
    EXPECT_NE(readAll(scripted.dir + "/commands-whole.log").find("REST 300\n"), std::string::npos);
}

TEST_F(FtpPeer, RefusedSizeMeansNoResume) {
    REQUIRE_PEER(scripted, "ftpscripted");
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "nosize:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    EXPECT_EQ(net.transfer().sizeKnown, 0);
    EXPECT_EQ(net.transfer().lastModifiedValid, 0);
    EXPECT_EQ(readAll(temp.file("data.bin")).size(), 1000u);
    EXPECT_EQ(net.ftp.pump.bufferSize, 2048);
}

TEST_F(FtpPeer, RefusedTimeIsNotAskedAgain) {
    REQUIRE_PEER(scripted, "ftpscripted");
    temp.write("a.bin", "first");
    temp.write("b.bin", "second");
    ASSERT_EQ(net.openSource(str(url(scripted, "/up/", "nomdtm:x"))), 1);
    EXPECT_EQ(net.storeFile("a.bin", nullptr), 1);
    EXPECT_EQ(net.ftp.setTimeAllowed, 0);
    EXPECT_EQ(net.storeFile("b.bin", nullptr), 1);
    std::string log = readAll(scripted.dir + "/commands-nomdtm.log");
    EXPECT_EQ(occurrences(log, "STOR /up/"), 2u);
    EXPECT_EQ(occurrences(log, "MDTM 2"), 1u);
    EXPECT_NE(log.find("TYPE I\n"), std::string::npos);

    // A new logon asks again.
    net.closeAll();
    EXPECT_EQ(net.openSource(str(url(scripted, "/up/", "nomdtm:x"))), 1);
    EXPECT_EQ(net.ftp.setTimeAllowed, 1);
}

TEST_F(FtpPeer, PassiveReplyCannotNameAnotherHost) {
    REQUIRE_PEER(scripted, "ftpscripted");
    // The reply names 127.0.0.2, where nothing listens; the data connection
    // goes to the control connection's server all the same.
    Str memory;
    EXPECT_EQ(net.fetchUrlToMemory(str(url(scripted, "/data.bin", "bounce:x")), memory), 1);
    EXPECT_EQ(memory.length, 1000);
}

// In active mode the server connects to a port of ours, which anyone may
// find. Only a connection from the control connection's server is taken;
// another is dropped unread and the wait goes on, up to the receive limit.
TEST_F(FtpPeer, ActiveDataOnlyFromTheServer) {
    REQUIRE_PEER(scripted, "ftpscripted");
    net.ftp.passive = 0;
    net.settings.receiveTimeout = 3000;
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += static_cast<char>((i * 7 + 3) & 255);
    Str memory;
    EXPECT_EQ(net.fetchUrlToMemory(str(url(scripted, "/data.bin", "foreign:x")), memory), 1);
    EXPECT_EQ(text(memory), expected);
    net.closeAll(); // a new logon, as the other user
    EXPECT_EQ(net.fetchUrlToMemory(str(url(scripted, "/data.bin", "foreignonly:x")), memory), 0);
    EXPECT_EQ(text(memory).find("FOREIGN"), std::string::npos);
    EXPECT_NE(readAll(scripted.dir + "/commands-foreignonly.log").find("PORT "), std::string::npos);
}

// The stop operation: another thread closes everything while data arrive.
TEST_F(FtpPeer, StopTransferEndsATransfer) {
    REQUIRE_PEER(scripted, "ftpscripted");
    NoteMoving transfer;
    net.settings.progress = &transfer;
    std::thread stopper([this, &transfer] {
        for (int i = 0; i < 1000 && !transfer.moving; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        net.stopTransfer();
    });
    ASSERT_EQ(net.openSource(str(url(scripted, "/", "slow:x"))), 1);
    EXPECT_EQ(net.fetchToFile("data.bin", nullptr), 1);
    stopper.join();
    EXPECT_TRUE(net.errorFlag()); // a part kept for resume
    EXPECT_TRUE(transfer.moving);
    std::string part = readAll(temp.file("data.bin"));
    EXPECT_LT(part.size(), 1000u + resumeTrailerSize);
    EXPECT_FALSE(net.connection().socket().isOpen());
    EXPECT_FALSE(net.ftp.dataSocket().isOpen());
}

TEST_F(FtpPeer, ThroughSocks) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    REQUIRE_PEER(dante, "dante");
    const std::string proxies[] = {
        "socks4://127.0.0.1:" + std::to_string(dante.port(0)),
        "socks=127.0.0.1:" + std::to_string(dante.port(0)),
        "socks5://zolkproxy:proxy-secret@127.0.0.1:" + std::to_string(dante.port(1)),
    };
    for (const std::string& proxy : proxies) {
        for (int passive : {1, 0}) {
            SCOPED_TRACE(proxy + (passive ? " passive" : " active"));
            net.settings.proxyList = str(proxy);
            net.ftp.passive = passive;
            fetchFileBin(vsftpd);
            EXPECT_NE(net.settings.proxyType, ProxyType::None);
        }
    }
}

TEST_F(FtpPeer, ThroughConnectTunnel) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    REQUIRE_PEER(tinyproxy, "tinyproxy");
    net.settings.proxyList = str("ftp=https://127.0.0.1:" + std::to_string(tinyproxy.port()));
    net.ftp.passive = 0; // a tunnel is always passive
    fetchFileBin(vsftpd);
    EXPECT_EQ(net.settings.proxyType, ProxyType::HttpsConnect);
}

// A logon script may name the proxy's credentials, for an FTP proxy. Through
// a SOCKS or CONNECT tunnel the logon goes to the server itself, which gets
// the anonymous defaults in their place.
TEST_F(FtpPeer, ProxyPasswordNeverInTheLogon) {
    REQUIRE_PEER(scripted, "ftpscripted");
    REQUIRE_PEER(dante, "dante");
    REQUIRE_PEER(tinyproxy, "tinyproxy");
    net.ftp.logonScript = str("user proxyleak;pass %pp");
    const std::string proxies[] = {
        "socks5://zolkproxy:proxy-secret@127.0.0.1:" + std::to_string(dante.port(1)),
        "ftp=https://zolk:secret@127.0.0.1:" + std::to_string(tinyproxy.port(1)),
    };
    for (const std::string& proxy : proxies) {
        SCOPED_TRACE(proxy);
        net.closeAll();
        net.settings.proxyList = str(proxy);
        Str memory;
        EXPECT_EQ(net.fetchUrlToMemory(str(url(scripted, "/data.bin")), memory), 1);
        EXPECT_EQ(memory.length, 1000);
    }
    std::string log = readAll(scripted.dir + "/commands-proxyleak.log");
    EXPECT_NE(log.find("PASS 9@9\n"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

// A real FTP proxy (ftp-proxy) in front of vsftpd: the logon names the
// server ("USER user@host:port"), the session then runs through the proxy.
TEST_F(FtpPeer, ThroughFtpProxy) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    REQUIRE_PEER(ftpproxy, "ftpproxy");
    net.settings.proxyList = str("ftp=ftp://127.0.0.1:" + std::to_string(ftpproxy.port()));
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        net.ftp.passive = passive;
        fetchFileBin(vsftpd);
        EXPECT_EQ(net.settings.proxyType, ProxyType::FtpProxy);
        net.closeAll();
    }
    // Resumed through the proxy from a kept part.
    std::string original = readAll(vsftpd.dir + "/anon/files/file.bin");
    std::string part(400000, 'X');
    temp.write("file.bin", withTrailer(part, 1000000));
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
    EXPECT_EQ(net.fetchToFile("file.bin", nullptr), 1);
    expectSameFile(readAll(temp.file("file.bin")), part + original.substr(400000));
    net.closeAll();
    logOnAsUser(vsftpd);
    // The proxy really carried the sessions.
    std::string log = protocolLog(vsftpd);
    EXPECT_NE(log.find("\"REST 400000\""), std::string::npos);
}

TEST_F(FtpPeer, FtpUrlsThroughHttpProxy) {
    REQUIRE_PEER(vsftpd, "vsftpd");
    REQUIRE_PEER(scripted, "ftpscripted");
    REQUIRE_PEER(tinyproxy, "tinyproxy");
    // The proxy fetches the ftp URL; the file comes as an HTTP body, unconverted.
    net.settings.proxyList = str("127.0.0.1:" + std::to_string(scripted.port(1)));
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
    EXPECT_EQ(net.transport, TransportKind::Http);
    EXPECT_EQ(net.fetchToFile("list.lst", "list.LST"), 1);
    EXPECT_EQ(readAll(temp.file("list.lst")), readAll(vsftpd.dir + "/anon/files/list.LST"));
    std::string port = std::to_string(vsftpd.port());
    std::string log = readAll(scripted.dir + "/gateway.log");
    EXPECT_NE(log.find("GET ftp://127.0.0.1:" + port +
                       "/files/list.LST HTTP/1.1\nHost: 127.0.0.1:" + port + "\n"),
              std::string::npos);

    // tinyproxy fetches no ftp URLs itself: a clean failure, no file left.
    net.settings.proxyList = str("127.0.0.1:" + std::to_string(tinyproxy.port()));
    ASSERT_EQ(net.openSource(str(url(vsftpd, "/files/"))), 1);
    EXPECT_EQ(net.fetchToFile("refused.bin", "file.bin"), 0);
    EXPECT_FALSE(exists(temp.file("refused.bin")));
}

} // namespace
