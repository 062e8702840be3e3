// The archive method end to end against the real test peers: nginx and vsftpd
// serving the archive trees of tests/peers/make_archives.py, Python's
// http.server for the folder-listing fall-back, and local folders.
#include "tests/update/NetworkUpdateFixture.h"

#include <fstream>

#include "platform/Files.h"
#include "update/engine/UpdateCycle.h"
#include "update/engine/UpdateEngine.h"

using namespace netupdate;

namespace {

// The bases the trees' archives of version 444 hold.
const std::vector<std::string> archivedBases = {"drw44401.vdb", "drw44402.vdb", "drwtoday.vdb",
                                                "drwnews.txt", "drwebase.vdb"};

class ArchiveUpdate : public NetworkUpdate {
  protected:
    // Bases of other versions are not kept, so drw45001.zip is left alone; the
    // main base is taken.
    void settings(const std::string& source, const std::string& extra = "") {
        NetworkUpdate::settings(source, "SaveOldBases=0\r\nSkipMainBase=0\r\n" + extra);
    }
    static std::string tree(const std::string& path) {
        return nettest::peer("archives").dir + "/www/" + path;
    }
    static std::string original(const std::string& name) {
        return nettest::readAll(tree("files/" + name));
    }
    std::string cached(const std::string& name) const {
        return bases + sep() + "zip" + sep() + name;
    }
    void fresh() {
        std::filesystem::remove_all(bases);
        std::filesystem::create_directory(bases);
        std::filesystem::remove(root.file("Zolk.log"));
    }
    void expectBases(const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(has(name)) << log() << installed("drweb32.lst");
            nettest::expectSameFile(installed(name), original(name));
        }
        EXPECT_FALSE(has("drw45001.vdb"));
        EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));
        EXPECT_TRUE(has("drweb32.lst"));
    }
    // The settings of an update from the local folder "source", which holds
    // only the tree's archive `archive` (by its own name).
    void localSource(const std::string& archive, const std::string& extra = "") {
        const std::string folder = root.file("source");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(
            tree(archive), folder + sep() + std::filesystem::path(archive).filename().string());
        root.write("Zolk.ini", "[Zolk]\r\nSource=zip-" + folder + "\r\nDestination=" + bases +
                                   "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nSaveOldBases=0\r\n"
                                   "WaitInet=0\r\nShareTimeout=0\r\n" +
                                   extra);
    }
    // How often nginx served `path`.
    static std::size_t served(const std::string& path) {
        std::string log = nettest::readAll(nettest::peer("nginx").dir + "/access.log");
        std::size_t n = 0;
        for (std::size_t at = log.find("GET " + path + " "); at != std::string::npos;
             at = log.find("GET " + path + " ", at + 1))
            ++n;
        return n;
    }
};

TEST_F(ArchiveUpdate, UpdatesFromIndexesListingsAndFtp) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    nettest::Peer vsftpd = nettest::peer("vsftpd");
    std::string http = "http://127.0.0.1:" + std::to_string(nginx.port());
    std::string ftp = "ftp://127.0.0.1:" + std::to_string(vsftpd.port());
    std::string listing = "http://127.0.0.1:" + std::to_string(archives.port());
    // "dated" names its archives by absolute URLs, for nginx and for vsftpd.
    auto datedIndex = [](const std::string& base) {
        std::string text = nettest::readAll(tree("dated/info.txt"));
        for (std::size_t at = 0; (at = text.find("href=\"", at)) != std::string::npos;) {
            at += 6;
            text.insert(at, base);
        }
        return text;
    };
    {
        std::ofstream(tree("dated/abs.txt"), std::ios::binary)
            << datedIndex(http + "/archives/dated/");
    }
    struct Case {
        const char* name;
        bool ready;
        std::string source;
    } cases[] = {
        {"info.txt with MD5, composed URLs", true, "zip--" + http + "/archives/md5/"},
        {"info.txt with MD5, relative hrefs", true, "ZIP-" + http + "/archives/md5"},
        {"listing, zip--", archives.ready, "zip--" + listing + "/listing/"},
        {"listing, zip-", archives.ready, "zip-" + listing + "/listing"},
        {"vsftpd, composed URLs", vsftpd.ready, "zip--" + ftp + "/archives/md5/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.ready) continue;
        fresh();
        settings(c.source);
        EXPECT_EQ(engine.runCycle(false), 1) << log();
        expectBases(archivedBases);
        EXPECT_TRUE(platform::fileExists(cached("info.txt").c_str()));
        EXPECT_TRUE(platform::fileExists(cached("drw44401.zip").c_str()));
        // The other version's archive is not even fetched.
        EXPECT_FALSE(platform::fileExists(cached("drw45001.zip").c_str()));
        EXPECT_EQ(engine.trayState(), TrayState::idle);
    }
}

