// The network update and the mirror lists against the real test peers: nginx,
// tinyproxy (HTTP proxy and CONNECT tunnel), microsocks and dante (SOCKS5, SOCKS4),
// vsftpd and mirrorcut.py serving the mirrors of
// tests/peers/make_mirror.py.
#include "tests/update/NetworkUpdateFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "net/NetContext.h"
#include "settings/Settings.h"
#include "tests/support/FileStateAging.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/TrustedRoot.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/CycleNetContext.h"
#include "update/engine/StatusFile.h"
#include "update/engine/UpdateCycle.h"
#include "update/log/Log.h"
#include "update/methods/NetworkListUpdate.h"

using namespace netupdate;

namespace {

const std::string failedLine = cp1251(u8"обновление завершено неудачно");
const std::string connectFailed = cp1251(u8"ошибка соединения c ");
const std::string listNotFetched = "drweb32.lst - " + cp1251(u8"ошибка загрузки");
const std::string records = cp1251(u8"записей ");

std::string proxyUrl(const nettest::Peer& peer, const char* scheme, const char* credentials = "") {
    return std::string(scheme) + "://" + credentials + "127.0.0.1:" + std::to_string(peer.port());
}

// How the connections to an nginx peer went in one cycle.
enum class Reuse {
    notCounted, // not an nginx peer's client connection (FTP, an HTTP proxy's own)
    one,        // every request on one connection
    twoEach,    // keepalive_requests 2: each connection closed after its second
};

// Each way to a mirror brings the same files with the same log. Over HTTP the
// cycle keeps one connection to the mirror, the files' requests going ahead
// of their turn on it (tinyproxy closes each of its client connections after
// an answer, so through it a new one is made as the old is found closed, and
// nothing goes ahead in its proxy form), and a server that closes a
// connection after every second request, with requests still waiting on it,
// costs nothing but new connections.
TEST_F(NetworkUpdate, UpdatesFromHttpDirectlyAndThroughProxiesAndFromFtp) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    nettest::Peer tinyproxy = nettest::peer("tinyproxy");
    nettest::Peer microsocks = nettest::peer("microsocks");
    nettest::Peer dante = nettest::peer("dante");
    nettest::Peer vsftpd = nettest::peer("vsftpd");
    nettest::Peer tls = nettest::peer("tlsnginx");
    bool tlsReady = tls.ready && trustTestRoot(tls.dir + "/ca.crt");
    std::string tlsUrl = "https://127.0.0.1:" + std::to_string(tls.port(0)) + "/mirrors/plain/";
    struct Case {
        const char* name;
        bool ready;
        std::string source, extra;
        Reuse reuse;
    } cases[] = {
        {"direct", true, nginxUrl(nginx, "plain"), "", Reuse::one},
        {"tinyproxy", tinyproxy.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=" + proxyUrl(tinyproxy, "http") + "\r\n", Reuse::notCounted},
        {"tinyproxy tunnel", tinyproxy.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=http=" + proxyUrl(tinyproxy, "https") + "\r\n", Reuse::one},
        {"microsocks", microsocks.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=" + proxyUrl(microsocks, "socks5", "zolk:secret@") + "\r\n",
         Reuse::one},
        {"dante socks4", dante.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=socks4://127.0.0.1:" + std::to_string(dante.port(0)) + "\r\n",
         Reuse::one},
        {"vsftpd", vsftpd.ready,
         "ftp://127.0.0.1:" + std::to_string(vsftpd.port()) + "/mirrors/plain/", "",
         Reuse::notCounted},
        {"closing after two requests", true, nginx.url("/few/plain/"), "", Reuse::twoEach},
        {"tls", tlsReady, tlsUrl, "", Reuse::one},
        {"tls through a CONNECT tunnel", tlsReady && tinyproxy.ready, tlsUrl,
         "UseProxy=1\r\nProxy=" + proxyUrl(tinyproxy, "http") + "\r\n", Reuse::one},
        {"tls through socks5", tlsReady && microsocks.ready, tlsUrl,
         "UseProxy=1\r\nProxy=" + proxyUrl(microsocks, "socks5", "zolk:secret@") + "\r\n",
         Reuse::one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ready) {
            std::printf("skipped %s: the peer is not running\n", c.name);
            continue;
        }
        bool overTls = c.source.compare(0, 6, "https:") == 0;
        const nettest::Peer& server = overTls ? tls : nginx;
        ConnectionLog connections(server);
        std::string agent = "zolk-reuse-" + std::to_string(&c - cases);
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        std::filesystem::remove(root.file("Zolk.log"));
        install("drwtoday.vdb", "an old base");
        settings(c.source, c.extra + "Agent=" + agent + "\r\n");
        EXPECT_EQ(engine.runCycle(false), 1) << log();
        expectInstalled("plain");
        // Preparing the list moved "drwtoday.vdb" last, so the list as fetched is kept.
        EXPECT_EQ(installed("drweb32.lst.bak"), served("plain", "drweb32.lst"));
        std::string text = log();
        // The record count, as the base's header at byte 256 has it.
        for (const char* base : {"drw44401.vdb", "drw44402.vdb"}) {
            std::string bytes = installed(base);
            ASSERT_GE(bytes.size(), 260u) << base;
            std::uint32_t count = 0;
            for (int i = 3; i >= 0; --i)
                count = count << 8 | static_cast<unsigned char>(bytes[256 + i]);
            EXPECT_NE(
                text.find(std::string(base) + " - OK, " + records + std::to_string(count) + "\r\n"),
                std::string::npos)
                << base << text;
        }
        EXPECT_NE(text.find("drwtoday.vdb - OK, " + records), std::string::npos) << text;
        EXPECT_NE(text.find("drwnews.txt - OK\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("empty.txt - OK\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find(failedLine), std::string::npos) << text;
        EXPECT_EQ(engine.trayState(), TrayState::idle);
        if (c.reuse != Reuse::notCounted) {
            auto requests = connections.since(server.port(0), agent, "drwtoday.vdb");
            std::size_t used = ConnectionLog::connections(requests).size();
            // The list, each file, and the packed forms asked for first.
            EXPECT_GT(requests.size(), mirrorFiles.size());
            if (c.reuse == Reuse::one) {
                EXPECT_EQ(used, 1u);
                // The files' requests went ahead of their turn.
                EXPECT_GE(std::count_if(requests.begin(), requests.end(),
                                        [](const auto& r) { return r.pipelined; }),
                          2);
            }
            if (c.reuse == Reuse::twoEach) {
                EXPECT_EQ(used, (requests.size() + 1) / 2);
                for (const auto& r : requests)
                    EXPECT_LE(r.nth, 2) << r.uri;
            }
        }
        // Each file was announced by name and its transfer reported to the end.
        for (const std::string& name : mirrorFiles) {
            SCOPED_TRACE(name);
            std::uint64_t size = served("plain", name).size();
            RecordingHost::Shown shown = host.lastShown(name);
            EXPECT_EQ(shown.text, name);
            EXPECT_EQ(shown.kind, ProgressKind::fetching);
            if (size == 0) continue;
            EXPECT_EQ(shown.percent, 100);
            EXPECT_EQ(shown.done, size);
            EXPECT_EQ(shown.total, size);
        }
    }
    // The proxies were really asked.
    if (tinyproxy.ready) {
        EXPECT_NE(nettest::readAll(tinyproxy.dir + "/tinyproxy-open.log").find("/mirrors/plain/"),
                  std::string::npos);
    }
}

// A mirror serving a list written to plant programs, wipe the folder and write
// outside it, over HTTP and FTP: the bases install, the program copy arrives
// (its signature decides later whether it ever runs), and nothing else lands
// or goes.
TEST_F(NetworkUpdate, AHostileMirrorPlantsNothingAndWritesOnlyIntoTheFolder) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    nettest::Peer vsftpd = nettest::peer("vsftpd");
    struct Case {
        const char* name;
        bool ready;
        std::string source;
    } cases[] = {
        {"http", true, nginxUrl(nginx, "hostile")},
        {"ftp", vsftpd.ready,
         "ftp://127.0.0.1:" + std::to_string(vsftpd.port()) + "/mirrors/hostile/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ready) continue;
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        for (const char* mine : {"drweb32.exe", "drweb32.dll", "drwreg.key", "old.bak"})
            install(mine, "the anti-virus' own");
        settings(c.source);
        EXPECT_EQ(engine.runCycle(false), 1) << log();

        for (const std::string& name : mirrorFiles) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(has(name));
            nettest::expectSameFile(installed(name), served("plain", name));
        }
        EXPECT_EQ(installed("Zolk.upd"), served("hostile", "Zolk.upd"));
        EXPECT_EQ(installed("..%2Fescape.vdb"), "literal name");
        for (const char* mine : {"drweb32.exe", "drweb32.dll", "drwreg.key", "old.bak"})
            EXPECT_EQ(installed(mine), "the anti-virus' own") << mine;
        // Nothing else in the folder but the kept generation, nothing beside it.
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(bases))
            names.insert(file.path().filename().string());
        std::set<std::string> expected(mirrorFiles.begin(), mirrorFiles.end());
        expected.insert({"Zolk.upd", "..%2Fescape.vdb", "drweb32.lst", "drweb32.lst.bak",
                         "drweb32.exe", "drweb32.dll", "drwreg.key", "old.bak", "Zolk.previous"});
        EXPECT_EQ(names, expected);
        std::set<std::string> beside;
        for (const auto& file : std::filesystem::directory_iterator(root.path()))
            beside.insert(file.path().filename().string());
        EXPECT_EQ(beside, (std::set<std::string>{"bases", "Zolk.ini", "Zolk.log", "Zolk.status"}));
        // The installed list keeps only what the walk may take from the program section.
        std::string list = installed("drweb32.lst");
        EXPECT_EQ(list.find("evil"), std::string::npos) << list;
        EXPECT_NE(list.find("+Zolk.upd"), std::string::npos) << list;
    }
}

// Mirrors that "update.drl" names are outside input: only server addresses,
// and below an https source only https ones.
TEST_F(NetworkUpdate, AntivirusMirrorListLeadsOnlyToServers) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    const std::string refused = cp1251(u8"адрес отклонён (допустимы только http, https и ftp): ");
    const std::string downgrade = cp1251(u8"адрес отклонён (под https допустим только https): ");
    std::string folder = root.file("mirror");
    std::filesystem::create_directories(folder + sep() + "windows");
    for (const std::string& name : mirrorFiles)
        root.write("mirror/windows/" + name, served("plain", name));
    root.write("mirror/windows/drweb32.lst", served("plain", "drweb32.lst"));
    root.write("bases/update.drl", "url=" + folder + "\r\nurl=\\\\127.0.0.1\\share\r\nurl=zip-" +
                                       nginx.url("/mirrors/plain") +
                                       "\r\nurl=" + nginx.url("/mirrors/plain") + "\r\n");
    settings("", "UseMethod=1\r\nUpdateMethod=0\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectInstalled("plain/windows");
    EXPECT_TRUE(logs(refused + folder)) << log();
    EXPECT_TRUE(logs(refused + "\\\\127.0.0.1\\share")) << log();
    EXPECT_TRUE(logs(refused + "zip-")) << log();

    // Below an https source the plain address is refused, with its password kept out of the log.
    std::filesystem::remove(root.file("Zolk.log"));
    root.write("bases/update.drl", "url=http://user:secret@127.0.0.1:1/m\r\n");
    settings("https://127.0.0.1:1/", "UseMethod=1\r\nUpdateMethod=0\r\n");
    EXPECT_EQ(engine.runCycle(false), 0) << log();
    EXPECT_TRUE(logs(downgrade + "http://127.0.0.1:1/m/windows/")) << log();
    EXPECT_FALSE(logs("secret")) << log();
    EXPECT_FALSE(logs(connectFailed)) << log();
}

// The method itself, for its report: every listed name, and the replaced ones.
TEST_F(NetworkUpdate, ReportsListedAndUpdatedFiles) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    settings(nginxUrl(nginx, "plain"), "LogEmptyUpdates=1\r\n");
    Settings s;
    loadSettings(s, 0, nullptr);
    engine.log().setEnabled(true);
    // In the order of the prepared list, which puts "drwtoday.vdb" last.
    const std::string listed = "drweb32.lst\r\ndrw44401.vdb\r\ndrw44402.vdb\r\ndrwnews.txt\r\n"
                               "readme.txt\r\nempty.txt\r\ndrwtoday.vdb";

