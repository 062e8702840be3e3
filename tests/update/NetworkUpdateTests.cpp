// The network update and the mirror lists against the real test peers: nginx,
// tinyproxy (HTTP proxy and CONNECT tunnel), microsocks and dante (SOCKS5, SOCKS4),
// vsftpd and mirrorcut.py serving the mirrors of
// tests/peers/make_mirror.py.
#include "tests/update/NetworkUpdateFixture.h"

#include <set>

#include "net/NetContext.h"
#include "settings/Settings.h"
#include "tests/support/TmpfsMount.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/CycleNetContext.h"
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

TEST_F(NetworkUpdate, UpdatesFromHttpDirectlyAndThroughProxiesAndFromFtp) {
    REQUIRE_PEER(mirrors, "mirrors");
    REQUIRE_PEER(nginx, "nginx");
    nettest::Peer tinyproxy = nettest::peer("tinyproxy");
    nettest::Peer microsocks = nettest::peer("microsocks");
    nettest::Peer dante = nettest::peer("dante");
    nettest::Peer vsftpd = nettest::peer("vsftpd");
    struct Case {
        const char* name;
        bool ready;
        std::string source, extra;
    } cases[] = {
        {"direct", true, nginxUrl(nginx, "plain"), ""},
        {"tinyproxy", tinyproxy.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=" + proxyUrl(tinyproxy, "http") + "\r\n"},
        {"tinyproxy tunnel", tinyproxy.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=http=" + proxyUrl(tinyproxy, "https") + "\r\n"},
        {"microsocks", microsocks.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=" + proxyUrl(microsocks, "socks5", "zolk:secret@") + "\r\n"},
        {"dante socks4", dante.ready, nginxUrl(nginx, "plain"),
         "UseProxy=1\r\nProxy=socks4://127.0.0.1:" + std::to_string(dante.port(0)) + "\r\n"},
        {"vsftpd", vsftpd.ready,
         "ftp://127.0.0.1:" + std::to_string(vsftpd.port()) + "/mirrors/plain/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ready) {
            std::printf("skipped %s: the peer is not running\n", c.name);
            continue;
        }
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        std::filesystem::remove(root.file("Zolk.log"));
        install("drwtoday.vdb", "an old base");
        settings(c.source, c.extra);
        EXPECT_EQ(engine.runCycle(false), 1) << log();
        expectInstalled("plain");
        // Preparing the list moved "drwtoday.vdb" last, so the list as fetched is kept.
        EXPECT_EQ(installed("drweb32.lst.bak"), served("plain", "drweb32.lst"));
        std::string text = log();
        EXPECT_NE(text.find("drw44401.vdb - OK, " + records), std::string::npos) << text;
        EXPECT_NE(text.find("drwtoday.vdb - OK, " + records), std::string::npos) << text;
        EXPECT_NE(text.find("drwnews.txt - OK\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("empty.txt - OK\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find(failedLine), std::string::npos) << text;
        EXPECT_EQ(engine.trayState(), TrayState::idle);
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
        EXPECT_EQ(beside, (std::set<std::string>{"bases", "Zolk.ini", "Zolk.log"}));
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

TEST_F(NetworkUpdate, ACutDownloadIsKeptAndResumedByTheNextCycle) {
    REQUIRE_PEER(mirrors, "mirrors");
    install("drw44401.vdb", "the installed base");
    settings(mirrors.url("/cut/"));
    EXPECT_EQ(engine.runCycle(false), 0);
    EXPECT_TRUE(logs("drw44401.vdb - " + cp1251(u8"ошибка загрузки"))) << log();
    EXPECT_EQ(installed("drw44401.vdb"), "the installed base");
    ASSERT_TRUE(has("drw44401.vdb.Zolk"));
    std::string partial = installed("drw44401.vdb.Zolk");
    std::string whole = served("cut", "drw44401.vdb");
    ASSERT_GT(partial.size(), whole.size() / 2); // the half received and the resume trailer
    EXPECT_EQ(partial.substr(0, whole.size() / 2), whole.substr(0, whole.size() / 2));
    // The smaller files came whole, but a cycle installs the whole set or nothing.
    EXPECT_FALSE(has("readme.txt"));
    EXPECT_FALSE(has("readme.txt.Zolk"));

    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectInstalled("cut");
    std::string requests = nettest::readAll(mirrors.dir + "/requests.log");
    EXPECT_NE(
        requests.find("GET /cut/drw44401.vdb bytes=" + std::to_string(whole.size() / 2) + "-\n"),
        std::string::npos)
        << requests;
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
    }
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