TEST_F(ArchiveUpdate, OnlyChangedArchivesAreFetchedAgain) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    std::string http = "http://127.0.0.1:" + std::to_string(nginx.port());
    for (const char* kind : {"md5", "dated"}) {
        SCOPED_TRACE(kind);
        fresh();
        std::string path = std::string("/archives/") + kind + "/drw44401.zip";
        settings(std::string("zip--") + http + "/archives/" + kind + "/");
        std::size_t before = served(path);
        ASSERT_EQ(engine.runCycle(false), 1) << log();
        EXPECT_EQ(served(path), before + 1);
        // Unchanged: same digest, or same date and size against the index copy.
        // The copy already holds the server's index: it is not written again.
        install("drw44402.vdb", "damaged base");
        // Nor is the installed list, which already holds the work list's text.
        platform::FileState copyBefore, copyAfter, listBefore, listAfter;
        ASSERT_TRUE(platform::fileState(cached("info.txt").c_str(), copyBefore));
        ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listBefore));
        ASSERT_EQ(engine.runCycle(false), 1) << log();
        EXPECT_EQ(served(path), before + 1);
        expectBases(archivedBases);
        ASSERT_TRUE(platform::fileState(cached("info.txt").c_str(), copyAfter));
        EXPECT_TRUE(copyAfter == copyBefore);
        ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listAfter));
        EXPECT_TRUE(listAfter == listBefore);
        // A copy that differs from the server's index is written anew.
        std::string index = nettest::readAll(tree(std::string(kind) + "/info.txt"));
        std::ofstream(cached("info.txt"), std::ios::binary) << index << "\r\n";
        ASSERT_EQ(engine.runCycle(false), 1) << log();
        nettest::expectSameFile(nettest::readAll(cached("info.txt")), index);
        expectBases(archivedBases);
    }
}

TEST_F(ArchiveUpdate, ADamagedCachedArchiveIsFetchedAgainOnce) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    fresh();
    // Same size as on the server, so without an index copy the size check keeps it.
    std::string good = nettest::readAll(tree("dated/drwtoday.zip"));
    std::string bad = good;
    for (std::size_t i = 100; i < 200 && i < bad.size(); ++i)
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    std::filesystem::create_directory(bases + sep() + "zip");
    std::ofstream(cached("drwtoday.zip"), std::ios::binary) << bad;
    std::string path = "/archives/dated/drwtoday.zip";
    std::size_t before = served(path);
    settings("zip--http://127.0.0.1:" + std::to_string(nginx.port()) + "/archives/dated/");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    EXPECT_EQ(served(path), before + 2); // the size check, then the fetch again
    expectBases(archivedBases);
    nettest::expectSameFile(nettest::readAll(cached("drwtoday.zip")), good);
}

