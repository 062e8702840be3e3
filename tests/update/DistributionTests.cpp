#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/Crc32.h"
#include "net/NetContext.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/Cp1251.h"
#include "tests/support/CycleFixture.h"
#include "tests/support/TempFolder.h"
#include "update/engine/Distribution.h"
#include "update/engine/UpdateEngine.h"
#include "update/log/Log.h"

namespace {

using nettest::readAll;

const std::string delivered = cp1251(u8" - загружен на ");
const std::string deliveryFailed = cp1251(u8" - ошибка загрузки на ");

std::string sep() {
    return std::string(1, platform::pathSeparator());
}

// A source folder, an anti-virus folder and a configuration folder; cycles run
// the engine's own methods and distribute to the destinations given.
class Distribution {
  public:
    TempFolder root;
    RecordingHost host;
    UpdateEngine engine{host};
    std::string source, bases;

    Distribution() : savedArgs_(programArgumentsText) {
        source = root.file("source");
        bases = root.file("bases");
        std::filesystem::create_directory(source);
        std::filesystem::create_directory(bases);
        std::string config = root.path() + sep();
        configScope_.point(config);
        programArgumentsText.assignText("");
    }
    ~Distribution() { programArgumentsText = savedArgs_; }

    void settings(const std::string& destinations, const std::string& extra = "") {
        root.write("Zolk.ini", "[Zolk]\r\nSource=" + source + "\r\nDestination=" + bases +
                                   "\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShareTimeout=0\r\n"
                                   "UseZolkLst=0\r\nEnableAdditionalPath=1\r\nDestinations=" +
                                   destinations + "\r\n" + extra);
    }
    // Offers files in the source folder, all with `time`, and the list naming them.
    void offer(const std::vector<std::pair<std::string, std::string>>& files,
               platform::FileTime time) {
        std::string lines;
        for (const auto& [name, bytes] : files) {
            write(source + sep() + name, bytes, time);
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08X", crc32Of(bytes.data(), bytes.size()));
            lines += "+" + name + ", " + crc + "\r\n";
        }
        write(source + sep() + "drweb32.lst",
              "[DrWebUpdateList]\r\n[444]\r\n" + lines + "[DrWebUpdateListEnd]\r\n", time);
    }
    static void write(const std::string& path, const std::string& bytes, platform::FileTime time) {
        Str text = fromBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()), true);
        text.writeFile(path.c_str(), &time);
    }
    std::string log() const { return readAll(root.file("Zolk.log")); }

  private:
    Str savedArgs_;
    ConfigDirectoryScope configScope_;
};

constexpr platform::FileTime hourAgo(platform::FileTime now) {
    return now - 36000000000ULL;
}

// A fresh folder on the writable FTP destination: its URL and its Linux folder.
struct FtpFolder {
    std::string url, path;
};
FtpFolder makeFtpFolder(const nettest::Peer& dest) {
    std::string name = "d" + std::to_string(std::random_device{}());
    NetContext net;
    std::string base = "ftp://127.0.0.1:" + std::to_string(dest.port()) + "/up/";
    EXPECT_EQ(net.openSource(nettest::str(base)), 1);
    EXPECT_EQ(net.ftp.sendCommand(nettest::str("MKD /up/" + name)), 2);
    return {base + name, dest.dir + "/anon/up/" + name};
}

// The paths the server was asked to rename to in `folder`, in order.
std::vector<std::string> renamedInto(const nettest::Peer& dest, const std::string& folder) {
    std::string log = readAll(dest.dir + "/vsftpd-protocol.log");
    std::vector<std::string> out;
    std::string key = "\"RNTO /up/" + folder + "/";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        std::size_t start = at + key.size();
        out.push_back(log.substr(start, log.find('"', start) - start));
    }
    return out;
}

std::string folderName(const FtpFolder& f) {
    return f.url.substr(f.url.rfind('/') + 1);
}

} // namespace

