/*
 * Tests loading and saving of the whole settings record, using a Zolk.ini in a temporary folder.
 * Most tests go through `Loaded`, which puts the file in place, sets the command line and loads;
 * they then compare fields. The save tests also compare the file's text, its time stamp, or its
 * survival after a failed save. The command line is a global shared by the tests, so whoever
 * changes it puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/CommandLine.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "tests/support/TempFolder.h"

namespace {

// Loads a settings text with the given command-line arguments.
struct Loaded {
    Settings s;
    Loaded(const TempFolder& dir, const std::string* fileText, const char* args,
           int noSwitches = 0) {
        // `loadSettings` takes its switches from this global text, so it is swapped for the test's
        // arguments during the load and restored afterwards.
        Str savedArgs = programArgumentsText;
        programArgumentsText.assignText(args);
        std::string name = dir.file("Zolk.ini");
        // A null text means no file. Cases share one folder, so a file left by the previous case
        // has to be removed, or the load would pick it up.
        if (fileText)
            dir.write("Zolk.ini", *fileText);
        else
            std::filesystem::remove(name);
        loadSettings(s, noSwitches, name.c_str());
        programArgumentsText = savedArgs;
    }
};

// The section line comes first because a key on the first line of a file is not found.
std::string ini(const std::string& body) {
    return "[Zolk]\r\n" + body;
}

} // namespace

TEST(Settings, DefaultsWithoutAFile) {
    TempFolder dir;
    Loaded l(dir, nullptr, "");
    const Settings& s = l.s;
    EXPECT_EQ(s.fileRead, 0);
    EXPECT_EQ(s.loggingEnabled, 1);
    EXPECT_EQ(s.UpdateTXT, 1);
    EXPECT_EQ(s.ShowSplash, 1);
    EXPECT_EQ(s.WaitInet, 2);
    EXPECT_EQ(s.SaveOldBases, 1);
    EXPECT_EQ(s.SkipFirstBefore, 1);
    EXPECT_EQ(s.UseZolkLst, 1);
    EXPECT_EQ(s.InetCheckTimeout, 10);
    // 1 is a value that `decodeSplashPosition` refuses, so the default means no saved position.
    EXPECT_EQ(s.SplashPosition, 1);
    EXPECT_EQ(s.ShareTimeout, 2);
    EXPECT_EQ(s.AutoUpdate, 0);
    EXPECT_STREQ(s.Source, "");
    EXPECT_STREQ(s.Destination, configDirectory);
    EXPECT_TRUE(s.Sources.empty());
}

TEST(Settings, ValuesFromTheFile) {
    TempFolder dir;
    // The keys are chosen to trip a loose match: a lower-case name, a repeated key, one key that
    // begins with another's name, and one with blanks before it.
    std::string file = ini("UpdateTXT=\r\nsource=\\\\srv\\bases\r\nUpdateInterval=90 min\r\n"
                           "Sources=a\r\nSources=b\r\nProxy=p1\r\nProxy=p2\r\n"
                           "ProxyOverride=<local>\r\n   AutoUpdate=1\r\nWaitInet=0\r\n");
    Loaded l(dir, &file, "");
    EXPECT_EQ(l.s.fileRead, 1);
    EXPECT_EQ(l.s.UpdateTXT, 1); // an empty value reads as true
    EXPECT_STREQ(l.s.Source, "\\\\srv\\bases");
    // The number is read from the leading digits; the text after it is ignored.
    EXPECT_EQ(l.s.UpdateInterval, 90);
    EXPECT_STREQ(l.s.Sources.chars, "a|b");
    EXPECT_STREQ(l.s.Proxy, "p2");
    EXPECT_STREQ(l.s.ProxyOverride.chars, "<local>");
    EXPECT_EQ(l.s.AutoUpdate, 0); // blanks before the key
    EXPECT_EQ(l.s.WaitInet, 0);
}

// An overlong path is shortened to its first 259 characters and the load goes on; it does not fall
// back to the default.
TEST(Settings, PathsAreCutAt259Characters) {
    TempFolder dir;
    std::string file = ini("Source=" + std::string(400, 'x') + "\r\n");
    Loaded l(dir, &file, "");
    EXPECT_EQ(std::strlen(l.s.Source), 259u);
}

// Switches are applied after the file and from left to right, so "/LG /NL" ends with logging off
// and "/NS /SP" shows the splash although the file says 0. "/GO" alone hides the icon and stops
// logging when there is no file, but leaves the file's or default values when there is one. The
// row " -nt /wi" shows that a dash and lower case work too.
TEST(Settings, SwitchesApplyInOrder) {
    TempFolder dir;
    std::string file = ini("ShowSplash=0\r\nHideIcon=0\r\n");
    struct Case {
        const char* args;
        bool withFile;
        int autostart, exitAfter, splash, hideIcon, logging, updateTxt, waitInet;
    } cases[] = {
        {" /GO", false, 1, 1, 1, 1, 0, 1, 2},     {" /GO", true, 1, 1, 0, 0, 1, 1, 2},
        {" /GO /LG", false, 1, 1, 1, 1, 1, 1, 2}, {" /LG /NL", true, 0, 0, 0, 0, 0, 1, 2},
        {" /NS /SP", true, 0, 0, 1, 0, 1, 1, 2},  {" -nt /wi", true, 0, 0, 0, 0, 1, 0, 1},
        {" /NT /TX", true, 0, 0, 0, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        Loaded l(dir, c.withFile ? &file : nullptr, c.args);
        const Settings& s = l.s;
        EXPECT_EQ(s.Autostart, c.autostart) << c.args;
        EXPECT_EQ(s.ExitAfterUpdate, c.exitAfter) << c.args;
        EXPECT_EQ(s.ShowSplash, c.splash) << c.args;
        EXPECT_EQ(s.HideIcon, c.hideIcon) << c.args;
        EXPECT_EQ(s.loggingEnabled, c.logging) << c.args;
        EXPECT_EQ(s.UpdateTXT, c.updateTxt) << c.args;
        EXPECT_EQ(s.WaitInet, c.waitInet) << c.args;
    }
    Loaded q(dir, &file, " /setup /quit");
    EXPECT_EQ(q.s.setupRequested, 1);
    EXPECT_EQ(q.s.quitRequested, 1);
    // With the last argument 1 the same kind of arguments must leave no trace in the record.
    Loaded n(dir, &file, " /GO /setup", 1); // switches ignored
    EXPECT_EQ(n.s.Autostart, 0);
    EXPECT_EQ(n.s.setupRequested, 0);
}

TEST(Settings, SaveWritesTheKeysInOrderAndOnlyOnChange) {
    TempFolder dir;
    std::string name = dir.file("Zolk.ini");
    Settings s;
    Str savedArgs = programArgumentsText;
    programArgumentsText.assignText("");
    // The file does not exist yet, so this fills the record with defaults for the first save.
    loadSettings(s, 1, name.c_str());
    std::strcpy(s.Source, "http://mirror.example/drweb/");
    s.Sources.assignText("a|b");
    ASSERT_TRUE(saveSettings(s, name.c_str()));
    std::string text = TempFolder::read(name);
    // `rfind` with position 0 can match at the start only, so this tests that the file begins with
    // these lines.
    EXPECT_EQ(text.rfind("[Zolk]\r\nLanguage=\r\nBoot=0\r\nAutoUpdate=0\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nSource=http://mirror.example/drweb/\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nShareTimeout=2\r\nSources=a|b\r\n"), std::string::npos);
    // Empty optional keys are left out.
    EXPECT_EQ(text.find("Agent="), std::string::npos);
    EXPECT_EQ(text.find("AllowUnsignedUpd="), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // Reloading and saving unchanged does not rewrite the file.
    platform::FileTime old = 130000000000000000ULL;
    // Writes the same bytes back with an old time stamp. If the later save rewrote the file, its
    // time would jump to the present.
    Str current;
    current.readFile(name.c_str());
    current.writeFile(name.c_str(), &old);
    Settings again;
    loadSettings(again, 1, name.c_str());
    EXPECT_STREQ(again.Sources.chars, "a|b");
    ASSERT_TRUE(saveSettings(again, name.c_str()));
    platform::FileTime now = 0;
    ASSERT_TRUE(platform::fileLastWriteTime(name.c_str(), now));
    // File times count 100-nanosecond units; dividing by 10000000 compares whole seconds, so a
    // file system that stores coarser fractions does not fail the test.
    EXPECT_EQ(now / 10000000, old / 10000000);
    programArgumentsText = savedArgs;
}

// A directory placed at Zolk.ini.Zolk makes the save fail. The save must report that and leave the
// bytes of Zolk.ini as they were, not a truncated or half-written file.
TEST(Settings, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    TempFolder dir;
    std::string old = ini("Source=http://old.example/\r\n");
    Loaded l(dir, &old, "", 1);
    std::string name = dir.file("Zolk.ini");
    std::filesystem::create_directory(name + ".Zolk");
    std::strcpy(l.s.Source, "http://new.example/");
    EXPECT_FALSE(saveSettings(l.s, name.c_str()));
    EXPECT_EQ(TempFolder::read(name), old);
}

TEST(Settings, OddFilesLoadWithoutHarm) {
    TempFolder dir;
    std::string garbage;
    // 7919 is odd, so its multiples run through all 256 byte values, nulls and control characters
    // included, before repeating. The text is the same on each run.
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>((i * 7919) & 0xFF);
    // Besides the garbage: reversed, CR-only and LF-only line ends, a huge value, and a number too
    // large for 32 bits.
    std::string files[] = {garbage,
                           "\n\rSource=a\n\r",
                           "[Zolk]\rSource=cr\r",
                           "[Zolk]\nSource=lf\n",
                           ini("Source=" + std::string(100000, 'y')),
                           ini("LogLimit=99999999999")};
    for (const auto& f : files) {
        // The arguments hold a quote that is never closed, so the switch parser meets its end of
        // text inside quotes.
        Loaded l(dir, &f, " \"/GO");
        EXPECT_LE(std::strlen(l.s.Source), 259u);
    }
}
