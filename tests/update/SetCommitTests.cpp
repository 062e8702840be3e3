// The journalled commit of the installed set: cut at every step (natively in
// a child process that ends itself there), then recovered as the next start
// would, with no network; rollback and a second rollback; planted journals and
// manifests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/Paths.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"
#include "update/methods/SetCommit.h"
#include "update/methods/StagedSet.h"

namespace {

using Files = std::map<std::string, std::string>;

// An anti-virus folder: its installed files, and a cycle's staged changes.
class BaseFolder {
  public:
    TempFolder root;

    void install(const Files& files) const {
        for (const auto& [name, bytes] : files)
            root.write(name, bytes);
    }
    void stage(const Files& files) const {
        for (const auto& [name, bytes] : files)
            root.write(name + tempSuffix, bytes);
    }
    // Every file directly in the folder (not the generation folders).
    Files installed() const {
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(root.path()))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = TempFolder::read(entry.path().string());
        return files;
    }
    bool has(const std::string& name) const { return std::filesystem::exists(root.file(name)); }
};

const Files oldSet = {{"drweb32.lst", "old list"},
                      {"drwebase.vdb", "old base"},
                      {"drw44401.vdb", "old daily"},
                      {"gone.vdb", "a base the update deletes"}};
const Files newSet = {{"drweb32.lst", "new list"},
                      {"drwebase.vdb", "new base"},
                      {"drw44401.vdb", "old daily"},
                      {"drw44402.vdb", "an added base"}};
const std::vector<SetChange> changes = {{ChangeKind::putStaged, "drweb32.lst"},
                                        {ChangeKind::putStaged, "drwebase.vdb"},
                                        {ChangeKind::putStaged, "drw44402.vdb"},
                                        {ChangeKind::remove, "gone.vdb"}};

// The folder after an update from oldSet to newSet.
void prepare(const BaseFolder& f) {
    f.install(oldSet);
    f.stage({{"drweb32.lst", "new list"},
             {"drwebase.vdb", "new base"},
             {"drw44402.vdb", "an added base"}});
}

#ifndef _WIN32
// The files without the staged copies; only the cut tests below use it.
Files withoutStaged(Files files) {
    for (auto it = files.begin(); it != files.end();) {
        const std::string& name = it->first;
        bool staged = name.size() > 5 && name.compare(name.size() - 5, 5, tempSuffix) == 0;
        it = staged ? files.erase(it) : std::next(it);
    }
    return files;
}
#endif

} // namespace

TEST(SetCommit, CommitsTheWholeSetAndKeepsTheOldOne) {
    BaseFolder f;
    prepare(f);
    ASSERT_EQ(commitSet(f.root.path(), changes), SetCommitted::done);
    EXPECT_EQ(f.installed(), newSet);
    EXPECT_FALSE(f.has(journalName));
    EXPECT_FALSE(f.has(nextPreviousFolderName));
    EXPECT_TRUE(canRollBack(f.root.path()));
}

TEST(SetCommit, RollbackRestoresThePreviousFilesByteForByteAndASecondOneUndoesIt) {
    BaseFolder f;
    int restored = -1;
    EXPECT_EQ(rollBackSet(f.root.path(), restored), SetRolledBack::nothing);
    prepare(f);
    ASSERT_EQ(commitSet(f.root.path(), changes), SetCommitted::done);

    ASSERT_EQ(rollBackSet(f.root.path(), restored), SetRolledBack::done);
    EXPECT_EQ(restored, 4);
    EXPECT_EQ(f.installed(), oldSet);
    ASSERT_EQ(rollBackSet(f.root.path(), restored), SetRolledBack::done);
    EXPECT_EQ(f.installed(), newSet);
    ASSERT_EQ(rollBackSet(f.root.path(), restored), SetRolledBack::done);
    EXPECT_EQ(f.installed(), oldSet);
}

TEST(SetCommit, AKeptGenerationMissingAFileIsNotRolledBackHalfWay) {
    BaseFolder f;
    prepare(f);
    ASSERT_EQ(commitSet(f.root.path(), changes), SetCommitted::done);
    std::filesystem::remove(f.root.file(std::string(previousFolderName) + "/drwebase.vdb"));
    int restored = 0;
    EXPECT_EQ(rollBackSet(f.root.path(), restored), SetRolledBack::failed);
    EXPECT_EQ(f.installed(), newSet);
}

TEST(SetCommit, AnUncommittedStagedSetLeavesNothingBehind) {
    BaseFolder f;
    f.install(oldSet);
    {
        StagedSet staged(f.root.path());
        f.stage({{"drwebase.vdb", "new base"}});
        staged.put("drwebase.vdb");
        staged.remove("gone.vdb");
    }
    EXPECT_EQ(f.installed(), oldSet);
}

// A later change of a name, in any case, takes the place of the earlier one
// (whose staged file goes); other names keep theirs; a discard forgets all.
TEST(SetCommit, ALaterChangeOfANameReplacesTheEarlierOne) {
    BaseFolder f;
    StagedSet staged(f.root.path());
    f.stage({{"DRW44401.VDB", "first"}, {"drw44402.vdb", "kept"}});
    staged.put("DRW44401.VDB");
    staged.put("drw44402.vdb");
    f.stage({{"drw44401.vdb", "second"}});
    staged.put("drw44401.vdb");
    staged.remove("Drw44402.vdb");
    staged.put("drw44402.vdb");
    const std::vector<SetChange> expected = {{ChangeKind::putStaged, "drw44401.vdb"},
                                             {ChangeKind::putStaged, "drw44402.vdb"}};
    ASSERT_EQ(staged.changes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(staged.changes()[i].kind, expected[i].kind);
        EXPECT_EQ(staged.changes()[i].name, expected[i].name);
    }
    EXPECT_FALSE(f.has(std::string("DRW44401.VDB") + tempSuffix));
    staged.discard();
    EXPECT_TRUE(staged.empty());
    staged.put("drw44401.vdb");
    EXPECT_EQ(staged.changes().size(), 1u);
}

