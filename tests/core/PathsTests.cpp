/*
 * Checks path handling: telling URLs from local paths, joining, wildcard masks, and replacing or
 * deleting files. Expected values depend on the platform's separator, which is read once into sep.
 * Tests that touch files work in a TempFolder, and the directory test swaps the process-wide path
 * buffers and puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/CommandLine.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/support/TempFolder.h"

namespace {
const char sep = platform::pathSeparator();
std::string local(std::string path) {
    for (char& c : path)
        if (c == '\\' || c == '/') c = sep;
    return path;
}
} // namespace

TEST(Paths, LooksLikeUrl) {
    // The position of the backslash matters: at index 5 in "bases\" the text is local, at index 8
    // in "abcdefgh\x" it counts as a URL. Empty text counts as a URL as well.
    struct Case {
        const char* text;
        bool url;
    } cases[] = {{"ftp://ftp.example.com/pub", true},
                 {"http://host/x", true},
                 {"zip-http://host/a.zip", true},
                 {"abcdefgh\\x", true},
                 {"C:\\x", false},
                 {"\\\\srv\\share", false},
                 {"bases\\", false},
                 {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeUrl(c.text), c.url) << c.text;
    // Local paths by their start count natively only; on Windows the backslash rule decides.
    bool native = sep == '/';
    for (const char* p : {"/srv/mirror", "./bases", "../bases", "~/bases"})
        EXPECT_EQ(looksLikeUrl(p), !native) << p;
}

TEST(Paths, AddSeparator) {
    char path[pathBufferSize];
    std::strcpy(path, "C:\\x");
    addSeparator(path);
    EXPECT_STREQ(path, sep == '\\' ? "C:\\x\\" : "C:\\x/");
    std::strcpy(path, "ftp://host/dir");
    addSeparator(path);
    EXPECT_STREQ(path, "ftp://host/dir/");
    // A second call must not double the separator.
    addSeparator(path);
    EXPECT_STREQ(path, "ftp://host/dir/");
    if (sep == '\\') {
        std::strcpy(path, "C:\\x\\");
        addSeparator(path);
        EXPECT_STREQ(path, "C:\\x\\");
    } else {
        std::strcpy(path, "/srv/x");
        addSeparator(path);
        EXPECT_STREQ(path, "/srv/x/");
    }
    Str url = fromText("http://h", true);
    addSeparator(url);
    EXPECT_STREQ(url.chars, "http://h/");
    // A full buffer is left alone rather than overrun.
    std::memset(path, 'a', pathBufferSize - 1);
    // With pathBufferSize - 1 characters and the zero, no byte is left for a separator.
    path[pathBufferSize - 1] = 0;
    addSeparator(path);
    EXPECT_EQ(std::strlen(path), static_cast<std::size_t>(pathBufferSize - 1));
}

TEST(Paths, CommitTempFileReplacesReadOnlyTarget) {
    TempFolder dir;
    std::string final = dir.write("base.vdb", "old");
    platform::setReadOnly(final.c_str(), true);
    std::string temp = dir.write("base.vdb.Zolk", "new");
    char buffer[pathBufferSize];
    // commitTempFile rewrites the path in place, so it gets a writable copy and temp keeps the
    // original name for the later checks.
    std::strcpy(buffer, temp.c_str());

    // A second argument of 0 changes neither the files nor the buffer.
    EXPECT_EQ(commitTempFile(buffer, 0), 0);
    EXPECT_STREQ(buffer, temp.c_str());
    EXPECT_EQ(TempFolder::read(final), "old");
    EXPECT_EQ(TempFolder::read(temp), "new");

    // On success the ".Zolk" ending is cut from the buffer, which then names the final file. The
    // old read-only file has been replaced and the temporary one is gone.
    EXPECT_NE(commitTempFile(buffer, 1), 0);
    EXPECT_STREQ(buffer, final.c_str());
    EXPECT_EQ(TempFolder::read(final), "new");
    EXPECT_FALSE(platform::fileExists(temp.c_str()));
}

TEST(Paths, AppendTempSuffix) {
    char buffer[pathBufferSize] = "drweb32.vdb";
    appendTempSuffix(buffer);
    EXPECT_STREQ(buffer, "drweb32.vdb.Zolk");
}

TEST(Paths, DeleteMatching) {
    TempFolder dir;
    dir.write("a.vdb", "1");
    dir.write("b.VDB", "2");
    dir.write("c.txt", "3");
    std::string ro = dir.write("d.vdb", "4");
    platform::setReadOnly(ro.c_str(), true);
    // A folder whose name fits the mask must survive; only files are deleted.
    std::filesystem::create_directory(dir.file("e.vdb"));

    std::set<std::string> deleted;
    EXPECT_EQ(
        deleteMatching(dir.file("*.vdb").c_str(), [&](const char* name) { deleted.insert(name); }),
        1);
    // The callback receives bare names without the folder. The read-only d.vdb is among them, and
    // b.VDB shows that the mask ignores case.
    EXPECT_EQ(deleted, (std::set<std::string>{"a.vdb", "b.VDB", "d.vdb"}));
    EXPECT_TRUE(platform::fileExists(dir.file("c.txt").c_str()));
    EXPECT_TRUE(platform::directoryExists(dir.file("e.vdb").c_str()));
    // Finding nothing to delete still counts as success, and the callback may be null here.
    EXPECT_EQ(deleteMatching(dir.file("*.none").c_str(), nullptr), 1);
    EXPECT_EQ(deleteMatching("*.txt", nullptr), 0); // no folder in the path
}

TEST(Paths, MatchesMask) {
    // Each "?" takes exactly one character: in "drw5001.vdb" the four marks use up "001.", leaving
    // "vdb" against ".vdb". "abxbc" fits "a*bc" only if the star is widened to "bx" after the
    // first "b" fails to lead to "c".
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {{"drweb32.vdb", "*.vdb", true},
                 {"drweb32.vdb", "DRWEB*.VDB", true},
                 {"drw50001.vdb", "drw5????.vdb", true},
                 {"drw5001.vdb", "drw5????.vdb", false},
                 {"name", "*.*", true},
                 {"abc", "a*b*c", true},
                 {"abxbc", "a*bc", true},
                 {"ab", "a*bc", false},
                 {"", "*", true},
                 {"x", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Paths, ProgramDirectoryPrefersConfigDirectory) {
    // Both buffers are shared by the whole process, so their contents are saved here and restored
    // at the end. The checks in between are EXPECT, not ASSERT, so that a failed one does not skip
    // the restore.
    std::string saved = configDirectory;
    std::string module = moduleFileName;
    std::strcpy(moduleFileName, local("/opt/zolk/zolk.exe").c_str());
    std::strcpy(configDirectory, local("/etc/zolk/").c_str());
    char buffer[pathBufferSize];
    programDirectory(buffer, pathBufferSize, true);
    EXPECT_EQ(std::string(buffer), local("/etc/zolk"));
    programDirectory(buffer, pathBufferSize, false);
    EXPECT_EQ(std::string(buffer), local("/opt/zolk"));
    // Size 5 leaves room for four characters and the zero, so the directory is cut to "/opt".
    programDirectory(buffer, 5, false);
    EXPECT_EQ(std::string(buffer), local("/opt"));
    configDirectory[0] = 0;
    programDirectory(buffer, pathBufferSize, true);
    EXPECT_EQ(std::string(buffer), local("/opt/zolk"));
    std::strcpy(configDirectory, saved.c_str());
    std::strcpy(moduleFileName, module.c_str());
}

TEST(Paths, FullPath) {
    TempFolder dir;
    Str out;
    fullPath(out, "sub", dir.path().c_str(), false);
    EXPECT_EQ(std::string(out.chars), dir.file("sub"));
    fullPath(out, dir.file("x").c_str(), "ignored", false);
    EXPECT_EQ(std::string(out.chars), dir.file("x"));
    // With the last argument true, a name that cannot be found empties the result, which held a
    // path until now.
    fullPath(out, "no-such-program-zolk", dir.path().c_str(), true);
    EXPECT_TRUE(out.empty());
}
