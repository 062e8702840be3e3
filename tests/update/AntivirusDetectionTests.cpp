/*
 * Checks how the anti-virus's folder, update source and version are found. Detected fills a
 * Settings and runs the folder detection in its constructor, so a test has only to compare the
 * fields afterwards. Registry keys are scoped objects, and their lifetime decides what a detection
 * can see. Tests that need registry values or version resources are skipped where there is no
 * registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/CommandLine.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TempFolder.h"
#include "update/cycle/AntivirusDetection.h"

namespace {

const char* const drwebKey = "SOFTWARE\\IDAVLab\\DRWEB32W";
const char* const updaterKey = "SOFTWARE\\IDAVLab\\DrWebUpdate\\Settings";
const char* const appPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\DrWeb32W.Exe";

struct Detected {
    Settings s;
    Detected(const char* source, const char* destination, int useMethod = 0) {
        std::strcpy(s.Source, source);
        std::strcpy(s.Destination, destination);
        s.UseMethod = useMethod;
        detectAntivirusFolder(s);
    }
};

// Cuts moduleFileName before its last separator, so C:\t\a.exe gives C:\t. The global must hold
// the full path by then.
std::string exeFolder() {
    std::string module = moduleFileName;
    return module.substr(0, module.rfind(platform::pathSeparator()));
}

} // namespace

TEST(AntivirusDetection, RelativeDestinationIsTakenBesideTheProgram) {
    std::strcpy(moduleFileName, platform::moduleFileName().c_str());
    std::string saved = configDirectory;
    // With no configuration folder set, the relative name is resolved against the program's
    // folder. The saved value goes back at the end, since other tests share this global.
    configDirectory[0] = 0;
    Detected d("", "bases");
    EXPECT_EQ(std::string(d.s.Destination), exeFolder() + platform::pathSeparator() + "bases");
    std::strcpy(configDirectory, saved.c_str());
}

TEST(AntivirusDetection, NothingInstalledLeavesTheSettingsEmpty) {
    Detected d("", "");
    EXPECT_STREQ(d.s.Destination, "");
    EXPECT_STREQ(d.s.Source, "");
    // Starts with a text of its own, so that a failed search which still wrote to its argument
    // would show.
    Str version = fromText("keep", true);
    EXPECT_FALSE(detectAntivirusVersion(version));
    EXPECT_STREQ(version.chars, "keep");
}

TEST(AntivirusDetection, RegistryGivesFolderAndSource) {
    if (!registryAvailable()) GTEST_SKIP() << "no registry on this system";
    {
        // A 32-bit anti-virus keeps its keys in the 32-bit view.
        ScopedRegistryKey drweb(drwebKey, true, true);
        drweb.setText("ExePath", "C:\\Program Files\\DrWeb\\drweb32w.exe");
        // This key is made in the process's default view, unlike the one above, so one detection
        // has to find values in both.
        ScopedRegistryKey updater(updaterKey, true, false);
        updater.setText("UpdateUrl", "http://updater/base/");

        Detected found("", "");
        EXPECT_STREQ(found.s.Destination, "C:\\Program Files\\DrWeb");
        EXPECT_STREQ(found.s.Source, "http://updater/base/");

        Detected mirror("", "", 1); // a mirror list is used: no source from the updater
        EXPECT_STREQ(mirror.s.Source, "");

        // Both keys still exist here, yet settings already filled in win over them.
        Detected manual("C:\\src", "D:\\av");
        EXPECT_STREQ(manual.s.Destination, "D:\\av");
        EXPECT_STREQ(manual.s.Source, "C:\\src");
    }
    {
        // The keys of the block above were deleted at its end, so App Paths is the one source
        // left.
        ScopedRegistryKey appPaths(appPathsKey, true, false);
        appPaths.setText("Path", "C:\\DrWeb");
        Detected byAppPath("", "");
        EXPECT_STREQ(byAppPath.s.Destination, "C:\\DrWeb");

        // An ExePath without a backslash gives no folder, and Path is not consulted.
        ScopedRegistryKey drweb(drwebKey, true, false);
        drweb.setText("ExePath", "drweb32w.exe");
        Detected none("", "");
        EXPECT_STREQ(none.s.Destination, "");
    }
}

TEST(AntivirusDetection, VersionFromTheFirstExecutableWithVersionInformation) {
    if (!registryAvailable()) GTEST_SKIP() << "no version resources on this system";
    TempFolder av;
    // Plain text carries no version resource, so the search has to pass this file and go on to
    // spiderml.exe, which gives 433.
    av.write("drweb32w.exe", "no version here");
    std::filesystem::copy_file(exeFolder() + "\\fake_av_433.exe", av.file("spiderml.exe"));
    ScopedRegistryKey drweb(drwebKey, true, true);
    drweb.setText("ExePath", av.file("drweb32w.exe").c_str());

    Str version;
    ASSERT_TRUE(detectAntivirusVersion(version));
    EXPECT_STREQ(version.chars, "433");

    std::string a = exeFolder() + "\\fake_av_444_0_1.exe";
    std::string b = exeFolder() + "\\fake_av_444_1_0.exe";
    // The result orders the first file against the second as -1, 0 or 1; -2 stands apart for a
    // file without version information.
    EXPECT_EQ(compareProductVersions(a.c_str(), b.c_str()), -1);
    EXPECT_EQ(compareProductVersions(b.c_str(), a.c_str()), 1);
    EXPECT_EQ(compareProductVersions(a.c_str(), a.c_str()), 0);
    EXPECT_EQ(compareProductVersions(a.c_str(), av.file("drweb32w.exe").c_str()), -2);
}
