#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/CommandLine.h"
#include "core/texts/Texts.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/Cp1251.h"
#include "tests/support/TempFolder.h"
#include "update/log/Log.h"

namespace {

const platform::LocalTime fixedTime{2024, 3, 5, 7, 8, 9};
const std::string stamp = "05.03.2024, 07:08:09  ";

std::string lineOf(LogKind kind, const char* text, std::uint32_t number, const char* location) {
    MessageTable messages;
    loadMessageTable(messages);
    char line[logLineSize];
    buildLogLine(line, kind, text, number, location, messages, fixedTime);
    return line;
}

TEST(LogTimeStamp, UsesDayMonthYearAnd24HourTime) {
    char buffer[64];
    logTimeStamp(fixedTime, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), stamp);
    logTimeStamp(platform::LocalTime{1999, 12, 31, 23, 59, 58}, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "31.12.1999, 23:59:58  ");
}

TEST(LogLine, EveryKindHasItsLayout) {
    selectLanguage("");
    const char* site = "ftp://user:secret@mirror.example/bases/";
    struct Case {
        LogKind kind;
        const char8_t* rest;
    } cases[] = {
        {LogKind::text, u8"drwebase.vdb"},
        {LogKind::ok, u8"drwebase.vdb - OK"},
        {LogKind::okRecords, u8"drwebase.vdb - OK, записей 512"},
        {LogKind::fetchFailed, u8"drwebase.vdb - ошибка загрузки"},
        {LogKind::crcError, u8"drwebase.vdb - ошибка CRC"},
        {LogKind::connectFailed, u8"ошибка соединения c ftp://mirror.example/bases/"},
        {LogKind::notFound, u8"drwebase.vdb - не найден"},
        {LogKind::deliveryFailed,
         u8"drwebase.vdb - ошибка загрузки на ftp://mirror.example/bases/"},
        {LogKind::delivered, u8"drwebase.vdb - загружен на ftp://mirror.example/bases/"},
        {static_cast<LogKind>(9), u8"drwebase.vdb - "},
        {LogKind::noUnzipLibrary, u8"не найден файл Zolknzip.dll"},
        {static_cast<LogKind>(-1), u8"drwebase.vdb - "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineOf(c.kind, "drwebase.vdb", 512, site), stamp + cp1251(c.rest))
            << static_cast<int>(c.kind);
    }
    EXPECT_EQ(lineOf(LogKind::okRecords, "big.vdb", 4000000000u, nullptr),
              stamp + cp1251(u8"big.vdb - OK, записей 4000000000"));
    EXPECT_EQ(lineOf(LogKind::delivered, "x", 0, nullptr), stamp + cp1251(u8"x - загружен на "));
    EXPECT_EQ(lineOf(LogKind::text, nullptr, 0, nullptr), stamp);
}

TEST(LogLine, LongLinesAreCutInsideTheBuffer) {
    std::string name(400, 'n');
    MessageTable messages;
    loadMessageTable(messages);
    char guarded[logLineSize + 16];
    std::memset(guarded, '#', sizeof guarded);
    buildLogLine(guarded, LogKind::fetchFailed, name.c_str(), 0, nullptr, messages, fixedTime);
    EXPECT_EQ(std::strlen(guarded), static_cast<std::size_t>(logLineSize - 1));
    EXPECT_EQ(std::string(guarded), (stamp + name).substr(0, logLineSize - 1));
    for (std::size_t i = logLineSize; i < sizeof guarded; ++i)
        EXPECT_EQ(guarded[i], '#');
}

TEST(StripCredentials, NoUserOrPasswordReachesTheLog) {
    struct Case {
        const char* location;
        const char* shown;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"ftp://user:secret@host/dir/", "ftp://host/dir/"},
        {"http://user@host:8080/x", "http://host:8080/x"},
        {"zip-http://user:secret@host/a.zip", "zip-http://host/a.zip"},
        {"user:secret@host/x", "host/x"},
        {"ftp://user:se/cr@et@host/x", "ftp://host/x"},
        {"http://0123ABCD4567EF89@host/x", "http://host/x"},
        {"ftp://host/dir/", "ftp://host/dir/"},
        {"\\\\server\\share\\bases", "\\\\server\\share\\bases"},
        {"C:\\a@b\\drweb", "C:\\a@b\\drweb"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(stripCredentials(c.location).chars, c.shown) << c.shown;
    }
}

TEST(MessageTable, BuiltInFragmentsAndCutting) {
    selectLanguage("");
    MessageTable t;
    loadMessageTable(t);
    EXPECT_EQ(std::string(t[message::records]), cp1251(u8"записей "));
    EXPECT_EQ(std::string(t[message::connectFailed]), cp1251(u8"ошибка соединения c "));
    EXPECT_EQ(std::string(t[message::stoppedByUser]), cp1251(u8"прервано пользователем"));
    EXPECT_EQ(std::string(t[message::noDestination]), cp1251(u8"не определён каталог назначения"));
    EXPECT_EQ(std::string(t[message::newBases]), cp1251(u8"обнаружена новая версия баз DrWeb : "));
    EXPECT_EQ(std::string(t[message::noUnzipLibrary]), cp1251(u8"не найден файл Zolknzip.dll"));
    EXPECT_STREQ(t[message::count], "");
    EXPECT_STREQ(t[-1], "");
    EXPECT_EQ(messageText(message::updateFailed).chars, cp1251(u8"обновление завершено неудачно"));
}

