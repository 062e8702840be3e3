/*
 * Opens the four-page settings sheet and keeps the state that its pages and other callers reach
 * through `current`. openSettingsDialog loads a record, gives its address to the pages and blocks
 * in PropertySheetA. During that call sheetCallback stores the sheet's handle and installs
 * sheetSubclass, which places and labels the window when it is first shown. A SettingsSheetState
 * must exist before the sheet is opened or queried, because its constructor is what sets
 * `current`.
 */
#include "shell/SettingsSheet.h"

#include <commctrl.h>

#include <cstring>

#include "core/Lines.h"
#include "settings/LoadedSettings.h"
#include "settings/Settings.h"
#include "shell/LanguageControls.h"
#include "shell/LogPage.h"
#include "shell/MainWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsPages.h"
#include "shell/ShellState.h"
#include "shell/TrayIcon.h"
#include "shell/VersionLabel.h"
#include "shell/WindowLooks.h"
#include "shell/resources/resource.h"
#include "update/cycle/BuiltinSources.h"

namespace {

constexpr int sheetCaption = 1105;
// Tab i takes text 1108 + i, so the four titles are 1108 to 1111, in the order of the page
// templates.
constexpr int firstTabTitle = 1108;
const int sheetButtons[] = {IDOK, IDCANCEL, IDC_SHEET_APPLY};

SettingsSheetState* current = nullptr;

// Sees each message before the sheet's original procedure does. A case that returns 0 keeps the
// message from it, and the rest goes on through callOriginal.
LRESULT CALLBACK sheetSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SHOWWINDOW:
        // The "LABELLED" property marks the first showing as handled, so a later one neither
        // recentres a sheet the user has dragged away nor adds a second label.
        if (wParam && !GetPropA(window, "LABELLED")) {
            RECT r;
            GetWindowRect(window, &r);
            int width = r.right - r.left, height = r.bottom - r.top;
            // On a 1024 by 768 screen, a sheet of 400 by 300 lands at (312, 234). SWP_NOSIZE makes
            // the two zero sizes ignored.
            SetWindowPos(window, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                         (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_SHOWWINDOW);
            addVersionLabel(window);
            SetPropA(window, "LABELLED", reinterpret_cast<HANDLE>(1));
        }
        break;
    case WM_LBUTTONDOWN:
        dragWindow(window);
        return 0;
    case WM_CONTEXTMENU:
        return 0;
    case WM_DESTROY: {
        RemovePropA(window, "LABELLED");
        // The original procedure handles the destruction while the subclass is still in place, so
        // its result is held until unsubclass has run.
        LRESULT result = callOriginal(window, message, wParam, lParam);
        unsubclass(window);
        return result;
    }
    default:
        break;
    }
    return callOriginal(window, message, wParam, lParam);
}

int CALLBACK sheetCallback(HWND window, UINT message, LPARAM lParam) {
    if (message == PSCB_PRECREATE) {
        // No close box and no "?" button: the template may be either form.
        auto* words = reinterpret_cast<WORD*>(lParam);
        // An extended template has 0xFFFF as its second word, followed by a help id and an
        // extended style of two words each, which puts the style at word 6. A plain template
        // begins with the style.
        DWORD* style = words[1] == 0xFFFF ? reinterpret_cast<DWORD*>(words + 6)
                                          : reinterpret_cast<DWORD*>(lParam);
        *style &= ~static_cast<DWORD>(WS_SYSMENU | DS_CONTEXTHELP);
    } else if (message == PSCB_INITIALIZED) {
        // PropertySheetA does not return until the sheet has closed, so the handle is taken here
        // for use while it is open.
        current->sheet = window;
        translateControls(window, sheetButtons, 3);
        SetWindowLongPtrA(window, GWL_EXSTYLE,
                          GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
        subclass(window, sheetSubclass);
        EnableWindow(GetDlgItem(window, IDCANCEL), current->cancelAllowed ? TRUE : FALSE);
    }
    return 0;
}

} // namespace