TEST_F(ArchiveUpdate, AFailedDownloadStillInstallsTheCacheAndDropsTheIndexCopy) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    std::string http = "http://127.0.0.1:" + std::to_string(nginx.port());
    fresh();
    settings("zip--" + http + "/archives/md5/");
    ASSERT_EQ(engine.runCycle(false), 1) << log();
    ASSERT_TRUE(platform::fileExists(cached("info.txt").c_str()));
    // Now the index names an archive the server does not have, first of all.
    std::filesystem::remove(baseFile("drwnews.txt"));
    std::filesystem::remove(baseFile("drweb32.lst"));
    std::string index = nettest::readAll(tree("md5/info.txt"));
    std::string missing = "<li><a href=\"" + http + "/archives/md5/drwmiss.zip\">x</a></li>\r\n";
    std::string withMissing = index;
    withMissing.insert(withMissing.find("<li>"), missing);
    // A tree of this test's own, named after its temporary folder.
    std::string own = tree("broken-" + std::filesystem::path(root.path()).filename().string());
    std::filesystem::create_directory(own);
    for (const char* name : {"drw44401.zip", "drwtoday.zip", "drwebase.zip"})
        std::filesystem::copy_file(tree(std::string("md5/") + name), own + "/" + name);
    std::ofstream(own + "/info.txt", std::ios::binary) << withMissing;
    settings("zip-" + http + "/archives/" + std::filesystem::path(own).filename().string() + "/");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    EXPECT_TRUE(has("drwnews.txt")) << log();
    EXPECT_FALSE(platform::fileExists(cached("info.txt").c_str()));
    std::filesystem::remove_all(own);
}

TEST_F(ArchiveUpdate, FiltersSkipArchivesByVersionAndMainBase) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    fresh();
    NetworkUpdate::settings("zip--http://127.0.0.1:" + std::to_string(nginx.port()) +
                                "/archives/md5/",
                            "SaveOldBases=0\r\nSkipMainBase=1\r\nIgnoreList=drwtoday.*\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectBases({"drw44401.vdb", "drw44402.vdb"});
    for (const char* skipped : {"drwebase.zip", "drwtoday.zip", "drw45001.zip"})
        EXPECT_FALSE(platform::fileExists(cached(skipped).c_str())) << skipped;
    EXPECT_FALSE(has("drwebase.vdb"));
    EXPECT_FALSE(has("drwtoday.vdb"));
}

// The index is outside input: an absolute link leads only to a server.
TEST_F(ArchiveUpdate, IndexLinksLeadOnlyToServers) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    std::string http = "http://127.0.0.1:" + std::to_string(nginx.port());
    std::filesystem::create_directories(tree("links"));
    {
        std::ofstream(tree("links/info.txt"), std::ios::binary)
            << "<li><a href=\"" << http << "/archives/md5/drw44401.zip\">a</a></li>\r\n"
            << "<li><a href=\"file://" << tree("md5/drwtoday.zip") << "\">b</a></li>\r\n"
            << "<li><a href=\"zip-" << http << "/archives/md5/drwebase.zip\">c</a></li>\r\n";
    }
    fresh();
    settings("zip-" + http + "/archives/links/");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectBases({"drw44401.vdb", "drw44402.vdb"});
    for (const char* refused : {"drwtoday.zip", "drwebase.zip"})
        EXPECT_FALSE(platform::fileExists(cached(refused).c_str())) << refused;
    const std::string line = cp1251(u8"адрес отклонён (допустимы только http, https и ftp): ");
    EXPECT_TRUE(logs(line + "file://" + tree("md5/drwtoday.zip"))) << log();
    EXPECT_TRUE(logs(line + "zip-" + http)) << log();
}

