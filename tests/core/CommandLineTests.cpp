/*
 * Checks how switches are found in the argument text and how the /dir: switch becomes the
 * configuration directory. The helpers read and write process-wide variables, so each test sets
 * the text, calls a helper and looks at its result or at configDirectory. The old argument text is
 * put back afterwards to keep the tests independent.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CommandLine.h"
#include "platform/Process.h"
#include "tests/support/TempFolder.h"

namespace {
// Sets the arguments the helpers scan, restoring them afterwards.
class Arguments {
  public:
    // The old text is saved before it is overwritten, and the destructor restores it even when an
    // ASSERT leaves the test early.
    explicit Arguments(const char* text) : saved_(programArgumentsText) {
        programArgumentsText.assignText(text);
    }
    ~Arguments() { programArgumentsText = saved_; }

  private:
    Str saved_;
};
} // namespace

TEST(CommandLine, FindSwitch) {
    // A switch matches as a prefix, so /GOOD and even C:/GOAL count as /GO. A dash stands for the
    // slash, and text in double quotes is skipped, also when the closing quote is absent.
    struct Case {
        const char* args;
        const char* name;
        bool caseSensitive;
        bool found;
    } cases[] = {{" /GO", "/GO", false, true},       {" -go", "/GO", false, true},
                 {" -go", "/GO", true, false},       {" /GOOD", "/GO", false, true},
                 {" C:/GOAL", "/GO", false, true},   {" \"/NL\"", "/NL", false, false},
                 {" '/NL' /nl", "/NL", false, true}, {" \"/NL", "/NL", false, false},
                 {" -nl", "/NL", false, true},       {"", "/GO", false, false},
                 {" /N", "/NL", false, false}};
    for (const auto& c : cases) {
        Arguments a(c.args);
        EXPECT_EQ(findSwitch(c.name, c.caseSensitive, nullptr) != 0, c.found) << c.args;
    }
    Arguments a(" /dir:here /GO");
    const char* after = nullptr;
    // The out pointer lands just past the matched name, where the switch's value begins, and runs
    // on to the end of the text.
    ASSERT_TRUE(findSwitch("/dir:", false, &after));
    EXPECT_STREQ(after, "here /GO");
}

TEST(CommandLine, ResolveConfigDirectory) {
    TempFolder dir;
    std::string expected = dir.path() + platform::pathSeparator();
    {
        Arguments a((" /dir:\"" + dir.path() + "\" /GO").c_str());
        resolveConfigDirectory();
        EXPECT_EQ(std::string(configDirectory), expected);
    }
    {
        Arguments a((" /DIR:" + dir.path() + "  /GO").c_str());
        resolveConfigDirectory();
        EXPECT_EQ(std::string(configDirectory), expected);
    }
    {
        // The block before left a valid directory, so an empty result here shows that a missing
        // folder clears the old value.
        Arguments a((" /dir:" + dir.file("missing")).c_str());
        resolveConfigDirectory();
        EXPECT_STREQ(configDirectory, "");
    }
    {
        Arguments a(" /dir:");
        resolveConfigDirectory();
        EXPECT_STREQ(configDirectory, "");
    }
}

TEST(CommandLine, ProgramArgumentsSkipsTheProgramName) {
    // The real process command line: the test program's name is skipped.
    Str saved = programArgumentsText;
    programArguments();
    std::string args = programArgumentsText.chars;
    EXPECT_EQ(args.find("core_tests"), std::string::npos) << args;
    // Reached even if the check above fails, since EXPECT does not leave the test.
    programArgumentsText = saved;
}
