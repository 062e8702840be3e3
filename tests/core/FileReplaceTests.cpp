/*
 * Checks that writeFileReplacing gives a file either its whole new text or leaves the old one
 * intact. The new text passes through a temporary file named after the target with ".Zolk" added,
 * and the tests block that name or look for leftovers under it. They cover a normal replacement,
 * failed writes and two threads saving to one target.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/FileReplace.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"

namespace {

Str text(const char* t) {
    Str s;
    s.assignText(t);
    return s;
}

} // namespace

TEST(FileReplace, ReplacesTheWholeFileWithItsTime) {
    TempFolder dir;
    std::string target = dir.write("drweb32.lst", "old text that is longer than the new one");
    // A read-only target must still be replaced.
    platform::setReadOnly(target.c_str(), true);
    platform::FileTime time = 130000000000000000ULL;

    ASSERT_EQ(writeFileReplacing(text("new"), target.c_str(), &time), 1);
    EXPECT_EQ(TempFolder::read(target), "new");
    platform::FileTime written = 0;
    ASSERT_TRUE(platform::fileLastWriteTime(target.c_str(), written));
    // Both times are divided down to whole seconds, so a file system that drops finer parts still
    // passes.
    EXPECT_EQ(written / 10000000, time / 10000000);
    EXPECT_FALSE(platform::pathExists((target + ".Zolk").c_str()));

    // A file that did not exist is made as well.
    std::string fresh = dir.file("report.txt");
    ASSERT_EQ(writeFileReplacing(text("listed"), fresh.c_str(), nullptr), 1);
    EXPECT_EQ(TempFolder::read(fresh), "listed");
}

TEST(FileReplace, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder dir;
    std::string target = dir.write("Zolk.ini", "[Zolk]\r\nSource=old\r\n");
    // The temporary name is taken by a folder, so the new text cannot be written.
    std::filesystem::create_directory(target + ".Zolk");

    // The result is 0 and the old text stays, because the target is not touched until the
    // temporary file is written.
    EXPECT_EQ(writeFileReplacing(text("[Zolk]\r\nSource=new\r\n"), target.c_str(), nullptr), 0);
    EXPECT_EQ(TempFolder::read(target), "[Zolk]\r\nSource=old\r\n");

    // Into a folder that does not exist nothing is written and nothing is left.
    std::string nowhere = dir.file("missing") + "/Zolk.ini";
    // The missing parent folder must not be created as a side effect.
    EXPECT_EQ(writeFileReplacing(text("x"), nowhere.c_str(), nullptr), 0);
    EXPECT_FALSE(platform::pathExists(dir.file("missing").c_str()));
}

TEST(FileReplace, SavesFromTwoThreadsNeverLeaveATornFile) {
    TempFolder dir;
    std::string target = dir.file("Zolk.ini");
    const std::string a(100000, 'a'), b(100000, 'b');
    std::vector<std::thread> writers;
    for (const std::string* t : {&a, &b}) {
        // The pointer is captured by value because it changes with each round of the loop; the
        // strings and the target it works on outlive the threads, which are joined below.
        writers.emplace_back([&target, t] {
            Str s;
            s.assignText(t->c_str());
            for (int i = 0; i < 20; ++i)
                writeFileReplacing(s, target.c_str(), nullptr);
        });
    }
    for (std::thread& w : writers)
        w.join();
    std::string result = TempFolder::read(target);
    // Either thread may save last, but the file must hold 100000 equal letters: a mixture or a
    // shorter file fails.
    EXPECT_TRUE(result == a || result == b);
}
