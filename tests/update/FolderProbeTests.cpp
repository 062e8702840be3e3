/*
 * Exercises folderReachable and sameFolder on real temporary folders: the first must return
 * attributes for what exists and the invalid value for what does not, the second must recognise
 * one folder behind two path strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "tests/support/TempFolder.h"
#include "update/cycle/FolderIdentity.h"
#include "update/cycle/FolderReachable.h"

TEST(FolderProbe, ReachableFoldersAndFiles) {
    TempFolder dir;
    std::string file = dir.write("f", "x");
    for (unsigned limit : {0u, 2000u}) {
        std::uint32_t folder = folderReachable(dir.path().c_str(), limit);
        ASSERT_NE(folder, platform::invalidFileAttributes);
        EXPECT_TRUE(folder & platform::attributeDirectory);
        EXPECT_FALSE(folderReachable(file.c_str(), limit) & platform::attributeDirectory);
        EXPECT_EQ(folderReachable(dir.file("missing").c_str(), limit),
                  platform::invalidFileAttributes);
    }
}

TEST(FolderProbe, SameFolderByAnotherPath) {
    TempFolder a, b;
    std::filesystem::create_directory(a.file("sub"));
    // The substr picks the one character that file() puts after the folder's path, so the result
    // leads into sub and back out.
    std::string other = a.file("sub") + (a.file("x").substr(a.path().size(), 1)) + "..";
    EXPECT_TRUE(sameFolder(a.path().c_str(), other.c_str()));
    EXPECT_FALSE(sameFolder(a.path().c_str(), b.path().c_str()));
    EXPECT_FALSE(sameFolder(a.file("missing").c_str(), b.path().c_str()));
    // The probe file is gone afterwards.
    int left = 0;
    platform::listDirectory(a.path().c_str(), [&](const platform::DirectoryEntry& e) {
        // The sub folder made above is still there, so directories add 0.
        left += e.isDirectory ? 0 : 1;
        return true;
    });
    EXPECT_EQ(left, 0);
}