    struct Run {
        const char* stale; // installed with other bytes before the run
        std::string updated;
    } runs[] = {
        {nullptr, listed},
        {nullptr, ""},
        {"readme.txt", "drweb32.lst\r\nreadme.txt"},
    };
    for (const Run& run : runs) {
        if (run.stale) install(run.stale, "stale");
        Cycle cycle(engine, false);
        fillNetContext(cycle.net, s);
        EXPECT_EQ(networkListUpdate(cycle, s, false), 1) << log();
        EXPECT_EQ(nettest::text(cycle.listedFiles), listed);
        EXPECT_EQ(nettest::text(cycle.updatedFiles), run.updated);
    }
    expectInstalled("plain");
    // LogEmptyUpdates: the list's own line on every run.
    std::string text = log();
    std::size_t count = 0;
    for (std::size_t at = text.find("drweb32.lst - OK\r\n"); at != std::string::npos;
         at = text.find("drweb32.lst - OK\r\n", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << text;
}

// The unpacking library lies beside this program, so the cycle loads it.
TEST_F(NetworkUpdate, PackedFilesAreUnpackedButBasesNeverFetchedPacked) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    // packed/: the list and the texts only packed; the bases plain, their
    // packed companions holding other bytes.
    settings(nginxUrl(nginx, "packed"));
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectInstalled("packed");
    EXPECT_EQ(installed("drweb32.lst.bak"), served("plain", "drweb32.lst"));
}

TEST_F(NetworkUpdate, WithoutAPackedListEveryFileIsFetchedPlain) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    // nopacklist/: packed companions of the texts hold other bytes.
    settings(nginxUrl(nginx, "nopacklist"));
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectInstalled("nopacklist");
    EXPECT_EQ(log().find(cp1251(u8"ошибка CRC")), std::string::npos) << log();
}

