#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "DriverHelpers.h"

// "zolkdriver steps STEP..." drives the settings sheet and the progress window
// of a running zolk.exe, as a user would, by window messages: each argument is
// one step, its parts separated by "|" (the last part takes the rest of the
// argument, "|" included), e.g.
//   "menu|40006" wait-sheet "page|2" "text|1019|C:\Share" "click|1020"
// A step that fails prints why; the driver then ends with exit code 1.

using Arguments = std::vector<std::string>;

struct Step {
    const char* name;
    int argumentCount;
    // True on success; on failure `why` says what was found instead.
    bool (*run)(const Arguments& arguments, std::string& why);
};

// The steps of one group, in a table ended by a null name.
extern const Step sheetSteps[];
extern const Step progressSteps[];

// Shared helpers.
int number(const std::string& text);
// Waits up to `seconds` for `find` to give a window.
HWND waitFor(HWND (*find)(), int seconds);
// Prints "geometry WxH+X+Y" of the window's screen rectangle (for screenshots).
bool printGeometry(HWND window, std::string& why);
// Presses a button as a click would.
void press(HWND button);
