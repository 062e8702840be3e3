// The "steps" command of zolkdriver: runs its arguments as dialog steps, in order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Commands.h"
#include "DialogSteps.h"
#include "DriverHelpers.h"

// Helpers the step files share.
int number(const std::string& text) {
    return std::atoi(text.c_str());
}

HWND waitFor(HWND (*find)(), int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (HWND window = find()) return window;
        Sleep(100);
    }
    return nullptr;
}

bool printGeometry(HWND window, std::string& why) {
    RECT r;
    if (!window || !GetWindowRect(window, &r)) return why = "no window", false;
    std::printf("geometry %ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return true;
}

void press(HWND button) {
    SendMessageA(button, BM_CLICK, 0, 0);
}

namespace {

bool sleepCommand(const Arguments& a, std::string&) {
    Sleep(static_cast<DWORD>(number(a[1])));
    return true;
}

bool menuCommand(const Arguments& a, std::string& why) {
    HWND window = findZolkWindow(20000);
    if (!window) return why = "no main window", false;
    PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(number(a[1])), 0);
    return true;
}

// For commands that open no window: returns once the program has handled
// it, so a later step cannot overtake it (a sent message is handled before
// the posted ones still queued).
bool menuNowCommand(const Arguments& a, std::string& why) {
    HWND window = findZolkWindow(20000);
    if (!window) return why = "no main window", false;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_COMMAND, static_cast<WPARAM>(number(a[1])), 0, SMTO_NORMAL,
                             20000, &result))
        return why = "the command was not handled within 20 s", false;
    return true;
}

const Step generalSteps[] = {
    {"sleep", 1, sleepCommand},      // sleep|MILLISECONDS
    {"menu", 1, menuCommand},        // menu|COMMAND: a tray menu command to the main window
    {"menu-now", 1, menuNowCommand}, // menu-now|COMMAND: the same, waiting until handled
    {nullptr, 0, nullptr},
};

const Step* findStep(const std::string& name) {
    for (const Step* table : {generalSteps, sheetSteps, progressSteps})
        for (const Step* c = table; c->name; ++c)
            if (name == c->name) return c;
    return nullptr;
}

int runSteps(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        // The last part takes the rest of the text, "|" and all.
        std::string text = argv[i];
        std::size_t bar = text.find('|');
        const Step* command = findStep(text.substr(0, bar));
        Arguments parts{text.substr(0, bar)};
        while (command && bar != std::string::npos &&
               static_cast<int>(parts.size()) < command->argumentCount) {
            std::size_t next = text.find('|', bar + 1);
            parts.push_back(text.substr(bar + 1, next == std::string::npos ? std::string::npos
                                                                           : next - bar - 1));
            bar = next;
        }
        if (command && bar != std::string::npos) parts.push_back(text.substr(bar + 1));
        if (!command || static_cast<int>(parts.size()) != command->argumentCount + 1) {
            std::printf("bad command: %s\n", argv[i]);
            return 2;
        }
        std::string why;
        if (!command->run(parts, why)) {
            std::printf("FAILED %s: %s\n", argv[i], why.c_str());
            return 1;
        }
        std::printf("ok %s\n", argv[i]);
        std::fflush(stdout);
    }
    return 0;
}

const Command commands[] = {
    {"steps", "STEP... (menu|ID, wait-sheet, page|N, click|ID, text|ID|TEXT, expect-...)",
     runSteps},
};

} // namespace

std::span<const Command> dialogCommands() {
    return commands;
}