// An entry whose CRC column is empty lists no CRC: the file is installed as
// fetched, as the folder method copies it, and counts as replaced.
TEST_F(NetworkUpdate, AnEntryWithoutACrcIsInstalledUnchecked) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    install("readme.txt", "old readme");
    settings(nginxUrl(nginx, "nocrc"));
    Cycle cycle(engine, false);
    loadSettings(cycle.settings, 0, nullptr);
    engine.log().setEnabled(true);
    fillNetContext(cycle.net, cycle.settings);
    EXPECT_EQ(networkListUpdate(cycle, cycle.settings, false), 1) << log();
    expectInstalled("nocrc");
    EXPECT_TRUE(logs("readme.txt - OK")) << log();
    EXPECT_FALSE(logs(cp1251(u8"ошибка CRC"))) << log();
    EXPECT_NE(std::string(cycle.updatedFiles.chars).find("\r\nreadme.txt"), std::string::npos);
}

TEST_F(NetworkUpdate, AFileWithTheWrongCrcNeverReplacesTheInstalledOne) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    install("drwnews.txt", "yesterday's news");
    switches(" /GO");
    settings(nginxUrl(nginx, "badcrc"));
    EXPECT_EQ(engine.runCycle(true), 0);
    EXPECT_EQ(host.exitCode, 1);
    EXPECT_EQ(engine.trayState(), TrayState::error);
    std::string text = log();
    EXPECT_NE(text.find("drwnews.txt - " + cp1251(u8"ошибка CRC")), std::string::npos) << text;
    EXPECT_NE(text.find(failedLine), std::string::npos) << text;
    EXPECT_EQ(installed("drwnews.txt"), "yesterday's news");
    EXPECT_FALSE(has("drwnews.txt.Zolk"));
    // The walk went on past it, but the cycle installs the whole set or nothing.
    EXPECT_FALSE(has("readme.txt"));
    EXPECT_FALSE(has("drweb32.lst"));
    expectNoLeftovers();
}

