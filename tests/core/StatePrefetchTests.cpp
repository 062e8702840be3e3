#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/StatePrefetch.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"

namespace {

// `count` files in two folders, a fresh one and a folder in it, taken in
// turns (every third name left absent). The first folder is looked at by
// name, held open; the second by whole paths.
struct Files {
    TempFolder root;
    std::vector<std::string> paths;
    platform::FolderLooks held;
    explicit Files(int count) {
        std::filesystem::create_directory(root.file("zip"));
        for (int i = 0; i < count; ++i) {
            std::string name = (i % 2 ? "zip/base" : "base") + std::to_string(i) + ".vdb";
            paths.push_back(i % 3 == 2 ? root.file(name) : root.write(name, name));
        }
        EXPECT_TRUE(held.open(root.path().c_str()));
    }
    std::vector<StatePrefetch::Target> views() const {
        std::vector<StatePrefetch::Target> targets;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i % 2)
                targets.push_back({paths[i]});
            else
                targets.push_back({paths[i], &held, root.path().size() + 1});
        }
        return targets;
    }
};

} // namespace

// Each item is answered once, with what a look of the walk's own would find,
// and never while a worker holds the file: an item the workers have not
// reached is the caller's, and opens without sharing.
TEST(StatePrefetch, EveryLookIsTheOwnLookOnceAndNeverInTheWay) {
    for (int count : {10, 600}) {
        SCOPED_TRACE(count);
        Files f(count);
        StatePrefetch prefetch;
        prefetch.start(f.views());
        int ahead = 0;
        for (std::size_t i = 0; i < f.paths.size(); ++i) {
            const char* path = f.paths[i].c_str();
            platform::FileState seen, own;
            // The own look after the take: before it, a worker may be at the file.
            const StatePrefetch::Look look = prefetch.take(i, seen);
            const bool present = platform::fileState(path, own);
            switch (look) {
            case StatePrefetch::Look::found:
                EXPECT_TRUE(present) << path;
                EXPECT_TRUE(seen == own) << path;
                ++ahead;
                break;
            case StatePrefetch::Look::missing:
                EXPECT_FALSE(present) << path;
                ++ahead;
                break;
            case StatePrefetch::Look::none:
                // No worker holds it: the walk's look, which opens without
                // sharing on Windows, found what was there.
                EXPECT_EQ(present, i % 3 != 2) << path;
                break;
            }
            EXPECT_EQ(prefetch.take(i, seen), StatePrefetch::Look::none) << "taken twice: " << i;
        }
        platform::FileState unused;
        EXPECT_EQ(prefetch.take(f.paths.size(), unused), StatePrefetch::Look::none);
        // Too few files start no worker at all.
        if (count == 10) {
            EXPECT_EQ(ahead, 0);
        }
    }
}

// A look taken before the program changed any file may show a file as it no
// longer is: none is handed out after one, whoever was first at the file.
TEST(StatePrefetch, NoLookIsHandedOutAfterTheProgramChangedAFile) {
    Files f(600);
    StatePrefetch prefetch;
    prefetch.start(f.views());
    // Time for the workers to look at all of them first (a worker held up
    // longer only leaves items to the caller, which this test would then not
    // tell apart).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        platform::File file;
        ASSERT_TRUE(file.openReadWrite(f.paths[0].c_str(), false, platform::Share::none));
        ASSERT_TRUE(file.writeAt(0, "x", 1));
    }
    platform::FileState seen;
    for (std::size_t i = 0; i < f.paths.size(); ++i)
        ASSERT_EQ(prefetch.take(i, seen), StatePrefetch::Look::none) << i;
}

// Changes of the program while the workers look are never in their way: on
// Windows a look holds the file without sharing, and a delete or a replace of
// that file made meanwhile would fail.
TEST(StatePrefetch, TheProgramsOwnChangesNeverMeetALook) {
    Files f(3000);
    StatePrefetch prefetch;
    prefetch.start(f.views());
    for (std::size_t i = 0; i < f.paths.size(); i += 3) {
        const std::string moved = f.paths[i] + ".Zolk";
        ASSERT_TRUE(platform::renameFile(f.paths[i].c_str(), moved.c_str())) << i;
        ASSERT_TRUE(platform::replaceFile(moved.c_str(), f.paths[i].c_str())) << i;
        ASSERT_TRUE(platform::deleteFile(f.paths[i + 1].c_str())) << i + 1;
    }
}
