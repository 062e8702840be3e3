// The status file for monitoring and the watch over the bases' age: times in
// ISO 8601, the age against the limit, what a planted file can and cannot do,
// and the warning that appears, is logged once a day and clears by itself.
#include <gtest/gtest.h>

#include <string>

#include "core/IsoTime.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "tests/support/ConfigDirectoryScope.h"
#include "tests/support/Cp1251.h"
#include "tests/support/TempFolder.h"
#include "update/engine/BasesAge.h"
#include "update/engine/BasesWatch.h"
#include "update/engine/StatusFile.h"

namespace {

constexpr platform::FileTime second = 10000000ull;
constexpr platform::FileTime day = 86400 * second;

platform::FileTime at(const char* iso) {
    platform::FileTime t = 0;
    EXPECT_TRUE(parseIsoTime(iso, t)) << iso;
    return t;
}

TEST(IsoTime, ReadsOnlyExactMomentsAndWritesThemBack) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"2026-12-14T10:31:02+03:00", true},
        {"2026-12-14T07:31:02Z", true},
        {"2024-02-29T23:59:59-05:30", true},
        {"1601-01-01T00:00:00Z", true},
        {"2026-02-29T00:00:00Z", false}, // not a leap year
        {"2026-13-01T00:00:00Z", false},
        {"2026-12-14T24:00:00Z", false},
        {"2026-12-14T10:31:02+15:00", false},
        {"2026-12-14 10:31:02+03:00", false},
        {"2026-12-14T10:31:02+0300", false},
        {"2026-12-14T10:31:02+03:00 ", false},
        {"+026-12-14T10:31:02+03:00", false},
        {"1600-12-31T23:59:59Z", false},
        {"", false},
    };
    for (const Case& c : cases) {
        platform::FileTime t = 12345;
        EXPECT_EQ(parseIsoTime(c.text, t), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(t, 12345u) << c.text;
        }
    }
    // The same moment in three zones; written back in the zone asked for.
    EXPECT_EQ(at("2026-12-14T10:31:02+03:00"), at("2026-12-14T07:31:02Z"));
    EXPECT_EQ(at("2026-12-14T02:01:02-05:30"), at("2026-12-14T07:31:02Z"));
    EXPECT_EQ(formatIsoTime(at("2026-12-14T07:31:02Z"), 180), "2026-12-14T10:31:02+03:00");
    EXPECT_EQ(formatIsoTime(at("2026-12-31T23:00:00Z"), 90), "2027-01-01T00:30:00+01:30");
    EXPECT_EQ(formatIsoTime(at("2026-01-01T01:00:00Z"), -300), "2025-12-31T20:00:00-05:00");
    EXPECT_EQ(formatIsoTime(at("2024-02-29T12:00:00Z"), 0), "2024-02-29T12:00:00+00:00");
}

TEST(BasesAge, ComparesWholeDaysWithTheLimit) {
    const platform::FileTime now = at("2026-12-14T12:00:00Z");
    struct Case {
        std::optional<platform::FileTime> reference;
        int limit;
        bool known;
        std::int64_t days;
        bool stale;
    } cases[] = {
        {std::nullopt, 7, false, 0, false},          // nothing to measure from
        {now, 7, true, 0, false},                    // just updated
        {now - 7 * day, 7, true, 7, false},          // exactly the limit
        {now - 8 * day + second, 7, true, 7, false}, // a second short of 8 days
        {now - 8 * day, 7, true, 8, true},
        {now - 30 * day, 7, true, 30, true},
        {now - 30 * day, 0, true, 30, false}, // 0: the watch is off
        {now - 2 * day, 1, true, 2, true},
        {now + 3 * day, 7, true, 0, false}, // a clock set back
    };
    for (const Case& c : cases) {
        BasesAge age = basesAge(now, c.reference, c.limit);
        EXPECT_EQ(age.known, c.known);
        EXPECT_EQ(age.days, c.days);
        EXPECT_EQ(age.stale, c.stale);
    }
}

