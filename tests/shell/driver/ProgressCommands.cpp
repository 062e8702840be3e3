// Commands on the progress window.
#include "DialogSteps.h"

namespace {

// The progress window: the top-level window with the progress bar 1061.
BOOL CALLBACK findProgressIn(HWND window, LPARAM found) {
    HWND bar = GetDlgItem(window, 1061);
    char name[64] = "";
    if (IsWindowVisible(window) && bar && GetClassNameA(bar, name, sizeof name) &&
        lstrcmpiA(name, "msctls_progress32") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND findProgress() {
    HWND found = nullptr;
    EnumWindows(findProgressIn, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool waitProgress(const Arguments& a, std::string& why) {
    if (waitFor(findProgress, number(a[1]))) return true;
    return why = "no progress window", false;
}

bool noProgress(const Arguments& a, std::string& why) {
    for (int i = 0; i < number(a[1]) * 10; ++i) {
        if (!findProgress()) return true;
        Sleep(100);
    }
    return why = "the progress window is shown", false;
}

// Waits up to 20 s for the message to begin with TEXT.
bool expectProgressText(const Arguments& a, std::string& why) {
    std::string found;
    for (int i = 0; i < 200; ++i) {
        if (HWND w = findProgress()) {
            found = windowText(GetDlgItem(w, 1040));
            if (found.compare(0, a[1].size(), a[1]) == 0) return true;
        }
        Sleep(100);
    }
    return why = "found \"" + found + "\"", false;
}

bool expectProgressLines(const Arguments& a, std::string& why) {
    HWND w = findProgress();
    if (!w) return why = "no progress window", false;
    std::string text = windowText(GetDlgItem(w, 1040));
    int lines = text.find("\r\n") == std::string::npos ? 1 : 2;
    if (lines == number(a[1])) return true;
    return why = "found \"" + text + "\"", false;
}

// Waits up to 20 s for the message's second line to be TEXT.
bool expectProgressPlace(const Arguments& a, std::string& why) {
    std::string found;
    for (int i = 0; i < 200; ++i) {
        if (HWND w = findProgress()) {
            found = windowText(GetDlgItem(w, 1040));
            std::size_t end = found.find("\r\n");
            if (end != std::string::npos && found.substr(end + 2) == a[1]) return true;
        }
        Sleep(100);
    }
    return why = "found \"" + found + "\"", false;
}

bool pressProgress(const Arguments& a, std::string& why) {
    HWND w = waitFor(findProgress, 20);
    if (!w) return why = "no progress window", false;
    press(GetDlgItem(w, number(a[1])));
    return true;
}

// Moves the window as a drag would; the window keeps itself near the screen.
bool moveProgress(const Arguments& a, std::string& why) {
    HWND w = waitFor(findProgress, 20);
    if (!w) return why = "no progress window", false;
    SetWindowPos(w, nullptr, number(a[1]), number(a[2]), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool expectProgressAt(const Arguments& a, std::string& why) {
    HWND w = waitFor(findProgress, 20);
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return why = "no progress window", false;
    if (r.left == number(a[1]) && r.top == number(a[2])) return true;
    return why = "at " + std::to_string(r.left) + "," + std::to_string(r.top), false;
}

bool progressGeometry(const Arguments&, std::string& why) {
    return printGeometry(waitFor(findProgress, 20), why);
}

} // namespace

const Step progressSteps[] = {
    {"progress-geometry", 0, progressGeometry},
    {"move-progress", 2, moveProgress},          // move-progress|X|Y
    {"expect-progress-at", 2, expectProgressAt}, // expect-progress-at|X|Y: its top left corner //
                                                 // prints the window's place on the screen
    {"wait-progress", 1, waitProgress},          // wait-progress|SECONDS
    {"no-progress", 1, noProgress},              // no-progress|SECONDS: none shown for so long
    {"expect-progress-text", 1, expectProgressText},   // expect-progress-text|BEGINNING
    {"expect-progress-lines", 1, expectProgressLines}, // expect-progress-lines|1 or 2
    {"expect-progress-place", 1, expectProgressPlace}, // expect-progress-place|SECOND LINE
    {"press-progress", 1, pressProgress},              // press-progress|1056 (stop) or 1057 (hide)
    {nullptr, 0, nullptr},
};