// A local folder of archives, read in place; "today" archives come last, so
// their copy of a file shared with another archive wins.
TEST_F(ArchiveUpdate, UpdatesFromALocalFolderWithTodayLast) {
    REQUIRE_PEER(archives, "archives");
    fresh();
    std::string folder = root.file("source");
    std::filesystem::create_directory(folder);
    for (const char* name : {"zzz.zip", "drwtoday.zip"})
        std::filesystem::copy_file(tree(std::string("overlap/") + name), folder + sep() + name);
    // drw44412.zip: version 444, number 12, as installed; drw45001.zip: another version.
    std::filesystem::copy_file(tree("md5/drw44401.zip"), folder + sep() + "drw44412.zip");
    std::filesystem::copy_file(tree("md5/drw45001.zip"), folder + sep() + "drw45001.zip");
    root.write("Zolk.ini",
               "[Zolk]\r\nSource=zip-" + folder + "\r\nDestination=" + bases +
                   "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nSaveOldBases=0\r\nWaitInet=0\r\n"
                   "ShareTimeout=0\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    nettest::expectSameFile(installed("shared.vdb"), original("shared.last"));
    nettest::expectSameFile(installed("same.vdb"), original("same.vdb"));
    nettest::expectSameFile(installed("drw44401.vdb"), original("drw44401.vdb"));
    EXPECT_FALSE(has("drw45001.vdb"));
    std::string list = installed("drweb32.lst");
    EXPECT_EQ(list.find("shared.vdb"), list.rfind("shared.vdb")) << list;
    EXPECT_EQ(list.find("same.vdb"), list.rfind("same.vdb")) << list;
    // The source folder keeps its archives; nothing is cached for it.
    EXPECT_TRUE(std::filesystem::exists(folder + sep() + "zzz.zip"));
    EXPECT_FALSE(std::filesystem::exists(baseFile("zip")));
    EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));

    // Run again unchanged, the installed list is left as it is; an archive that
    // brings other files changes it, and it is written.
    platform::FileState listBefore, listAfter;
    ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listBefore));
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listAfter));
    EXPECT_TRUE(listAfter == listBefore);
    EXPECT_EQ(installed("drweb32.lst"), list);
    std::filesystem::copy_file(tree("md5/drwtoday.zip"), folder + sep() + "drwtoday.zip",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    nettest::expectSameFile(installed("drwnews.txt"), original("drwnews.txt"));
    std::string changed = installed("drweb32.lst");
    EXPECT_NE(changed.find("drwnews.txt"), std::string::npos) << changed;
    EXPECT_NE(changed, list);

    // With old bases kept, the other version's archive is taken as well.
    fresh();
    root.write("Zolk.ini", "[Zolk]\r\nSource=zip-" + folder + "\r\nDestination=" + bases +
                               "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nSaveOldBases=1\r\n"
                               "WaitInet=0\r\nShareTimeout=0\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    EXPECT_TRUE(has("drw45001.vdb")) << log();
}

// A rerun that extracts nothing, whose work list is handed over in memory,
// leaves an unchanged installed list alone and still installs the whole list:
// a listed base that no archive holds and that is gone fails as a file that
// could not be fetched. A work folder left by an earlier run is used and goes.
TEST_F(ArchiveUpdate, ARerunThatExtractsNothingStillInstallsTheWholeList) {
    REQUIRE_PEER(archives, "archives");
    fresh();
    localSource("md5/drw44401.zip");
    ASSERT_EQ(engine.runCycle(false), 1) << log();
    const std::string list = installed("drweb32.lst");
    // Run again unchanged, the list collected is the one installed: it stays
    // as it is, time and all.
    platform::FileState listBefore, listAfter;
    ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listBefore));
    ASSERT_EQ(engine.runCycle(false), 1) << log();
    ASSERT_TRUE(platform::fileState(baseFile("drweb32.lst").c_str(), listAfter));
    EXPECT_TRUE(listAfter == listBefore);
    EXPECT_EQ(installed("drweb32.lst"), list);

    install("drweb32.lst", list + "\r\n+drwgone.vdb, 12345678");
    EXPECT_EQ(engine.runCycle(false), 0) << log();
    EXPECT_TRUE(logs("drwgone.vdb - " + cp1251(u8"ошибка загрузки"))) << log();
    EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));

    install("drweb32.lst", list);
    std::filesystem::create_directory(baseFile("unzip"));
    root.write(std::string("bases/unzip/stray.tmp"), "left by a cut");
    install("drw44401.vdb", "damaged base");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    nettest::expectSameFile(installed("drw44401.vdb"), original("drw44401.vdb"));
    EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));
}