SettingsSheetState::SettingsSheetState() {
    current = this;
}

SettingsSheetState::~SettingsSheetState() {
    current = nullptr;
}

HWND settingsSheet() {
    return current->sheet;
}

void rememberPage(int index) {
    current->lastPage = index;
}

void retranslateSheet() {
    if (!current->sheet) return;
    translateControls(current->sheet, sheetButtons, 3);
    HWND tabs = PropSheet_GetTabControl(current->sheet);
    for (int i = 0; i < 4; ++i) {
        char title[64];
        // A tab for which no text is found keeps the title it has.
        if (!stringText(firstTabTitle + i, title, sizeof title)) continue;
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = title;
        SendMessageA(tabs, TCM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    char caption[64];
    if (stringText(sheetCaption, caption, sizeof caption)) SetWindowTextA(current->sheet, caption);
    setTrayState(TRAY_REFRESH);
}

bool openSettingsDialog(HWND owner, bool firstRun, int page) {
    // The service itself never shows the settings: they would run as its
    // account. A user's "/setup" opens them in a process of that user.
    if (!interactive || runningAsService()) return false;
    // The default -1 and any other index outside 0 to 3 become the page shown last, so the start
    // page exists.
    if (page < 0 || page > 3) page = current->lastPage;
    // A call made while the sheet is open turns it to the requested page and brings it forward. It
    // returns false because this call saved nothing. The handle can still be null if the sheet is
    // only being built.
    if (current->dialogOpen) {
        if (current->sheet) {
            PropSheet_SetCurSel(current->sheet, nullptr, page);
            SetForegroundWindow(current->sheet);
        }
        return false;
    }
    current->dialogOpen = true;
    LoadedSettings sheetRecord(1);
    Settings& record = sheetRecord.values;
    current->cancelAllowed = !firstRun;
    if (firstRun) {
        Str first;
        // Item 0 of the "|"-separated list becomes the source shown on a first run. Only the
        // record in memory changes here.
        listItem(first, 0, builtinSources, "|");
        storePath(record.Source, first.chars);
    }

    static const int templates[] = {IDD_PAGE_MAIN, IDD_PAGE_MORE, IDD_PAGE_DISTRIBUTION,
                                    IDD_PAGE_LOG};
    static const DLGPROC procedures[] = {mainPageProcedure, morePageProcedure,
                                         distributionPageProcedure, logPageProcedure};
    char titles[4][64];
    PROPSHEETPAGEA pages[4]{};
    for (int i = 0; i < 4; ++i) {
        stringText(firstTabTitle + i, titles[i], sizeof titles[i]);
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_USETITLE;
        pages[i].hInstance = GetModuleHandleA(nullptr);
        pages[i].pszTemplate = MAKEINTRESOURCEA(templates[i]);
        pages[i].pfnDlgProc = procedures[i];
        pages[i].pszTitle = titles[i];
        // The four pages share one record. It is a local of this function, as are the titles,
        // which works because the call to PropertySheetA lasts as long as the sheet.
        pages[i].lParam = reinterpret_cast<LPARAM>(&record);
    }
    char caption[64];
    stringText(sheetCaption, caption, sizeof caption);
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOCONTEXTHELP;
    header.hwndParent = owner;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = caption;
    header.nPages = 4;
    header.nStartPage = static_cast<UINT>(page);
    header.ppsp = pages;
    header.pfnCallback = sheetCallback;
    INT_PTR result = PropertySheetA(&header);

    closeLogPage();
    // The window is gone by now. A null handle makes retranslateSheet return at once, and the
    // cleared flag lets the next call build a new sheet.
    current->sheet = nullptr;
    current->dialogOpen = false;
    hideMainWindow();
    // PropertySheetA returns a positive value when changes were saved, 0 when none were and -1 on
    // failure.
    return result >= 1;
}