TEST(Distribution, FtpDestinationGetsChangedFilesAndTheListLast) {
    REQUIRE_PEER(dest, "ftpdest");
    Distribution d;
    FtpFolder ftp = makeFtpFolder(dest);
    platform::FileTime old = hourAgo(platform::currentFileTime());
    d.offer({{"drw44401.vdb", "first base"}, {"drwnews.txt", "news"}}, old);
    d.settings(ftp.url);

    ASSERT_EQ(d.engine.runCycle(false), 1) << d.log();
    EXPECT_EQ(readAll(ftp.path + "/drw44401.vdb"), "first base");
    EXPECT_EQ(readAll(ftp.path + "/drwnews.txt"), "news");
    EXPECT_EQ(readAll(ftp.path + "/drweb32.lst"), readAll(d.bases + sep() + "drweb32.lst"));
    EXPECT_FALSE(nettest::exists(ftp.path + "/drw44401.vdb.Zolk"));
    std::vector<std::string> renamed = renamedInto(dest, folderName(ftp));
    EXPECT_EQ(renamed, (std::vector<std::string>{"drw44401.vdb", "drwnews.txt", "drweb32.lst"}));
    std::string log = d.log();
    EXPECT_NE(log.find("drw44401.vdb" + delivered + ftp.url), std::string::npos) << log;
    EXPECT_NE(log.find("drwnews.txt" + delivered + ftp.url), std::string::npos) << log;
    EXPECT_EQ(log.find("drweb32.lst" + delivered), std::string::npos) << log; // no LogEmptyUpdates
    // Each store shows "Отсылка " with its name, as the folder copy does.
    auto sent = [&d] {
        std::lock_guard<std::mutex> guard(d.host.progressLock);
        std::vector<std::string> names;
        for (const RecordingHost::Shown& shown : d.host.shown)
            if (shown.kind == ProgressKind::sending) names.push_back(shown.text);
        return names;
    };
    EXPECT_EQ(sent(), (std::vector<std::string>{"drw44401.vdb", "drwnews.txt", "drweb32.lst"}));

    // Second run: one base changed; only it and the list go up.
    d.offer({{"drw44401.vdb", "second base"}, {"drwnews.txt", "news"}},
            platform::currentFileTime());
    d.write(d.source + sep() + "drwnews.txt", "news", old);
    d.settings(ftp.url, "LogEmptyUpdates=1\r\n");
    std::size_t logSize = log.size();
    ASSERT_EQ(d.engine.runCycle(false), 1) << d.log();
    EXPECT_EQ(readAll(ftp.path + "/drw44401.vdb"), "second base");
    renamed = renamedInto(dest, folderName(ftp));
    EXPECT_EQ(renamed, (std::vector<std::string>{"drw44401.vdb", "drwnews.txt", "drweb32.lst",
                                                 "drw44401.vdb", "drweb32.lst"}));
    log = d.log().substr(logSize);
    EXPECT_NE(log.find("drw44401.vdb" + delivered), std::string::npos) << log;
    EXPECT_EQ(log.find("drwnews.txt" + delivered), std::string::npos) << log;
    EXPECT_NE(log.find("drweb32.lst" + delivered + ftp.url), std::string::npos) << log;
    EXPECT_EQ(sent(), (std::vector<std::string>{"drw44401.vdb", "drwnews.txt", "drweb32.lst",
                                                "drw44401.vdb", "drweb32.lst"}));
}

TEST(Distribution, ServerWithoutMdtmOrRenameGetsEveryFileStoredDirectly) {
    REQUIRE_PEER(scripted, "ftpscripted");
    Distribution d;
    // A name of its own keeps this test's lines apart in the server's command log.
    std::string name = "n" + std::to_string(std::random_device{}()) + ".vdb";
    d.offer({{name, "base"}}, hourAgo(platform::currentFileTime()));
    d.settings("ftp://nosize:x@127.0.0.1:" + std::to_string(scripted.port()) + "/");
    std::string commandLog = scripted.dir + "/commands-nosize.log";
    for (int run = 0; run < 2; ++run) {
        std::size_t before = readAll(commandLog).size();
        ASSERT_EQ(d.engine.runCycle(false), 1) << d.log();
        std::string commands = readAll(commandLog).substr(before);
        // The temporary copy could not be renamed: it is removed and the file stored directly.
        EXPECT_NE(commands.find("STOR /" + name + ".Zolk"), std::string::npos) << commands;
        EXPECT_NE(commands.find("DELE /" + name + ".Zolk"), std::string::npos) << commands;
        std::size_t direct = commands.find("STOR /" + name + "\n");
        EXPECT_NE(direct, std::string::npos) << commands;
        EXPECT_NE(commands.find("STOR /drweb32.lst\n", direct), std::string::npos) << commands;
    }
}

