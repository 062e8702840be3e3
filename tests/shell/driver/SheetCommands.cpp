// Commands on the settings sheet and its current page.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "DialogSteps.h"

namespace {

BOOL CALLBACK findSheetIn(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && FindWindowExA(window, nullptr, "SysTabControl32", nullptr)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND findSheet() {
    HWND found = nullptr;
    EnumWindows(findSheetIn, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND sheet(std::string& why) {
    HWND s = waitFor(findSheet, 20);
    if (!s) why = "no settings sheet";
    return s;
}

HWND pageControl(const std::string& id, std::string& why) {
    HWND s = sheet(why);
    if (!s) return nullptr;
    HWND page = reinterpret_cast<HWND>(SendMessageA(s, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND control = page ? GetDlgItem(page, number(id)) : nullptr;
    if (!control) why = "no control " + id + " on the current page";
    return control;
}

bool expectEqual(const std::string& found, const std::string& wanted, std::string& why) {
    if (found == wanted) return true;
    why = "found \"" + found + "\"";
    return false;
}

BOOL CALLBACK describeWindow(HWND window, LPARAM text) {
    char name[64] = "", title[128] = "";
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, title, sizeof title);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    *reinterpret_cast<std::string*>(text) += std::string("\n  ") + name + " \"" + title +
                                             "\" process " + std::to_string(process) +
                                             (IsWindowVisible(window) ? " visible" : " hidden");
    return TRUE;
}

// The sheet may take long to open on a loaded machine; when it does not
// open at all, the windows that are there tell why.
bool waitSheet(const Arguments&, std::string& why) {
    if (waitFor(findSheet, 60)) return true;
    why = "no settings sheet within 60 s; top-level windows:";
    EnumWindows(describeWindow, reinterpret_cast<LPARAM>(&why));
    return false;
}

bool noSheet(const Arguments&, std::string& why) {
    for (int i = 0; i < 50; ++i) {
        if (!findSheet()) return true;
        Sleep(100);
    }
    return why = "the sheet is still open", false;
}

bool page(const Arguments& a, std::string& why) {
    HWND s = sheet(why);
    if (!s) return false;
    SendMessageA(s, PSM_SETCURSEL, static_cast<WPARAM>(number(a[1])), 0);
    return true;
}

bool click(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (c) press(c);
    return c != nullptr;
}

// Clicks a check box until it shows the wanted state (0, 1, 2).
bool tick(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    for (int i = 0; i < 3; ++i) {
        if (SendMessageA(c, BM_GETCHECK, 0, 0) == number(a[2])) return true;
        press(c);
    }
    return expectEqual(std::to_string(SendMessageA(c, BM_GETCHECK, 0, 0)), a[2], why);
}

bool text(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (c) SendMessageA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a[2].c_str()));
    return c != nullptr;
}

// Puts TEXT in place of the whole text as a paste would: the edit's limit applies.
bool paste(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    SendMessageA(c, EM_SETSEL, 0, -1);
    SendMessageA(c, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(a[2].c_str()));
    return true;
}

// Clicks without waiting for the click's handling, which may open a modal box.
bool clickAsync(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (c) PostMessageA(c, BM_CLICK, 0, 0);
    return c != nullptr;
}

BOOL CALLBACK findMessageBoxIn(HWND window, LPARAM found) {
    char name[16] = "";
    if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof name) &&
        lstrcmpA(name, "#32770") == 0 && GetDlgItem(window, 0xFFFF) &&
        !FindWindowExA(window, nullptr, "SysTabControl32", nullptr)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND findMessageBox() {
    HWND found = nullptr;
    EnumWindows(findMessageBoxIn, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Waits for a message box whose text begins with TEXT and closes it with OK.
bool messageBox(const Arguments& a, std::string& why) {
    HWND box = waitFor(findMessageBox, 20);
    if (!box) return why = "no message box", false;
    std::string found = windowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    if (found.compare(0, a[1].size(), a[1]) == 0) return true;
    return why = "found \"" + found + "\"", false;
}

bool messageBoxGeometry(const Arguments&, std::string& why) {
    return printGeometry(waitFor(findMessageBox, 20), why);
}

// Chooses the combo box item that begins with TEXT, as the user's choice would.
bool select(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    if (SendMessageA(c, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(a[2].c_str())) == CB_ERR)
        return why = "no item " + a[2], false;
    SendMessageA(GetParent(c), WM_COMMAND, MAKEWPARAM(number(a[1]), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(c));
    return true;
}

bool expectText(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    return c && expectEqual(windowText(c), a[2], why);
}

// The text begins with BEGINNING and does not hold ABSENT.
bool expectTextLike(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    std::string text = windowText(c);
    if (text.compare(0, a[2].size(), a[2]) == 0 && text.find(a[3]) == std::string::npos)
        return true;
    return why = "found \"" + text + "\"", false;
}

bool expectEnabled(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    return c && expectEqual(IsWindowEnabled(c) ? "1" : "0", a[2], why);
}

// For a state that follows the update thread (a button grey while a cycle
// runs): polls until it holds, within SECONDS.
bool waitEnabled(const Arguments& a, std::string& why) {
    for (int i = 0, tries = number(a[3]) * 10; i < tries; ++i) {
        HWND c = pageControl(a[1], why);
        if (!c) return false;
        if ((IsWindowEnabled(c) ? "1" : "0") == a[2]) return true;
        Sleep(100);
    }
    return expectEnabled(a, why);
}

bool expectChecked(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    return c && expectEqual(std::to_string(SendMessageA(c, BM_GETCHECK, 0, 0)), a[2], why);
}

bool expectMissing(const Arguments& a, std::string& why) {
    std::string ignored;
    if (!pageControl(a[1], ignored)) return true;
    return why = "control " + a[1] + " exists", false;
}

// The list box's number of lines, optionally waiting for it to settle.
bool expectCount(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    return c && expectEqual(std::to_string(SendMessageA(c, LB_GETCOUNT, 0, 0)), a[2], why);
}

bool expectAtMost(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    LRESULT count = SendMessageA(c, LB_GETCOUNT, 0, 0);
    if (count <= number(a[2])) return true;
    return why = std::to_string(count) + " lines", false;
}

bool expectLine(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    WPARAM index = static_cast<WPARAM>(number(a[2]));
    if (a[2] == "last") index = static_cast<WPARAM>(SendMessageA(c, LB_GETCOUNT, 0, 0) - 1);
    // Asked for in UTF-16: wine hands the ANSI form across processes as UTF-16.
    wchar_t wide[4096] = L"";
    char line[4096] = "";
    if (SendMessageW(c, LB_GETTEXTLEN, index, 0) < 4096) {
        SendMessageW(c, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
        WideCharToMultiByte(CP_ACP, 0, wide, -1, line, sizeof line, nullptr, nullptr);
    }
    return expectEqual(line, a[3], why);
}

bool expectSelected(const Arguments& a, std::string& why) {
    HWND c = pageControl(a[1], why);
    if (!c) return false;
    LRESULT selected = SendMessageA(c, LB_GETCURSEL, 0, 0);
    std::string wanted = a[2];
    if (wanted == "last") wanted = std::to_string(SendMessageA(c, LB_GETCOUNT, 0, 0) - 1);
    return expectEqual(std::to_string(selected), wanted, why);
}

// The sheet's own parts: caption, buttons 1, 2, 12321.
bool expectSheetText(const Arguments& a, std::string& why) {
    HWND s = sheet(why);
    if (!s) return false;
    HWND c = a[1] == "caption" ? s : GetDlgItem(s, number(a[1]));
    return c && expectEqual(windowText(c), a[2], why);
}

bool expectSheetEnabled(const Arguments& a, std::string& why) {
    HWND s = sheet(why);
    HWND c = s ? GetDlgItem(s, number(a[1])) : nullptr;
    return c && expectEqual(IsWindowEnabled(c) ? "1" : "0", a[2], why);
}

bool pressSheet(const Arguments& a, std::string& why) {
    HWND s = sheet(why);
    HWND c = s ? GetDlgItem(s, number(a[1])) : nullptr;
    if (!c) return why = "no sheet button " + a[1], false;
    press(c);
    return true;
}

// Opens the source menu of the browse button 1006 (right button), checks its
// number of items and the first item's text, then picks the first item with
// the keyboard, or closes the menu with "none".
bool sourceMenu(const Arguments& a, std::string& why) {
    HWND button = pageControl("1006", why);
    if (!button) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(button, &process);
    PostMessageA(button, WM_RBUTTONUP, 0, 0);
    std::vector<MenuItemState> items;
    bool read = readOpenMenu(process, items, 5000);
    HWND popup = waitForWindow("#32768", 0, 2000);
    if (popup && a[3] == "first") {
        PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    } else if (popup) {
        PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    Sleep(500);
    if (!read) return why = "no menu", false;
    if (static_cast<int>(items.size()) != number(a[1]))
        return why = std::to_string(items.size()) + " items", false;
    return expectEqual(items.empty() ? "" : items[0].text, a[2], why);
}

bool sheetGeometry(const Arguments&, std::string& why) {
    HWND s = sheet(why);
    return s && printGeometry(s, why);
}

} // namespace

const Step sheetSteps[] = {
    {"sheet-geometry", 0, sheetGeometry},
    {"source-menu", 3, sourceMenu}, // source-menu|ITEMS|FIRST TEXT|first or none            //
                                    // prints the sheet's place on the screen
    {"wait-sheet", 0, waitSheet},   // the sheet is open
    {"no-sheet", 0, noSheet},       // the sheet has closed
    {"page", 1, page},              // page|INDEX
    {"click", 1, click},            // click|ID
    {"tick", 2, tick},              // tick|ID|STATE
    {"text", 2, text},              // text|ID|TEXT
    {"paste", 2, paste},            // paste|ID|TEXT: as typed, within the edit's limit
    {"click-async", 1, clickAsync}, // click-async|ID: a click that may open a message box
    {"message-box", 1, messageBox}, // message-box|BEGINNING: expects one and closes it
    {"message-box-geometry", 0, messageBoxGeometry},
    {"select", 2, select},                           // select|ID|TEXT
    {"expect-text", 2, expectText},                  // expect-text|ID|TEXT
    {"expect-text-like", 3, expectTextLike},         // expect-text-like|ID|BEGINNING|ABSENT
    {"expect-enabled", 2, expectEnabled},            // expect-enabled|ID|0 or 1
    {"wait-enabled", 3, waitEnabled},                // wait-enabled|ID|0 or 1|SECONDS
    {"expect-checked", 2, expectChecked},            // expect-checked|ID|STATE
    {"expect-missing", 1, expectMissing},            // expect-missing|ID
    {"expect-count", 2, expectCount},                // expect-count|LIST|N
    {"expect-at-most", 2, expectAtMost},             // expect-at-most|LIST|N
    {"expect-line", 3, expectLine},                  // expect-line|LIST|INDEX or last|TEXT
    {"expect-selected", 2, expectSelected},          // expect-selected|LIST|INDEX or last
    {"expect-sheet-text", 2, expectSheetText},       // expect-sheet-text|caption or ID|TEXT
    {"expect-sheet-enabled", 2, expectSheetEnabled}, // expect-sheet-enabled|ID|0 or 1
    {"press", 1, pressSheet},                        // press|1 (OK), 2 (Cancel), 12321 (Apply)
    {nullptr, 0, nullptr},
};