TEST_F(NetworkUpdate, AListThatWouldBalloonWhenMergedIsNeitherInstalledNorWalked) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    std::string list = "[DrWebUpdateList]\r\n[444]\r\n";
    for (int i = 0; i < 4000; ++i)
        list += "+a," + std::to_string(10000 + i) + "\r\n";
    list += "[DrWebUpdateListEnd]\r\n";
    install("drweb32.lst", list);
    settings(nginxUrl(nginx, "balloon"));
    EXPECT_EQ(engine.runCycle(false), 0);
    EXPECT_TRUE(installed("drweb32.lst") == list);
    EXPECT_FALSE(has("readme.txt"));
    std::string text = log();
    EXPECT_NE(text.find("drweb32.lst - "), std::string::npos) << text;
}

// The fetch paths of a base against the mirror that cuts large downloads and,
// under a fault's folder, misbehaves. A cut download is kept and resumed by the
// next cycle; whatever the path, the file is held to the listed CRC of its
// bytes (taken as they arrive, a kept part read first), and one that fails it
// never replaces the installed base.
TEST_F(NetworkUpdate, EveryFetchPathHoldsTheBaseToItsCrc) {
    REQUIRE_PEER(mirrors, "mirrors");
    struct Case {
        const char* what;
        const char* fault;   // the mirror's fault folder
        bool cut;            // the first cycle's download is cut and kept
        bool alterKept;      // a byte of the kept part changes on disk
        bool installs;       // the base arrives whole
        const char* resumed; // the next request asks for the rest with a Range
    };
    const Case cases[] = {
        {"fresh, one byte changed in flight", "flipbyte/", false, false, false, nullptr},
        {"resumed from the kept part", "", true, false, true, "bytes="},
        {"the server ignores the Range and sends all with 200", "ignorerange/", true, false, true,
         "bytes="},
        {"the resumed rest has a byte changed in flight", "flipresumed/", true, false, false,
         "bytes="},
        {"the kept part changed on disk", "", true, true, false, "bytes="},
    };
    const std::string whole = served("cut", "drw44401.vdb");
    const std::string requestsLog = mirrors.dir + "/requests.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& file : std::filesystem::directory_iterator(bases))
            std::filesystem::remove_all(file.path());
        install("drw44401.vdb", "the installed base");
        settings(mirrors.url(std::string("/") + c.fault + "cut/"));
        std::size_t logFrom = log().size();
        std::size_t requestsFrom = nettest::readAll(requestsLog).size();
        if (c.cut) {
            EXPECT_EQ(engine.runCycle(false), 0);
            EXPECT_NE(log().find("drw44401.vdb - " + cp1251(u8"ошибка загрузки"), logFrom),
                      std::string::npos)
                << log();
            EXPECT_EQ(installed("drw44401.vdb"), "the installed base");
            ASSERT_TRUE(has("drw44401.vdb.Zolk"));
            std::string partial = installed("drw44401.vdb.Zolk");
            // The half received and the resume trailer.
            ASSERT_GT(partial.size(), whole.size() / 2);
            EXPECT_EQ(partial.substr(0, whole.size() / 2), whole.substr(0, whole.size() / 2));
            // The smaller files came whole, but a cycle installs the whole set or nothing.
            EXPECT_FALSE(has("readme.txt"));
            EXPECT_FALSE(has("readme.txt.Zolk"));
            if (c.alterKept) {
                partial[100] = static_cast<char>(partial[100] ^ 1);
                install("drw44401.vdb.Zolk", partial);
            }
            logFrom = log().size();
        }
        if (c.installs) {
            EXPECT_EQ(engine.runCycle(false), 1) << log();
            expectInstalled("cut");
        } else {
            EXPECT_EQ(engine.runCycle(false), 0);
            EXPECT_NE(log().find("drw44401.vdb - " + cp1251(u8"ошибка CRC"), logFrom),
                      std::string::npos)
                << log();
            EXPECT_EQ(installed("drw44401.vdb"), "the installed base");
            EXPECT_FALSE(has("drw44401.vdb.Zolk"));
            EXPECT_FALSE(has("drweb32.lst"));
        }
        std::string requests = nettest::readAll(requestsLog).substr(requestsFrom);
        std::string asked = "GET /" + std::string(c.fault) +
                            "cut/drw44401.vdb bytes=" + std::to_string(whole.size() / 2) + "-\n";
        EXPECT_EQ(requests.find(asked) != std::string::npos, c.resumed != nullptr) << requests;
    }
}