// Files beside the test program (language files) and a private configuration
// folder that holds the log; both undone afterwards.
class LogFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        initProcessValues();
        std::string dir = folder_.path() + platform::pathSeparator();
        configScope_.point(dir);
        logPath_ = folder_.file("Zolk.log");
        events_.setEnabled(true);
    }
    void TearDown() override {
        for (const std::string& path : beside_)
            platform::deleteFile(path.c_str());
        selectLanguage("");
        setLogPageMirror(nullptr);
    }

    void writeLog(const std::string& text) { folder_.write("Zolk.log", text); }
    std::string log() const { return TempFolder::read(logPath_); }
    bool logExists() const { return platform::fileExists(logPath_.c_str()); }

    void writeLanguageBeside(const std::string& name, const std::string& body) {
        std::string path = moduleFileName;
        path.resize(path.rfind(platform::pathSeparator()) + 1);
        path += name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string text = "[Zolk.Language.File]\r\n" + body;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        beside_.push_back(path);
    }

    TempFolder folder_;
    // A cycle's log, logging on.
    UpdateLog events_;
    std::string logPath_;
    ConfigDirectoryScope configScope_;
    std::vector<std::string> beside_;
};

TEST_F(LogFiles, LivesBesideTheSettingsFile) {
    char name[pathBufferSize];
    logFileName(name);
    EXPECT_EQ(std::string(name), logPath_);
}

TEST_F(LogFiles, LimitKeepsTheNewestLines) {
    const std::string five = "1\r\n2\r\n3\r\n4\r\n5\r\n";
    struct Case {
        const char* line;
        int limit;
        const char* before;
        const char* after;
    } cases[] = {
        {"new", 3, "1\r\n2\r\n3\r\n4\r\n5\r\n", "4\r\n5\r\nnew\r\n"},
        {"new", 0, "1\r\n2\r\n3\r\n4\r\n5\r\n", "1\r\n2\r\n3\r\n4\r\n5\r\nnew\r\n"},
        {"new", 6, "1\r\n2\r\n3\r\n4\r\n5\r\n", "1\r\n2\r\n3\r\n4\r\n5\r\nnew\r\n"},
        {"new", 1, "1\r\n2\r\n", "new\r\n"},
        {nullptr, 3, "1\r\n2\r\n3\r\n4\r\n5\r\n", "3\r\n4\r\n5\r\n"},
        {nullptr, 5, "1\r\n2\r\n3\r\n4\r\n5\r\n", "1\r\n2\r\n3\r\n4\r\n5\r\n"},
        {"new", 2, "1\r\n2\r\n3\r\npartial", "3\r\npartialnew\r\n"},
        {"new", 3, "", "new\r\n"},
        {"new", -1, "1\r\n2\r\n", "new\r\n"},
    };
    for (const Case& c : cases) {
        writeLog(c.before);
        EXPECT_TRUE(appendLogLine(c.line, c.limit, false));
        EXPECT_EQ(log(), c.after) << (c.line ? c.line : "(none)") << " limit " << c.limit;
    }
    writeLog(five);
    appendLogLine("top", 3, true);
    EXPECT_EQ(log(), "top\r\n4\r\n5\r\n");
}

TEST_F(LogFiles, MissingFileGetsCreatedOnlyForALine) {
    EXPECT_FALSE(appendLogLine(nullptr, 3, false));
    EXPECT_FALSE(logExists());
    EXPECT_TRUE(appendLogLine("first", 3, false));
    EXPECT_EQ(log(), "first\r\n");
}

TEST_F(LogFiles, EventsAreWrittenOnlyWhileAllowed) {
    UpdateLog off;
    off.event(LogKind::ok, "off.vdb", 0, nullptr);
    EXPECT_FALSE(logExists());

    events_.event(LogKind::okRecords, "drwebase.vdb", 512, nullptr);
    std::string text = log();
    ASSERT_EQ(text.size() > 2 ? text.substr(text.size() - 2) : "", "\r\n");
    std::string line = text.substr(0, text.size() - 2);
    ASSERT_GE(line.size(), stamp.size());
    EXPECT_EQ(line.substr(stamp.size() - 2), cp1251(u8"  drwebase.vdb - OK, записей 512"));
    EXPECT_EQ(line[2], '.');
    EXPECT_EQ(line[5], '.');
    EXPECT_EQ(line.substr(10, 2), ", ");

    // The stop line is the last of its cycle.
    events_.event(LogKind::text, messageText(message::stoppedByUser), 0, nullptr);
    events_.setStopped(true);
    events_.event(LogKind::fetchFailed, "after.vdb", 0, nullptr);
    text = log();
    EXPECT_EQ(text.find("after.vdb"), std::string::npos);
    EXPECT_EQ(text.rfind(cp1251(u8"прервано пользователем") + "\r\n"),
              text.size() - cp1251(u8"прервано пользователем").size() - 2);

    events_.setStopped(false);
    events_.setLineLimit(1);
    events_.event(LogKind::text, "only", 0, nullptr);
    EXPECT_EQ(log().substr(stamp.size()), "only\r\n");
}

