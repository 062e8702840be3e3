#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts/Texts.h"
#include "net/Scrambler.h"
#include "tests/support/TempFolder.h"
#include "update/display/ProgressText.h"
#include "update/display/SettingsEditing.h"

TEST(SettingsEditing, JoinedItemsAreTrimmedAndShownOnce) {
    using Items = std::vector<std::string>;
    EXPECT_EQ(joinedItems(" C:\\Share |c:\\share|ftp://h/\t|", "|"),
              (Items{"C:\\Share", "ftp://h/"}));
    EXPECT_EQ(joinedItems("line one\r\nLINE ONE\r\n\r\nline two\r\n", "\r\n"),
              (Items{"line one", "line two"}));
    EXPECT_TRUE(joinedItems("", "|").empty());
}

TEST(SettingsEditing, DestinationEntries) {
    TempFolder dir;
    std::string file = dir.write("report.txt", "x");
    struct Case {
        std::string typed;
        bool accepted;
        std::string entry;
    };
    const Case cases[] = {
        {"  " + dir.path() + "  ", true, dir.path()},
        {"ftp://user:secret@127.0.0.1/drweb/", true, "ftp://user:secret@127.0.0.1/drweb/"},
        {"http://127.0.0.1/drweb/", false, ""},
        {"ftp://127.0.0.1/a|b", false, ""},
        {dir.path() + "|", false, ""},
        {file, false, ""},                // a file, not a folder
        {dir.file("missing"), false, ""}, // no such folder
        {" \t", false, ""},
    };
    for (const Case& c : cases) {
        std::string entry = "unchanged";
        EXPECT_EQ(acceptDestinationEntry(c.typed.c_str(), entry), c.accepted) << c.typed;
        EXPECT_EQ(entry, c.accepted ? c.entry : "unchanged") << c.typed;
    }
}

TEST(SettingsEditing, SourceLockKeepsTheArchivePrefix) {
    struct Case {
        const char* source;
        const char* prefix;
    };
    for (Case c : {Case{"http://u:p@host/drweb/", ""}, Case{"ZIP-http://u:p@host/drweb/", "ZIP-"},
                   Case{"zip--ftp://u:p@host/drweb/", "zip--"}}) {
        Str source = fromText(c.source, true);
        ASSERT_EQ(scrambleSourceCredentials(source), 1) << c.source;
        std::string text = source.chars;
        EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        EXPECT_EQ(text.find("u:p@"), std::string::npos) << text;
        EXPECT_NE(text.find("@host/drweb/"), std::string::npos) << text;
        // Pressing the lock again changes nothing.
        Str again = fromText(source.chars, true);
        scrambleSourceCredentials(again);
        EXPECT_STREQ(again.chars, source.chars);
    }
    for (const char* unchanged : {"C:\\bases\\", "http://host/drweb/", "zip-"}) {
        Str source = fromText(unchanged, true);
        EXPECT_EQ(scrambleSourceCredentials(source), 0) << unchanged;
        EXPECT_STREQ(source.chars, unchanged);
    }
}

TEST(ProgressText, SecondLineIsTheMessagesPlaceOnlyWithShowPathExactlyOne) {
    selectLanguage("");
    struct Case {
        ProgressKind kind;
        const char* place;
        const char* showPath;
        const char* want;
    };
    const Case cases[] = {
        {ProgressKind::fetching, "http://src/", "1",
         "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0 drweb32.vdb\r\nhttp://src/"},
        {ProgressKind::fetching, "http://src/", "yes",
         "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0 drweb32.vdb"},
        {ProgressKind::sending, "C:\\DrWeb\\", "1",
         "\xCE\xF2\xF1\xFB\xEB\xEA\xE0 drweb32.vdb\r\nC:\\DrWeb\\"},
        {ProgressKind::connecting, "", "1",
         "\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5 \xF1 drweb32.vdb"},
        {ProgressKind::fetchingFrom, "zip folder", "1",
         "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0 drweb32.vdb\r\nzip folder"},
        // A place with credentials, from whatever sender, shows without them.
        {ProgressKind::fetching, "ftp://user:secret@mirror/bases/", "1",
         "\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0 drweb32.vdb\r\nftp://mirror/bases/"},
    };
    for (const Case& c : cases) {
        ProgressMessage m{c.kind, "drweb32.vdb", "zip folder", c.place};
        EXPECT_EQ(progressText(m, c.showPath), c.want);
    }
    ProgressMessage searching{ProgressKind::searching, "", "", ""};
    EXPECT_EQ(progressText(searching, "1").rfind("\xCF\xEE\xE8\xF1\xEA", 0), 0u);
}