#ifndef _WIN32
// A child commits (or rolls back) and ends itself with _exit at step `cut`, as
// a kill or a power cut would leave it; 0 when it finished before that step.
int cutAt(int cut, const std::function<void(const CommitStepHook&)>& run) {
    pid_t child = fork();
    if (child == 0) {
        CommitStepHook hook = [cut](int step) {
            if (step == cut) _exit(42);
        };
        run(hook);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SetCommit, ACutAtEveryStepOfACommitLeavesTheWholeOldOrTheWholeNewSet) {
    bool finished = false;
    for (int cut = 0; !finished && cut < 100; ++cut) {
        BaseFolder f;
        prepare(f);
        std::string folder = f.root.path();
        int code =
            cutAt(cut, [&](const CommitStepHook& hook) { commitSet(folder, changes, hook); });
        ASSERT_TRUE(code == 0 || code == 42) << code;
        finished = code == 0;
        // The next start, with no network: recovery comes first.
        SetRecovered recovered = recoverSet(folder);
        Files after = withoutStaged(f.installed());
        EXPECT_TRUE(after == oldSet || after == newSet) << "cut at step " << cut;
        EXPECT_FALSE(f.has(journalName));
        EXPECT_FALSE(f.has(nextPreviousFolderName));
        if (recovered == SetRecovered::completed) {
            EXPECT_EQ(after, newSet);
        }
        if (after == newSet) {
            int restored = 0;
            ASSERT_EQ(rollBackSet(folder, restored), SetRolledBack::done) << "cut at " << cut;
            EXPECT_EQ(f.installed(), oldSet);
        }
    }
    EXPECT_TRUE(finished);
}

TEST(SetCommit, ACutAtEveryStepOfARollbackLeavesOneWholeSet) {
    bool finished = false;
    for (int cut = 0; !finished && cut < 100; ++cut) {
        BaseFolder f;
        prepare(f);
        std::string folder = f.root.path();
        ASSERT_EQ(commitSet(folder, changes), SetCommitted::done);
        int code = cutAt(cut, [&](const CommitStepHook& hook) {
            int restored = 0;
            rollBackSet(folder, restored, hook);
        });
        finished = code == 0;
        recoverSet(folder);
        Files after = f.installed();
        EXPECT_TRUE(after == oldSet || after == newSet) << "cut at step " << cut;
        // Whichever set is installed, the other is the one to go back to.
        int restored = 0;
        ASSERT_EQ(rollBackSet(folder, restored), SetRolledBack::done) << "cut at step " << cut;
        EXPECT_EQ(f.installed(), after == oldSet ? newSet : oldSet);
    }
    EXPECT_TRUE(finished);
}
#endif

TEST(SetCommit, APlantedJournalOrManifestIsRefusedAndTouchesNothingOutside) {
    struct Case {
        const char* text;
        SetRecovered expected;
    } cases[] = {
        {"[Zolk journal 1]\r\nD ..\\x\r\n", SetRecovered::refused},
        {"[Zolk journal 1]\r\nD ../outside.vdb\r\n", SetRecovered::refused},
        {"[Zolk journal 1]\r\nS sub/x.vdb\r\n", SetRecovered::refused},
        {"[Zolk journal 1]\r\nD Zolk.previous\r\n", SetRecovered::refused},
        {"[Zolk journal 1]\r\nX drwebase.vdb\r\n", SetRecovered::refused},
        {"[Zolk journal 1]\r\nD drwebase.vdb", SetRecovered::refused}, // cut short
        {"[Zolk journal 2]\r\nD drwebase.vdb\r\n", SetRecovered::refused},
        {"", SetRecovered::refused},
    };
    for (const Case& c : cases) {
        TempFolder outer;
        outer.write("outside.vdb", "not ours");
        std::filesystem::create_directory(outer.file("bases"));
        std::filesystem::create_directory(outer.file("bases/Zolk.previous.new"));
        std::string folder = outer.file("bases");
        outer.write("bases/drwebase.vdb", "installed");
        outer.write("bases/x", "x");
        outer.write(std::string("bases/") + journalName, c.text);
        EXPECT_EQ(recoverSet(folder), c.expected) << c.text;
        EXPECT_EQ(TempFolder::read(outer.file("outside.vdb")), "not ours");
        EXPECT_EQ(TempFolder::read(outer.file("bases/drwebase.vdb")), "installed");
        EXPECT_FALSE(std::filesystem::exists(outer.file(std::string("bases/") + journalName)));

        // The same lines as a manifest are nothing to roll back to.
        std::filesystem::create_directory(outer.file("bases/Zolk.previous"));
        std::string manifest = c.text;
        std::size_t word = manifest.find("journal");
        if (word != std::string::npos) manifest.replace(word, 7, "previous");
        outer.write(std::string("bases/Zolk.previous/") + manifestName, manifest);
        EXPECT_FALSE(canRollBack(folder)) << c.text;
        int restored = 0;
        EXPECT_EQ(rollBackSet(folder, restored), SetRolledBack::nothing) << c.text;
        EXPECT_EQ(TempFolder::read(outer.file("outside.vdb")), "not ours");
    }
}