// A cut packed download is resumed packed by the next cycle; the plain form
// must not continue the packed part with its own bytes.
TEST_F(NetworkUpdate, ACutPackedDownloadIsResumedPacked) {
    REQUIRE_PEER(mirrors, "mirrors");
    settings(mirrors.url("/cutpacked/"));
    EXPECT_EQ(engine.runCycle(false), 0);
    std::string text = log();
    EXPECT_NE(text.find("drwnews.txt - " + cp1251(u8"ошибка загрузки")), std::string::npos) << text;
    EXPECT_EQ(text.find(cp1251(u8"ошибка CRC")), std::string::npos) << text;
    EXPECT_FALSE(has("drwnews.txt"));
    ASSERT_TRUE(has("drwnews.txt.Zolk"));

    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectInstalled("cutpacked");
    std::string packed = served("cutpacked", "drwnews.txt.lzma");
    std::string requests = nettest::readAll(mirrors.dir + "/requests.log");
    EXPECT_NE(requests.find("GET /cutpacked/drwnews.txt.lzma bytes=" +
                            std::to_string(packed.size() / 2) + "-\n"),
              std::string::npos)
        << requests;
    EXPECT_EQ(requests.find("GET /cutpacked/drwnews.txt bytes="), std::string::npos) << requests;
}

