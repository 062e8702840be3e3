#pragma once
#include <windows.h>

#include <string>
#include <vector>

// zolkdriver.exe drives a running zolk.exe from outside, as a user would, by
// window messages: each argument is one command, its parts separated by "|"
// (the last part takes the rest of the argument, "|" included), e.g.
//   "menu|40006" wait-sheet "page|2" "text|1019|C:\Share" "click|1020"
// A command that fails prints why; the driver then ends with exit code 1.

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    int argumentCount;
    // True on success; on failure `why` says what was found instead.
    bool (*run)(const Arguments& arguments, std::string& why);
};

// Commands of one group, in a table ended by a null name.
extern const Command sheetCommands[];
extern const Command progressCommands[];

// Shared helpers.
int number(const std::string& text);
// Waits up to `seconds` for `find` to give a window.
HWND waitFor(HWND (*find)(), int seconds);
// The hidden main window of zolk.exe.
HWND mainWindow();
std::string windowText(HWND window);
// Presses a button as a click would.
void press(HWND button);