// An archive is outside input: a "drweb32.lst" of its own never becomes the
// installed list, whether it is extracted with a base or alone, even where the
// settings admit ".lst" files.
TEST_F(ArchiveUpdate, AnArchivesOwnListIsNeverInstalled) {
    REQUIRE_PEER(archives, "archives");
    for (bool baseChanged : {true, false}) {
        SCOPED_TRACE(baseChanged ? "with a changed base" : "alone");
        fresh();
        localSource("md5/drw44401.zip", "IncludeList=*.lst\r\n");
        ASSERT_EQ(engine.runCycle(false), 1) << log();
        localSource("planted/drw44401.zip", "IncludeList=*.lst\r\n");
        if (baseChanged) install("drw44401.vdb", "damaged base");
        engine.runCycle(false);
        const std::string list = installed("drweb32.lst");
        EXPECT_EQ(list.find("evil.vdb"), std::string::npos) << list << log();
        EXPECT_FALSE(has("evil.vdb"));
        EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));
    }
}

// The program's own mirror list: a source that fails, then an archive source.
TEST_F(ArchiveUpdate, MirrorListEntriesMayBeArchiveSources) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    fresh();
    std::string http = "http://127.0.0.1:" + std::to_string(nginx.port());
    root.write("Zolk.drl", http + "/no/such/mirror/\r\nzip--" + http + "/archives/md5/\r\n");
    settings("", "UseMethod=1\r\nUpdateMethod=1\r\n");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    expectBases(archivedBases);
}

TEST_F(ArchiveUpdate, WithoutTheUnzipLibraryNothingIsInstalled) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    fresh();
    // The program seems to lie in a folder without the library.
    std::snprintf(moduleFileName, pathBufferSize, "%s", root.file("zolk").c_str());
    settings("zip--http://127.0.0.1:" + std::to_string(nginx.port()) + "/archives/md5/");
    EXPECT_EQ(engine.runCycle(false), 1) << log();
    EXPECT_TRUE(logs(cp1251(u8"не найден файл Zolknzip.dll"))) << log();
    EXPECT_FALSE(has("drw44401.vdb"));
    EXPECT_TRUE(platform::fileExists(cached("drw44401.zip").c_str()));
}

// The progress texts of the download phase; a stop at the first fetch ends
// the run at its next check, with nothing installed and no index copy kept.
class ProgressHost : public RetryRecordingHost {
  public:
    std::vector<std::string> messages; // "kind text extra"
    bool stopAtFetch = false;
    UpdateEngine* engine = nullptr;
    void progressMessage(const ProgressMessage& m) override {
        messages.push_back(std::to_string(static_cast<int>(m.kind)) + " " + m.text + " " + m.extra);
        if (stopAtFetch && m.kind == ProgressKind::fetchingFrom) engine->stop();
    }
};

TEST_F(ArchiveUpdate, ShowsProgressAndStopsAtTheNextCheck) {
    REQUIRE_PEER(archives, "archives");
    REQUIRE_PEER(nginx, "nginx");
    std::string folder = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/archives/md5/";
    ProgressHost progress;
    UpdateEngine watched(progress);
    progress.engine = &watched;
    fresh();
    settings("zip--" + folder);
    EXPECT_EQ(watched.runCycle(false), 1) << log();
    ASSERT_GE(progress.messages.size(), 2u);
    EXPECT_EQ(progress.messages[0], "3  ");
    EXPECT_EQ(progress.messages[1], "4 drw44401.zip " + folder);

    fresh();
    progress.stopAtFetch = true;
    EXPECT_EQ(watched.runCycle(false), 1) << log();
    EXPECT_FALSE(has("drw44401.vdb"));
    EXPECT_FALSE(platform::fileExists(cached("info.txt").c_str()));
    EXPECT_FALSE(std::filesystem::exists(baseFile("unzip")));
}

TEST_F(ArchiveUpdate, WithoutAnIndexTheUpdateFails) {
    REQUIRE_PEER(nginx, "nginx");
    fresh();
    settings("zip--http://127.0.0.1:" + std::to_string(nginx.port()) + "/no/such/folder/");
    EXPECT_EQ(engine.runCycle(false), 0);
    EXPECT_TRUE(logs("info.txt - " + cp1251(u8"ошибка загрузки"))) << log();
}

} // namespace