TEST_F(NetworkUpdate, OwnMirrorListTriesEachSourceUntilOneWorks) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    const std::string unreachable = "http://127.0.0.1:1/";
    struct Case {
        std::vector<std::string> mirrors;
        int result;
        int connectLines, listLines;
    } cases[] = {
        // The unreachable one logs its connection error, the one without a
        // list is silent while another follows.
        {{unreachable, nginxUrl(nginx, "nolist"), nginxUrl(nginx, "plain")}, 1, 1, 0},
        // The last logs whichever kind it fails with.
        {{nginxUrl(nginx, "nolist"), unreachable}, 0, 1, 0},
        // An entry beginning with a blank is passed over.
        {{" " + nginxUrl(nginx, "plain"), unreachable, nginxUrl(nginx, "nolist")}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        std::filesystem::remove(root.file("Zolk.log"));
        std::string list;
        for (const std::string& m : c.mirrors)
            list += m + "\r\n";
        root.write("Zolk.drl", list);
        settings("", "UseMethod=1\r\nUpdateMethod=1\r\n");
        EXPECT_EQ(engine.runCycle(false), c.result) << log();
        std::string text = log();
        auto count = [&](const std::string& needle) {
            int n = 0;
            for (std::size_t at = text.find(needle); at != std::string::npos;
                 at = text.find(needle, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count(connectFailed + unreachable + "\r\n"), c.connectLines) << text;
        EXPECT_EQ(count(connectFailed), c.connectLines) << text;
        EXPECT_EQ(count(listNotFetched), c.listLines) << text;
        if (c.result) {
            expectInstalled("plain");
        } else {
            EXPECT_FALSE(has("drw44401.vdb"));
        }
    }
}

// A mirror list that moves on to another origin never takes the connection
// made for the one before along, even when both are the same server under
// two names: directly and through a SOCKS tunnel (whose route names its
// target).
TEST_F(NetworkUpdate, TheNextMirrorNeverGetsThePreviousMirrorsConnection) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    nettest::Peer microsocks = nettest::peer("microsocks");
    std::string port = std::to_string(nginx.port(0));
    struct Case {
        const char* name;
        bool ready;
        std::string extra;
    } cases[] = {
        {"direct", true, ""},
        {"socks5", microsocks.ready,
         "UseProxy=1\r\nProxy=" + proxyUrl(microsocks, "socks5", "zolk:secret@") + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ready) continue;
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        ConnectionLog connections(nginx);
        // The first has no list: its answers (404) keep the connection open.
        root.write("Zolk.drl", "http://127.0.0.1:" + port + "/mirrors/nolist/\r\n" +
                                   "http://localhost:" + port + "/mirrors/plain/\r\n");
        std::string agent = std::string("zolk-next-mirror-") + c.name;
        settings("", "UseMethod=1\r\nUpdateMethod=1\r\nAgent=" + agent + "\r\n" + c.extra);
        EXPECT_EQ(engine.runCycle(false), 1) << log();
        expectInstalled("plain");
        std::set<std::string> first, second;
        for (const auto& r : connections.since(nginx.port(0), agent, "drwtoday.vdb"))
            (r.uri.find("/nolist/") != std::string::npos ? first : second).insert(r.connection);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NE(*first.begin(), *second.begin());
    }
}

// A host that stops the engine the moment a hook says so, on the cycle's
// thread, at a point of the transfer the test chooses.
class StoppingHost : public RetryRecordingHost {
  public:
    std::function<void(ProgressKind kind, const std::string& text, std::uint64_t done)> hook;
    void progressMessage(const ProgressMessage& m) override {
        RetryRecordingHost::progressMessage(m);
        if (hook) hook(m.kind, m.text, 0);
    }
    void transferMoved(std::uint64_t done, std::uint64_t total) override {
        RetryRecordingHost::transferMoved(done, total);
        Shown last;
        {
            std::lock_guard<std::mutex> guard(progressLock);
            if (shown.empty()) return;
            last = shown.back();
        }
        if (hook) hook(last.kind, last.text, done);
    }
};

// A stop ends the cycle on the connection it had: stopped while the kept
// connection waits for the next request, or in the middle of a body, no new
// connection is made and nothing more is asked for.
TEST_F(NetworkUpdate, AStopEndsTheKeptConnectionWithoutANewOne) {
    REQUIRE_PEER(slow, "slowhttp");
    struct Case {
        const char* name;
        bool midBody; // else when the first file is announced, before its request
    } cases[] = {{"between requests", false}, {"in a body", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        StoppingHost stopping;
        UpdateEngine stoppable{stopping};
        std::string stoppedAt;
        stopping.hook = [&](ProgressKind kind, const std::string& text, std::uint64_t done) {
            if (kind != ProgressKind::fetching || !stoppedAt.empty() ||
                text.find(".vdb") == std::string::npos || (c.midBody && done == 0))
                return;
            stoppedAt = text;
            stoppable.stop();
        };
        ConnectionLog connections(slow);
        std::string agent = std::string("zolk-stop-") + (c.midBody ? "body" : "between");
        settings(slow.url("/slow/"), "Agent=" + agent + "\r\n");
        stoppable.runCycle(false);
        ASSERT_FALSE(stoppedAt.empty());
        EXPECT_TRUE(logs(messageStopped)) << log();
        EXPECT_FALSE(has(stoppedAt));
        auto requests =
            connections.since(slow.port(0), agent, c.midBody ? stoppedAt : "drweb32.lst");
        EXPECT_EQ(ConnectionLog::connections(requests).size(), 1u);
        int fileRequests = 0;
        for (const auto& r : requests) {
            bool list = r.uri.find("drweb32.lst") != std::string::npos;
            bool stoppedFile = r.uri.find(stoppedAt) != std::string::npos;
            EXPECT_TRUE(list || stoppedFile) << r.uri;
            if (stoppedFile) ++fileRequests;
        }
        // Between requests the stop comes before the file is asked for.
        EXPECT_EQ(fileRequests, c.midBody ? 1 : 0);
    }
}

// How many requests the scripted peer's /patience/NAME/ files have had.
int askedOf(const nettest::Peer& scripted, const std::string& name) {
    NetContext c;
    Str body;
    if (!c.fetchUrlToMemory(fromText(scripted.url("/patience-count/" + name).c_str(), true), body))
        return -1;
    return std::atoi(std::string(body.chars, static_cast<std::size_t>(body.length)).c_str());
}

// A server that answers 429 or 503 with Retry-After gets no request before
// that time from this cycle or a later one of the same engine: a mirror list
// goes on to the next mirror at once, a single source fails with the wait
// logged. The wait is bounded by the update interval; a Retry-After that
// makes no sense, or none, changes nothing.
TEST_F(NetworkUpdate, AServerAskingForPatienceIsNotAskedAgainBeforeItsTime) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    REQUIRE_PEER(scripted, "scripted");
    const std::string waitLine = cp1251(u8"сервер просит повторить не раньше чем через ");
    const std::string run =
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    struct Case {
        const char* status;
        const char* value;
        long least, most; // the wait logged; 0: none
    } cases[] = {
        {"503", "120", 100, 120},      {"429", "date+120", 100, 120},
        {"503", "999999", 1800, 1800}, // UpdateInterval=30
        {"503", "soon", 0, 0},         {"503", "none", 0, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " Retry-After: " + c.value);
        const std::string name = "case" + std::to_string(index++) + "-" + run;
        const std::string busy =
            scripted.url("/patience/" + name + "/" + c.status + "/" + c.value + "/");
        // The seconds of the wait line naming the busy mirror, or -1.
        auto waitLogged = [&] {
            std::string text = log();
            std::size_t at = text.find(waitLine);
            if (at == std::string::npos) return -1L;
            std::size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            if (line.find(cp1251(u8" с: ") + busy) == std::string::npos) return -2L;
            return std::atol(line.c_str() + waitLine.size());
        };
        UpdateEngine fresh{host}; // waits of its own
        root.write("Zolk.drl", busy + "\r\n" + nginxUrl(nginx, "plain") + "\r\n");
        settings("", "UseMethod=1\r\nUpdateMethod=1\r\nAutoUpdate=1\r\nUpdateInterval=30\r\n");
        int asked[2] = {0, 0};
        long shown[2] = {0, 0};
        for (int cycle = 0; cycle < 2; ++cycle) {
            std::filesystem::remove(root.file("Zolk.log"));
            EXPECT_EQ(fresh.runCycle(false), 1) << log();
            expectInstalled("plain");
            asked[cycle] = askedOf(scripted, name);
            shown[cycle] = waitLogged();
        }
        if (c.most == 0) {
            // As without Retry-After: asked each cycle (the packed list, then the plain one).
            EXPECT_EQ(asked[0], 2);
            EXPECT_EQ(asked[1], 4);
            EXPECT_EQ(shown[0], -1) << log();
            EXPECT_EQ(shown[1], -1) << log();
            continue;
        }
        // Asked once: the plain list after the packed one was held back, and
        // the next cycle passed the mirror over.
        EXPECT_EQ(asked[0], 1);
        EXPECT_EQ(asked[1], 1);
        EXPECT_GE(shown[0], c.least);
        EXPECT_LE(shown[0], c.most);
        EXPECT_GE(shown[1], c.least);
        EXPECT_LE(shown[1], shown[0]);

        // The same server as the only source: the cycle fails at once, saying why.
        std::filesystem::remove(root.file("Zolk.log"));
        settings(busy);
        EXPECT_EQ(fresh.runCycle(false), 0);
        EXPECT_EQ(askedOf(scripted, name), 1);
        EXPECT_GE(waitLogged(), c.least) << log();
        EXPECT_TRUE(logs(failedLine)) << log();
        EXPECT_FALSE(logs(connectFailed)) << log();
    }
}

TEST_F(NetworkUpdate, ProgressNamesTheMirrorInUseWithoutItsCredentials) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    std::string good = nginxUrl(nginx, "plain");
    ASSERT_EQ(good.rfind("http://", 0), 0u);
    root.write("Zolk.drl", "http://127.0.0.1:1/\r\nhttp://zolk:secret@" + good.substr(7) + "\r\n");
    settings("http://configured.invalid/", "UseMethod=1\r\nUpdateMethod=1\r\n");

    ASSERT_EQ(engine.runCycle(false), 1) << log();
    std::lock_guard<std::mutex> guard(host.progressLock);
    ASSERT_FALSE(host.shown.empty());
    for (const RecordingHost::Shown& shown : host.shown) {
        EXPECT_EQ(shown.kind, ProgressKind::fetching) << shown.text;
        EXPECT_EQ(shown.place, good) << shown.text;
    }
}