TEST_F(LogFiles, LanguageChangeReachesTheNextLine) {
    writeLanguageBeside("log-test.lng", "Language=LogTest\r\n"
                                        "1107=records |fetch error|\r\n");
    selectLanguage("LogTest");
    events_.event(LogKind::fetchFailed, "a.vdb", 0, nullptr);
    events_.event(LogKind::crcError, "b.vdb", 0, nullptr); // fragment 3 is missing: empty
    selectLanguage("");
    events_.event(LogKind::fetchFailed, "c.vdb", 0, nullptr);
    std::string text = log();
    EXPECT_NE(text.find("a.vdb - fetch error\r\n"), std::string::npos);
    EXPECT_NE(text.find("b.vdb - \r\n"), std::string::npos);
    EXPECT_NE(text.find("c.vdb - " + cp1251(u8"ошибка загрузки") + "\r\n"), std::string::npos);
}

TEST_F(LogFiles, OverlongMessageTableIsCut) {
    std::string table = std::string(1000, 'a') + "|" + std::string(100, 'b') + "|";
    writeLanguageBeside("log-long.lng", "Language=LogLong\r\n1107=" + table + "\r\n");
    selectLanguage("LogLong");
    MessageTable t;
    loadMessageTable(t);
    EXPECT_EQ(std::string(t[0]), std::string(1000, 'a'));
    EXPECT_EQ(std::string(t[1]), std::string(22, 'b'));
    EXPECT_STREQ(t[2], "");
    EXPECT_STREQ(t[17], "");
}

// Lines from two threads at once all arrive (the window thread logs the stop
// while the update thread logs its files).
TEST_F(LogFiles, ConcurrentLinesAreAllKept) {
    auto writer = [](char tag) {
        std::string line(20, tag);
        for (int i = 0; i < 100; ++i)
            appendLogLine(line.c_str(), 0, false);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    std::string text = log();
    EXPECT_EQ(text.size(), 200u * 22u);
}

std::vector<std::string> mirrored;
void recordMirror(const char* line, int limit, bool prepend) {
    mirrored.push_back(std::string(line ? line : "(none)") + "/" + std::to_string(limit) + "/" +
                       std::to_string(prepend));
}

TEST_F(LogFiles, TheOpenLogPageSeesEveryChange) {
    mirrored.clear();
    setLogPageMirror(recordMirror);
    appendLogLine("one", 2, false);
    appendLogLine(nullptr, 2, false);
    setLogPageMirror(nullptr);
    appendLogLine("two", 2, false);
    EXPECT_EQ(mirrored, (std::vector<std::string>{"one/2/0", "(none)/2/0"}));
}

// The lines of a commit's report are held and written together, leaving the
// file as the same lines one by one would, whatever the limit (a negative one
// from a hand-edited Zolk.ini too); the log page
// sees each line, and a stop's line that comes meanwhile from another thread
// stays the last.
TEST_F(LogFiles, HeldLinesLeaveTheFileAsLinesOneByOne) {
    auto unstamped = [](const std::string& text) {
        std::string out;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            bool stamped = line.size() >= stamp.size() && line[2] == '.' && line[5] == '.';
            out += (stamped ? line.substr(stamp.size()) : line) + "|";
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return out;
    };
    const std::string before = "1\r\n2\r\n3\r\n";
    for (int limit : {0, 2, 4, 10, -1}) {
        SCOPED_TRACE(limit);
        events_.setLineLimit(limit);
        writeLog(before);
        for (const char* text : {"a", "b", "c"})
            events_.event(LogKind::text, text, 0, nullptr);
        std::string oneByOne = log();
        writeLog(before);
        mirrored.clear();
        setLogPageMirror(recordMirror);
        {
            HeldLogLines held(events_);
            for (const char* text : {"a", "b", "c"})
                events_.event(LogKind::text, text, 0, nullptr);
            EXPECT_EQ(log(), before);
        }
        setLogPageMirror(nullptr);
        EXPECT_EQ(unstamped(log()), unstamped(oneByOne));
        EXPECT_EQ(mirrored.size(), 3u);
    }

    events_.setLineLimit(0);
    writeLog("");
    {
        HeldLogLines held(events_);
        events_.event(LogKind::text, "before", 0, nullptr);
        std::thread([this] {
            events_.event(LogKind::text, messageText(message::stoppedByUser), 0, nullptr);
            events_.setStopped(true);
        }).join();
        events_.event(LogKind::text, "after", 0, nullptr);
    }
    EXPECT_EQ(unstamped(log()), "before|" + cp1251(u8"прервано пользователем") + "|");
}

} // namespace
