/*
 * Tests two parts of the settings code against real files and plain numbers. The page test loads a
 * start state, changes the file behind it, saves page by page and reloads after the saves to see
 * whose value won. The splash tests check the packing of a window position into one integer and
 * the clamping that keeps a window near the screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/CommandLine.h"
#include "settings/PageKeys.h"
#include "settings/SplashPosition.h"
#include "tests/support/TempFolder.h"

namespace {

// A fresh load of the file; the 1 makes `loadSettings` ignore command-line switches, so the fields
// reflect the file and the defaults alone.
struct Record {
    Settings s;
    explicit Record(const std::string& file) { loadSettings(s, 1, file.c_str()); }
};

} // namespace

// A page saves its own keys over what the file holds now: what another page
// or the update thread saved after the dialog opened survives.
TEST(PageKeys, EachPageWritesOnlyItsKeys) {
    TempFolder dir;
    std::string file = dir.file("Zolk.ini");
    dir.write("Zolk.ini", "[Zolk]\r\nSource=http://old/\r\nLogLimit=5\r\nHideIcon=0\r\n"
                          "Destinations=a|b\r\nSplashPosition=77\r\n");
    Record dialog(file); // the dialog's start values

    // Meanwhile every page's keys change in the file.
    dir.write("Zolk.ini", "[Zolk]\r\nSource=http://other/\r\nLogLimit=9\r\nHideIcon=1\r\n"
                          "Destinations=c\r\nSplashPosition=99\r\nAllowUnsignedUpd=1\r\n");
    std::strcpy(dialog.s.Source, "http://mine/");
    dialog.s.LogLimit = 3;
    // `LogLimit` is already 3 in the dialog's copy, but the main page does not own it, so the
    // file's 9 must survive this save.
    ASSERT_TRUE(savePageKeys(SettingsPage::main, dialog.s, file.c_str()));
    {
        Record r(file);
        EXPECT_STREQ(r.s.Source, "http://mine/");
        EXPECT_EQ(r.s.LogLimit, 9);
        EXPECT_EQ(r.s.HideIcon, 1);
        EXPECT_STREQ(r.s.Destinations.chars, "c");
        EXPECT_EQ(r.s.SplashPosition, 99);
    }
    // The remaining pages now write the dialog's values: the edited 3, and the "a|b" and 0 it
    // loaded at the start, over the newer "c" and 1.
    ASSERT_TRUE(savePageKeys(SettingsPage::log, dialog.s, file.c_str()));
    ASSERT_TRUE(savePageKeys(SettingsPage::distribution, dialog.s, file.c_str()));
    ASSERT_TRUE(savePageKeys(SettingsPage::more, dialog.s, file.c_str()));
    Record r(file);
    EXPECT_EQ(r.s.LogLimit, 3);
    EXPECT_STREQ(r.s.Destinations.chars, "a|b");
    EXPECT_EQ(r.s.HideIcon, 0);
    EXPECT_EQ(r.s.SplashPosition, 99);             // no page owns it
    EXPECT_STREQ(r.s.AllowUnsignedUpd.chars, "1"); // set by hand only
}

// The packed value is (top << 16 | left) + 1, so 100, 200 gives 13107301 and 1919, 0 gives 1920. A
// case value of 0 means that no exact number is expected: the negative position is checked by its
// round trip alone.
TEST(SplashPosition, EncodingRoundTrips) {
    struct Case {
        int left, top;
        std::int32_t value;
    };
    for (Case c : {Case{100, 200, (200 << 16 | 100) + 1}, Case{-30, -40, 0}, Case{1919, 0, 1920}}) {
        std::int32_t value = encodeSplashPosition(c.left, c.top);
        if (c.value) {
            EXPECT_EQ(value, c.value);
        }
        int left = 0, top = 0;
        ASSERT_TRUE(decodeSplashPosition(value, left, top));
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
    }
    // 0 and 1 both stand for no position, although the formula would give 1 for the corner 0, 0.
    // The 7 shows that a refused decode leaves `left` as it was.
    int left = 7, top = 7;
    EXPECT_FALSE(decodeSplashPosition(0, left, top));
    EXPECT_FALSE(decodeSplashPosition(1, left, top));
    EXPECT_EQ(left, 7);
}

// The window may stick out by 50 pixels on each side. Left therefore ranges from -50 to 1024 - 400
// + 50 = 674, and top from -50 to 768 - 100 + 50 = 718, which is why a top of 700 stays.
TEST(SplashPosition, StaysWithinFiftyPixelsOfTheScreen) {
    struct Case {
        int left, top, wantLeft, wantTop;
    };
    // A 400 x 100 window on a 1024 x 768 screen.
    for (Case c : {Case{-500, -500, -50, -50}, Case{900, 700, 674, 700}, Case{2000, 2000, 674, 718},
                   Case{10, 20, 10, 20}}) {
        int left = c.left, top = c.top;
        keepNearScreen(left, top, 400, 100, 1024, 768);
        EXPECT_EQ(left, c.wantLeft) << c.left;
        EXPECT_EQ(top, c.wantTop) << c.top;
    }
}
