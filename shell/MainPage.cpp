// Page 0 of the settings sheet, "Основные": source, proxy, anti-virus folder
// and schedule.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "core/Text.h"
#include "net/Scrambler.h"
#include "settings/LoadedSettings.h"
#include "settings/PageKeys.h"
#include "shell/FolderBrowser.h"
#include "shell/LanguageControls.h"
#include "shell/LockButton.h"
#include "shell/SettingsPages.h"
#include "shell/ShellState.h"
#include "shell/StartupSettings.h"
#include "shell/WindowLooks.h"
#include "shell/resources/resource.h"
#include "update/cycle/BuiltinSources.h"
#include "update/display/SettingsEditing.h"

namespace {

constexpr int antivirusFolderTitle = 1103;
constexpr int sourceFolderTitle = 1104;
// The source menu offers at most this many items, as commands 40000 + i.
constexpr int sourceMenuItems = 15;
// Must stay above 0, which TrackPopupMenu returns when nothing is chosen.
constexpr int firstSourceCommand = 40000;

const int translated[] = {IDC_SOURCE_LABEL,      IDC_SOURCE_BROWSE,      IDC_USE_PROXY,
                          IDC_DESTINATION_LABEL, IDC_DESTINATION_BROWSE, IDC_UPDATE_TXT,
                          IDC_USE_METHOD,        IDC_FTP_PASSIVE,        IDC_BOOT,
                          IDC_AUTO_UPDATE,       IDC_AUTOSTART,          IDC_EXIT_AFTER_UPDATE};

// Pairs check boxes with their settings fields; init shows and apply reads the boxes through this
// one table, so a box added here is covered both ways. It also needs its case in command, or
// clicking it is ignored.
const BoxSetting boxes[] = {
    {IDC_UPDATE_TXT, &Settings::UpdateTXT, false},
    {IDC_USE_PROXY, &Settings::UseProxy, false},
    {IDC_USE_METHOD, &Settings::UseMethod, false},
    {IDC_FTP_PASSIVE, &Settings::FTPPassive, false},
    {IDC_AUTOSTART, &Settings::Autostart, false},
    {IDC_EXIT_AFTER_UPDATE, &Settings::ExitAfterUpdate, false},
    {IDC_BOOT, &Settings::Boot, false},
    {IDC_AUTO_UPDATE, &Settings::AutoUpdate, false},
};
constexpr int boxCount = sizeof boxes / sizeof boxes[0];

// Works out the dependent controls afresh from the current ticks, so it can run at any time after
// the boxes are shown. Ticking the update method greys the source with its lock and browse buttons
// and frees the method list. In service mode the boot and exit boxes stay grey whatever is ticked.
void applyRules(HWND page) {
    bool method = isTicked(page, IDC_USE_METHOD);
    bool service = serviceMode;
    for (int id : {IDC_SOURCE, IDC_SOURCE_LOCK, IDC_SOURCE_BROWSE})
        enable(page, id, !method);
    enable(page, IDC_UPDATE_METHOD, method);
    enable(page, IDC_PROXY, isTicked(page, IDC_USE_PROXY));
    enable(page, IDC_PROXY_LOCK, isTicked(page, IDC_USE_PROXY));
    enable(page, IDC_BOOT, !service);
    enable(page, IDC_UPDATE_INTERVAL, isTicked(page, IDC_AUTO_UPDATE));
    enable(page, IDC_EXIT_AFTER_UPDATE, isTicked(page, IDC_AUTOSTART) && !service);
}

// The item text of a source: the part between the first two double quotes of
// a quoted item, else the item.
std::string menuText(const std::string& item) {
    // `"Main" x` gives `Main`; with no closing quote, `"Main` gives `Main` too.
    if (item.empty() || item[0] != '"') return item;
    std::size_t end = item.find('"', 1);
    return item.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

// The offered sources, up to the first empty item and at most 15.
std::vector<std::string> offeredSources(const Settings& s) {
    // An empty Sources setting falls back to the built-in list.
    const char* list = s.Sources.length ? s.Sources.chars : builtinSources;
    std::vector<std::string> items;
    const char* start = list;
    while (start && static_cast<int>(items.size()) < sourceMenuItems) {
        const char* bar = std::strchr(start, '|');
        std::string item(start, bar ? static_cast<std::size_t>(bar - start) : std::strlen(start));
        // `a||b` offers only `a`, and a list that starts with a bar offers nothing.
        if (item.empty()) break;
        items.push_back(item);
        start = bar ? bar + 1 : nullptr;
    }
    return items;
}

void showSourceMenu(HWND button) {
    HWND page = GetParent(button);
    std::vector<std::string> items = offeredSources(sheetSettings(page));
    if (items.empty()) return;
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < items.size(); ++i)
        AppendMenuA(menu, MF_STRING, firstSourceCommand + i, menuText(items[i]).c_str());
    POINT at;
    GetCursorPos(&at);
    // Without this a popup menu may stay open when the user clicks elsewhere.
    SetForegroundWindow(button);
    int chosen =
        TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
                       at.y, 0, button, nullptr);
    DestroyMenu(menu);
    // 0 means the menu was dismissed; 40002 picks items[2].
    if (chosen < firstSourceCommand) return;
    std::string item = items[static_cast<std::size_t>(chosen - firstSourceCommand)];
    // Only the first two quote marks go, and the text around them is joined: `"abc"de` shows as
    // `abc` in the menu but fills the field with `abcde`.
    if (!item.empty() && item[0] == '"') {
        item.erase(0, 1);
        std::size_t quote = item.find('"');
        if (quote != std::string::npos) item.erase(quote, 1);
    }
    std::string source = trimmed(std::string_view(item));
    // Only a hand-edited list holds a longer item; the field could not keep it.
    if (source.size() > static_cast<std::size_t>(pathBufferSize - 1)) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    SetDlgItemTextA(page, IDC_SOURCE, source.c_str());
}