TEST_F(NetworkUpdate, AntivirusMirrorListAddsWindowsToEachAddress) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    std::string good = nginx.url("/mirrors/plain");
    root.write("bases/update.drl", "url=http://127.0.0.1:1/mirrors/plain\r\nname url=" + good +
                                       "\r\nno address here\r\nurl=http://127.0.0.1:1/never\r\n");
    settings("", "UseMethod=1\r\nUpdateMethod=0\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    EXPECT_TRUE(logs(connectFailed + "http://127.0.0.1:1/mirrors/plain/windows/\r\n")) << log();
    EXPECT_FALSE(logs("never")) << log();
    expectInstalled("plain/windows");

    // A missing list is named.
    std::filesystem::remove(baseFile("update.drl"));
    EXPECT_EQ(engine.runCycle(false), 0);
    EXPECT_TRUE(logs("update.drl - " + cp1251(u8"не найден"))) << log();
}

// Without the Internet the cycle ends waiting: nothing fetched, nothing run
// after the method, no exit, and a retry armed (5 s for the first start-up
// retry in the life of the process, 15 s after). The only test here that lets
// a start-up cycle wait.
// Zolk.status after each cycle: success, failure, a failure after a success
// long ago (the bases' age then counts from that success), and a success
// again, which clears the warning.
TEST_F(NetworkUpdate, TheStatusFileTellsHowEachCycleWent) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    const std::string statusFile = root.file("Zolk.status");
    auto statusText = [&] { return TempFolder::read(statusFile); };
    auto line = [&](const std::string& key) {
        std::string text = "\n" + statusText();
        std::size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return std::string("(none)");
        at += key.size() + 2;
        return text.substr(at, text.find('\n', at) - at);
    };
    // Through a user name and password that must not reach the file.
    std::string source = nginxUrl(nginx, "plain");
    source.insert(source.find("//") + 2, "user:secret@");
    settings(source);

    EXPECT_TRUE(engine.runCycle(false)) << log();
    expectInstalled("plain");
    CycleStatus ok = readStatusFile();
    EXPECT_EQ(ok.result, CycleResult::success);
    ASSERT_TRUE(ok.lastSuccess);
    EXPECT_EQ(ok.lastSuccess, ok.lastAttempt);
    EXPECT_EQ(line("source"), nginxUrl(nginx, "plain"));
    EXPECT_EQ(statusText().find("secret"), std::string::npos);
    std::uint64_t bytes = 0;
    for (const std::string& name : mirrorFiles)
        bytes += installed(name).size();
    EXPECT_EQ(ok.files, mirrorFiles.size());
    EXPECT_EQ(ok.bytes, bytes);
    EXPECT_EQ(line("bases_age_days"), "0");
    EXPECT_EQ(line("stale"), "0");
    EXPECT_EQ(line("last_error"), "");
    EXPECT_FALSE(ok.version.empty());

    // Nothing changed: a success that brought nothing.
    EXPECT_TRUE(engine.runCycle(false));
    ok = readStatusFile();
    EXPECT_EQ(ok.result, CycleResult::success);
    EXPECT_EQ(ok.files, 0u);
    EXPECT_EQ(ok.bytes, 0u);

    // A source without a list: a failure, the last success kept.
    settings(nginxUrl(nginx, "nonexistent"));
    EXPECT_FALSE(engine.runCycle(false));
    CycleStatus failed = readStatusFile();
    EXPECT_EQ(line("result"), "failure");
    EXPECT_EQ(failed.lastSuccess, ok.lastSuccess);
    EXPECT_GE(*failed.lastAttempt, *ok.lastAttempt);
    EXPECT_NE(failed.lastError.find(std::string("drweb32.lst - ") +
                                    reinterpret_cast<const char*>(u8"ошибка загрузки")),
              std::string::npos)
        << failed.lastError;
    EXPECT_EQ(line("stale"), "0");

    // The last success 30 days back, as a machine that has failed for a month.
    CycleStatus month = failed;
    month.lastSuccess = *failed.lastAttempt - 30ull * 864000000000ull;
    ASSERT_TRUE(writeStatusFile(month));
    EXPECT_FALSE(engine.runCycle(false));
    EXPECT_EQ(line("stale"), "1");
    EXPECT_EQ(line("bases_age_days"), "30");
    EXPECT_EQ(readStatusFile().lastSuccess, month.lastSuccess);

    // A working source again: fresh.
    settings(nginxUrl(nginx, "plain"));
    EXPECT_TRUE(engine.runCycle(false));
    EXPECT_EQ(line("result"), "success");
    EXPECT_EQ(line("stale"), "0");
    EXPECT_EQ(line("bases_age_days"), "0");
    EXPECT_EQ(line("last_error"), "");
}