// An unreachable destination, an FTP server (port 1 on the local host:
// nothing listens there) or a folder, fails no cycle but is named in the log.
TEST(Distribution, UnreachableDestinationCountsAsServedButIsNamed) {
    Distribution d;
    d.offer({{"drw44401.vdb", "base"}}, hourAgo(platform::currentFileTime()));
    const std::string missing = d.root.file("missing");
    const struct {
        std::string destination, named;
    } cases[] = {{"ftp://user:secret@127.0.0.1:1/up/", "ftp://127.0.0.1:1/up/"},
                 {missing, missing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        d.settings(c.destination);
        ASSERT_EQ(d.engine.runCycle(false), 1);
        std::string log = d.log();
        EXPECT_NE(log.find(cp1251(u8"ошибка соединения c ") + c.named), std::string::npos) << log;
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }
}

// A name is one file of the destination folder, taken literally: "%2F" in it
// is no separator on the server.
TEST(Distribution, ListNamesStayInsideTheFtpFolder) {
    REQUIRE_PEER(dest, "ftpdest");
    Distribution d;
    FtpFolder ftp = makeFtpFolder(dest);
    d.offer({{"..%2Fescape.vdb", "literal"}, {"drw44401.vdb", "base"}},
            hourAgo(platform::currentFileTime()));
    d.settings(ftp.url);
    ASSERT_EQ(d.engine.runCycle(false), 1) << d.log();
    EXPECT_EQ(readAll(ftp.path + "/..%2Fescape.vdb"), "literal");
    EXPECT_EQ(readAll(ftp.path + "/drw44401.vdb"), "base");
    EXPECT_FALSE(nettest::exists(dest.dir + "/anon/up/escape.vdb"));
}

TEST(Distribution, FirstFailedStoreEndsThatDestinationOnly) {
    REQUIRE_PEER(dest, "ftpdest");
    Distribution d;
    FtpFolder ftp = makeFtpFolder(dest);
    // The server holds a folder where the second file should go: neither the
    // rename nor the direct store can put a file there.
    {
        NetContext net;
        ASSERT_EQ(net.openSource(nettest::str(ftp.url + "/")), 1);
        ASSERT_EQ(net.ftp.sendCommand(nettest::str("MKD /up/" + folderName(ftp) + "/b.vdb")), 2);
    }
    std::string other = d.root.file("other");
    std::filesystem::create_directory(other);
    std::filesystem::create_directory(other + sep() + "a.vdb"); // the folder copy fails there
    d.offer({{"a.vdb", "a"}, {"b.vdb", "b"}, {"c.vdb", "c"}}, hourAgo(platform::currentFileTime()));
    d.settings(other + "|" + ftp.url + "|");

    EXPECT_EQ(d.engine.runCycle(false), 0);
    // The folder failed at a.vdb and still got the rest; the server got a.vdb only.
    EXPECT_EQ(readAll(other + sep() + "b.vdb"), "b");
    EXPECT_EQ(readAll(ftp.path + "/a.vdb"), "a");
    EXPECT_FALSE(nettest::exists(ftp.path + "/c.vdb"));
    EXPECT_FALSE(nettest::exists(ftp.path + "/drweb32.lst"));
    std::string log = d.log();
    EXPECT_NE(log.find("a.vdb" + deliveryFailed + other), std::string::npos) << log;
    EXPECT_NE(log.find("b.vdb" + deliveryFailed + ftp.url), std::string::npos) << log;
    EXPECT_EQ(log.find("c.vdb" + delivered + ftp.url), std::string::npos) << log;
}

TEST(Distribution, ProgressNamesTheSourceWhileFetchingAndEachDestinationWhileSending) {
    Distribution d;
    std::string first = d.root.file("first"), second = d.root.file("second");
    std::filesystem::create_directory(first);
    std::filesystem::create_directory(second);
    d.offer({{"drw44401.vdb", "base"}}, hourAgo(platform::currentFileTime()));
    d.settings(first + "|" + second);

    ASSERT_EQ(d.engine.runCycle(false), 1) << d.log();
    std::vector<std::string> fetchedFrom, sentTo;
    for (const RecordingHost::Shown& shown : d.host.shown)
        (shown.kind == ProgressKind::sending ? sentTo : fetchedFrom).push_back(shown.place);
    EXPECT_EQ(fetchedFrom, (std::vector<std::string>{d.source}));
    // The distribution's source is the anti-virus folder; the place is where
    // each file goes.
    EXPECT_EQ(sentTo, (std::vector<std::string>{first, second}));
}