// Adds the source menu to a right click on the browse button; other messages go on to the original
// procedure. On WM_DESTROY the original runs first, while the subclass is still in place, and its
// result is kept across the removal.
LRESULT CALLBACK browseButtonSubclass(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONUP) {
        showSourceMenu(button);
        return 0;
    }
    if (message == WM_DESTROY) {
        LRESULT result = callOriginal(button, message, wParam, lParam);
        unsubclass(button);
        return result;
    }
    return callOriginal(button, message, wParam, lParam);
}

void init(HWND page, const Settings& s) {
    addLockButton(page, IDC_SOURCE, IDC_SOURCE_LOCK, s);
    addLockButton(page, IDC_PROXY, IDC_PROXY_LOCK, s);
    for (int id : {IDC_SOURCE, IDC_PROXY, IDC_DESTINATION})
        limitAddressEdit(page, id);
    SetDlgItemTextA(page, IDC_SOURCE, s.Source);
    SetDlgItemTextA(page, IDC_PROXY, s.Proxy);
    SetDlgItemTextA(page, IDC_DESTINATION, s.Destination);
    showBoxes(page, s, boxes, boxCount);
    HWND methods = GetDlgItem(page, IDC_UPDATE_METHOD);
    // UpdateMethod is an item's index in this list, and apply reads it back with CB_GETCURSEL, so
    // the order of the items is part of the stored setting.
    SendMessageA(methods, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("UPDATE.DRL"));
    SendMessageA(methods, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zolk.DRL"));
    SendMessageA(methods, CB_SETCURSEL, static_cast<WPARAM>(s.UpdateMethod), 0);
    // Reads the ticks from the page, so it comes after showBoxes, and after the lock buttons are
    // made so that they get their state too.
    applyRules(page);
    // Six characters, so 999999 is the largest interval that can be typed.
    SendDlgItemMessageA(page, IDC_UPDATE_INTERVAL, EM_LIMITTEXT, 6, 0);
    SetDlgItemTextA(page, IDC_UPDATE_INTERVAL, std::to_string(s.UpdateInterval).c_str());
    subclass(GetDlgItem(page, IDC_SOURCE_BROWSE), browseButtonSubclass);
}

// `path` goes in with the edit's present text and comes back as the chosen folder; the edit
// changes only when browseForFolder reports success. Without a title text no dialog opens.
void browse(HWND page, int editId, int titleNumber) {
    char title[MAX_PATH];
    if (!stringText(titleNumber, title, sizeof title)) return;
    char path[MAX_PATH];
    controlText(page, editId, path, sizeof path);
    if (browseForFolder(page, path, title)) SetDlgItemTextA(page, editId, path);
}

// Scrambles the credentials in the edit's text, taken as a source or as a list of proxies. The
// edit and the page's changed state are touched only when something was scrambled and the result
// still fits the field.
void lock(HWND page, int editId, bool source) {
    char text[MAX_PATH];
    controlText(page, editId, text, sizeof text);
    Str value = fromText(text, true);
    int changed = source ? scrambleSourceCredentials(value) : scrambleProxyList(value);
    if (!changed || !lockedAddressFits(page, value)) return;
    SetDlgItemTextA(page, editId, value.chars);
    pageChanged(page);
}

void command(HWND page, int id, int code) {
    if (code == EN_CHANGE || code == CBN_SELCHANGE) {
        pageChanged(page);
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_DESTINATION_BROWSE:
        browse(page, IDC_DESTINATION, antivirusFolderTitle);
        break;
    case IDC_SOURCE_BROWSE:
        browse(page, IDC_SOURCE, sourceFolderTitle);
        break;
    case IDC_SOURCE_LOCK:
        lock(page, IDC_SOURCE, true);
        break;
    case IDC_PROXY_LOCK:
        lock(page, IDC_PROXY, false);
        break;
    // The rules run for each of these boxes, although only some of them decide the state of other
    // controls.
    case IDC_UPDATE_TXT:
    case IDC_FTP_PASSIVE:
    case IDC_BOOT:
    case IDC_EXIT_AFTER_UPDATE:
    case IDC_USE_METHOD:
    case IDC_AUTO_UPDATE:
    case IDC_AUTOSTART:
    case IDC_USE_PROXY:
        applyRules(page);
        pageChanged(page);
        break;
    default:
        break;
    }
}

void apply(HWND page) {
    // The page's values; savePageKeys takes only this page's keys from it.
    LoadedSettings edited(1);
    Settings& s = edited.values;
    takeBoxes(page, s, boxes, boxCount);
    s.UpdateMethod =
        static_cast<std::int32_t>(SendDlgItemMessageA(page, IDC_UPDATE_METHOD, CB_GETCURSEL, 0, 0));
    s.UpdateInterval = controlNumber(page, IDC_UPDATE_INTERVAL);
    // limitAddressEdit keeps typed text to pathBufferSize - 1 characters, which leaves room for
    // the terminator.
    controlText(page, IDC_SOURCE, s.Source, pathBufferSize);
    controlText(page, IDC_PROXY, s.Proxy, pathBufferSize);
    controlText(page, IDC_DESTINATION, s.Destination, pathBufferSize);
    savePageKeys(SettingsPage::main, s);
    // The start-up shortcut and the update timer take effect at once.
    applySettings(false, 0);
}

// The null stands where the log page names its `activated` step; this page has none.
const PageDefinition definition{
    0, translated, sizeof translated / sizeof translated[0], init, command, apply, nullptr};

} // namespace

INT_PTR CALLBACK mainPageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return pageProcedure(definition, window, message, wParam, lParam);
}