TEST_F(NetworkUpdate, WithoutTheInternetTheCycleWaitsForARetry) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    switches(" /GO");
    struct Run {
        const char* waitInet;
        bool startup;
        RetryKind kind;
        int seconds;
    } runs[] = {
        {"1", true, RetryKind::startup, 5},
        {"2", true, RetryKind::startup, 15},
        {"2", false, RetryKind::other, 15},
    };
    for (const Run& run : runs) {
        // A distribution that would fail the cycle if it ran.
        settings(nginxUrl(nginx, "plain"),
                 "InetCheckURL=nonexistent.invalid\r\nInetCheckTimeout=5\r\n"
                 "EnableAdditionalPath=1\r\nAutostart=1\r\nExitAfterUpdate=1\r\n",
                 run.waitInet);
        host.retries.clear();

        EXPECT_EQ(engine.runCycle(run.startup), 1);
        EXPECT_TRUE(engine.lastWaiting());
        EXPECT_EQ(engine.trayState(), TrayState::waiting);
        EXPECT_EQ(host.exitCode, -1);
        ASSERT_EQ(host.retries.size(), 1u);
        EXPECT_EQ(host.retries[0], std::make_pair(run.kind, run.seconds));
        EXPECT_FALSE(has("drweb32.lst"));
        EXPECT_FALSE(logs(failedLine)) << log();
        EXPECT_EQ(readStatusFile().result, CycleResult::waiting);
    }
}

// The same network cycles with the state cache and without it leave the same
// log and the same installed files: a first install, a cycle that records, one
// in which nothing changed, and a base rewritten behind its size and
// last-write time. Between cycles the records are made trustworthy, as an
// interval would make them.
TEST_F(NetworkUpdate, TheStateCacheChangesNothingACycleDoes) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    const std::string cacheFile = root.file("Zolk.cache");
    std::map<std::string, std::string> logs, files;
    for (const char* setting : {"", "StateCache=0\r\n"}) {
        SCOPED_TRACE(setting);
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        std::filesystem::remove(root.file("Zolk.log"));
        std::filesystem::remove(cacheFile);
        settings(nginxUrl(nginx, "plain"), std::string("LogEmptyUpdates=1\r\n") + setting);
        auto cycle = [&] {
            EXPECT_EQ(engine.runCycle(false), 1) << log();
            if (!*setting && platform::fileExists(cacheFile.c_str())) {
                EXPECT_TRUE(ageFileStates(cacheFile));
            }
        };
        cycle();
        cycle();
        cycle();
        platform::FileTime was = 0;
        ASSERT_TRUE(platform::fileLastWriteTime(baseFile("drw44402.vdb").c_str(), was));
        {
            platform::File file;
            ASSERT_TRUE(
                file.openReadWrite(baseFile("drw44402.vdb").c_str(), false, platform::Share::none));
            ASSERT_TRUE(file.writeAt(0, "XX", 2));
            ASSERT_TRUE(file.setTimes(was, was, was));
        }
        cycle();
        expectInstalled("plain");
        EXPECT_EQ(platform::fileExists(cacheFile.c_str()), *setting == 0);

        std::string text = log(), &out = logs[setting];
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            // Without the time stamp "dd.MM.yyyy, HH:mm:ss  ".
            out += text.substr(std::min(at + 22, end), end - std::min(at + 22, end)) + "\n";
        }
        for (const std::string& name : mirrorFiles)
            files[setting] += name + "=" + installed(name) + "\n";
        files[setting] += installed("drweb32.lst");
    }
    EXPECT_EQ(logs[""], logs["StateCache=0\r\n"]);
    EXPECT_EQ(files[""], files["StateCache=0\r\n"]);
    EXPECT_NE(logs[""].find("drw44402.vdb - OK"), logs[""].rfind("drw44402.vdb - OK")) << logs[""];
}

} // namespace

#ifndef _WIN32
// The anti-virus folder on a volume that fills while the files are staged: every
// installed file stays as it was, nothing staged or half fetched stays behind,
// and the log says how much room was missing.
TEST_F(NetworkUpdate, AVolumeThatFillsDuringStagingLeavesEveryInstalledFileOld) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    TmpfsMount volume(bases, "200k");
    if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    install("drw44402.vdb", "old base");
    install("readme.txt", "old readme");
    install("drweb32.lst", "[DrWebUpdateList]\r\n[444]\r\n+readme.txt\r\n[DrWebUpdateListEnd]\r\n");
    std::string list = installed("drweb32.lst");
    settings(nginxUrl(nginx, "plain"));
    EXPECT_EQ(engine.runCycle(false), 0);
    EXPECT_EQ(installed("drw44402.vdb"), "old base");
    EXPECT_EQ(installed("readme.txt"), "old readme");
    EXPECT_EQ(installed("drweb32.lst"), list);
    EXPECT_FALSE(has("drw44401.vdb"));
    EXPECT_FALSE(has("drwtoday.vdb"));
    expectNoLeftovers();
    EXPECT_TRUE(logs(cp1251(u8"недостаточно места на диске каталога баз"))) << log();
}
#endif