TEST(BasesAge, TheLimitComesFromStaleBasesDays) {
    struct Case {
        const char* value;
        int limit;
    } cases[] = {{"", 7},
                 {"0", 0},
                 {"14", 14},
                 {"3 days", 3},
                 {"abc", 7},
                 {"-5", 7},
                 {"99999999999", 36500}};
    for (const Case& c : cases) {
        Settings s;
        s.StaleBasesDays.assignText(c.value);
        EXPECT_EQ(staleBasesLimit(s), c.limit) << c.value;
    }
    // Written only when set, so existing files keep their form.
    Settings s;
    EXPECT_EQ(std::string(settingsText(s).text()).find("StaleBasesDays"), std::string::npos);
}

TEST(StatusFile, WritesOneKeyALineAndReadsBackWhatParses) {
    CycleStatus s;
    s.lastAttempt = at("2026-12-14T07:31:02Z");
    s.lastSuccess = at("2026-12-10T07:00:00Z");
    s.result = CycleResult::noDestination;
    s.source = "http://mirror.example/base/";
    s.files = 3;
    s.bytes = 123456;
    s.basesTime = s.lastSuccess;
    s.basesAgeDays = 4;
    s.stale = true;
    s.version = "1.1.0";
    s.lastError =
        "14.12.2026, 10:30:58  drweb32.lst - \xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0";
    s.staleLogged = "2026-12-14";
    std::string text = statusText(s);
    EXPECT_EQ(text.substr(0, 9), "format=1\n");
    EXPECT_NE(text.find("\nresult=no-destination\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nstale=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nfiles=3\nbytes=123456\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    CycleStatus back;
    parseStatus(text, back);
    EXPECT_EQ(back.lastAttempt, s.lastAttempt);
    EXPECT_EQ(back.lastSuccess, s.lastSuccess);
    EXPECT_EQ(back.result, s.result);
    EXPECT_EQ(back.source, s.source);
    EXPECT_EQ(back.files, 3u);
    EXPECT_EQ(back.bytes, 123456u);
    EXPECT_EQ(back.basesAgeDays, 4);
    EXPECT_TRUE(back.stale);
    EXPECT_EQ(back.lastError, s.lastError);
    EXPECT_EQ(back.staleLogged, "2026-12-14");

    // A value cannot break out of its line.
    s.source = "a\nstale=0\rb";
    EXPECT_NE(statusText(s).find("\nsource=a stale=0 b\n"), std::string::npos);
}

TEST(StatusFile, APlantedFileGivesOnlyWhatParses) {
    CycleStatus s;
    parseStatus("last_success=yesterday\n"
                "last_success=2026-12-14T07:31:02Z\n" // a repeat: the first counts
                "result=fine\n"
                "files=-1\nbytes=12a\nbases_age_days=99999999999999999999\n"
                "stale=yes\nstale_logged=2026-02-30\n"
                "source=bad\x01value\n"
                "=x\nno equals sign\n"
                "version=" +
                    std::string(5000, 'v') +
                    "\n"
                    "last_error=kept\r\n",
                s);
    EXPECT_FALSE(s.lastSuccess);
    EXPECT_FALSE(s.result);
    EXPECT_EQ(s.files, 0u);
    EXPECT_EQ(s.bytes, 0u);
    EXPECT_FALSE(s.basesAgeDays);
    EXPECT_FALSE(s.stale);
    EXPECT_EQ(s.staleLogged, "");
    EXPECT_EQ(s.source, "");
    EXPECT_EQ(s.version, "");
    EXPECT_EQ(s.lastError, "kept");

    // A last success planted in the future does not make old bases look new.
    const platform::FileTime now = at("2026-12-14T12:00:00Z");
    CycleStatus planted;
    planted.lastSuccess = now + 30 * day;
    planted.basesTime = now - 20 * day;
    EXPECT_EQ(ageReference(planted, now), now - 20 * day);
    planted.lastSuccess = now + day / 2; // clocks a little apart
    EXPECT_EQ(ageReference(planted, now), now + day / 2);
}

// A configuration folder of its own, with a settings file and a log.
class BasesWatchTest : public ::testing::Test {
  protected:
    TempFolder root;
    ConfigDirectoryScope scope;
    BasesWatchTest() {
        scope.point(root.path() + platform::pathSeparator());
        root.write("Zolk.ini", "[Zolk]\r\nStaleBasesDays=7\r\n");
    }
    Settings load() {
        Settings s;
        loadSettings(s, 1, nullptr);
        return s;
    }
    CycleStatus status() { return readStatusFile(); }
    std::string log() const { return TempFolder::read(root.file("Zolk.log")); }
    std::size_t warnings() const {
        std::string text = log(), line = cp1251(u8"Базы устарели: ");
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    }
};

TEST_F(BasesWatchTest, TheWarningAppearsIsLoggedOnceADayAndClears) {
    const platform::FileTime now = at("2026-12-14T12:00:00Z");
    // Before any cycle there is nothing to tell, and nothing is written.
    EXPECT_FALSE(watchBases(load(), now).age.known);
    EXPECT_FALSE(platform::fileExists(root.file("Zolk.status").c_str()));

    // The last success 30 days ago.
    CycleStatus old;
    old.lastAttempt = now - day;
    old.lastSuccess = now - 30 * day;
    old.result = CycleResult::failure;
    ASSERT_TRUE(writeStatusFile(old));
    BasesWatch first = watchBases(load(), now);
    EXPECT_TRUE(first.age.stale);
    EXPECT_EQ(first.age.days, 30);
    EXPECT_TRUE(first.announced);
    EXPECT_TRUE(status().stale);
    EXPECT_EQ(status().basesAgeDays, 30);
    EXPECT_EQ(status().result, CycleResult::failure); // the rest is kept
    EXPECT_NE(log().find(cp1251(u8"Базы устарели: 30 дн.")), std::string::npos) << log();

    // An hour later: still stale, no second line; the next day, one more.
    EXPECT_FALSE(watchBases(load(), now + day / 24).announced);
    EXPECT_EQ(warnings(), 1u);
    EXPECT_TRUE(watchBases(load(), now + day).announced);
    EXPECT_EQ(warnings(), 2u);

    // A larger limit takes the warning back, without a line.
    root.write("Zolk.ini", "[Zolk]\r\nStaleBasesDays=60\r\n");
    BasesWatch relaxed = watchBases(load(), now + day);
    EXPECT_FALSE(relaxed.age.stale);
    EXPECT_FALSE(status().stale);
    EXPECT_EQ(warnings(), 2u);

    // Back to 7 days; a successful cycle clears it by itself.
    root.write("Zolk.ini", "[Zolk]\r\n");
    EXPECT_TRUE(watchBases(load(), now + day).age.stale);
    CycleRecord record;
    record.result = CycleResult::success;
    record.folder = root.path();
    CycleStatus after = recordCycleStatus(record, load(), now + 2 * day);
    EXPECT_FALSE(after.stale);
    EXPECT_EQ(after.basesAgeDays, 0);
    EXPECT_FALSE(watchBases(load(), now + 2 * day + day / 24).age.stale);
    EXPECT_EQ(status().staleLogged, "2026-12-15"); // the day of the last warning stays
}

TEST_F(BasesWatchTest, WithoutASuccessTheNewestBaseIsMeasured) {
    const platform::FileTime now = platform::currentFileTime();
    std::string bases = root.file("bases");
    ASSERT_TRUE(platform::createDirectory(bases.c_str()));
    CycleRecord record;
    record.result = CycleResult::failure;
    record.folder = bases;
    record.lastError = "drweb32.lst - " + cp1251(u8"ошибка загрузки");
    // No base installed: the age is not known.
    CycleStatus none = recordCycleStatus(record, load(), now);
    EXPECT_FALSE(none.basesAgeDays);
    EXPECT_FALSE(none.lastSuccess);
    EXPECT_FALSE(none.stale);
    // The last error in UTF-8.
    EXPECT_NE(TempFolder::read(root.file("Zolk.status"))
                  .find(std::string("last_error=drweb32.lst - ") +
                        reinterpret_cast<const char*>(u8"ошибка загрузки") + "\n"),
              std::string::npos);

    // Two bases, the newer 10 days old, and a file that is no base.
    auto place = [&](const char* name, platform::FileTime written) {
        platform::File file;
        std::string path = bases + platform::pathSeparator() + name;
        ASSERT_TRUE(file.create(path.c_str()));
        ASSERT_TRUE(file.write("x", 1));
        ASSERT_TRUE(file.setTimes(written, written, written));
    };
    place("drw44401.vdb", now - 40 * day);
    place("DRWTODAY.VDB", now - 10 * day);
    place("readme.txt", now);
    CycleStatus measured = recordCycleStatus(record, load(), now);
    EXPECT_EQ(measured.basesAgeDays, 10);
    EXPECT_TRUE(measured.stale);
}

} // namespace
