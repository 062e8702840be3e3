// Page 2 of the settings sheet, "Рассылка": the further destinations.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>

#include "core/Paths.h"
#include "net/Scrambler.h"
#include "settings/LoadedSettings.h"
#include "settings/PageKeys.h"
#include "shell/FolderBrowser.h"
#include "shell/LanguageControls.h"
#include "shell/LockButton.h"
#include "shell/SettingsPages.h"
#include "shell/resources/resource.h"
#include "update/display/SettingsEditing.h"

namespace {

constexpr int destinationFolderTitle = 1106;

const int translated[] = {IDC_ENABLE_ADDITIONAL_PATH,  IDC_DESTINATION_ADD_FOLDER,
                          IDC_DESTINATION_DELETE,      IDC_DESTINATION_EDIT,
                          IDC_DESTINATION_ENTRY_LABEL, IDC_DESTINATION_ADD};

// The list box itself holds the page's destinations while the sheet is open: init fills it, the
// buttons change it and apply reads it back.
HWND list(HWND page) {
    return GetDlgItem(page, IDC_DESTINATIONS);
}

bool selected(HWND page) {
    return SendMessageA(list(page), LB_GETCURSEL, 0, 0) != LB_ERR;
}

// Delete and Edit need both the tick and a selected entry. Selecting by LB_SETCURSEL sends the
// page no notification, so code that moves the selection must call this itself.
void selectionRules(HWND page) {
    bool on = isTicked(page, IDC_ENABLE_ADDITIONAL_PATH) && selected(page);
    enable(page, IDC_DESTINATION_DELETE, on);
    enable(page, IDC_DESTINATION_EDIT, on);
}

// selectionRules comes last because its two buttons depend on the selection as well as on the
// tick.
void applyRules(HWND page) {
    bool on = isTicked(page, IDC_ENABLE_ADDITIONAL_PATH);
    for (int id : {IDC_DESTINATIONS, IDC_DESTINATION_ADD_FOLDER, IDC_DESTINATION_ADD,
                   IDC_DESTINATION_ENTRY, IDC_DESTINATION_LOCK})
        enable(page, id, on);
    selectionRules(page);
}

// An entry equal to one in the list without regard to case is selected
// instead of added; the list keeps itself in alphabetical order.
void addEntry(HWND page, const std::string& entry) {
    if (entry.empty()) return;
    HWND l = list(page);
    // Index -1 makes the search cover the whole list from its first entry.
    LRESULT at = SendMessageA(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(entry.c_str()));
    if (at == LB_ERR)
        at = SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // A failed insertion gives a negative result (LB_ERR or LB_ERRSPACE), which must not be used
    // as an index.
    if (at >= 0) SendMessageA(l, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    selectionRules(page);
    pageChanged(page);
}

void deleteSelected(HWND page) {
    HWND l = list(page);
    LRESULT at = SendMessageA(l, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return;
    LRESULT left = SendMessageA(l, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
    // The selection stays at the same index, or moves to the new last entry when the last one
    // went. With three entries, deleting index 0 leaves 2 and selects 0; deleting index 2 also
    // leaves 2 and selects 1. An emptied list has nothing to select.
    if (left > 0) SendMessageA(l, LB_SETCURSEL, static_cast<WPARAM>(at < left ? at : left - 1), 0);
    selectionRules(page);
    pageChanged(page);
}

std::string selectedText(HWND page) {
    HWND l = list(page);
    LRESULT at = SendMessageA(l, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return {};
    // LB_GETTEXTLEN leaves out the terminator, which LB_GETTEXT writes, hence the extra character;
    // the resize below cuts it off again.
    std::string text(
        static_cast<std::size_t>(SendMessageA(l, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0)) + 1,
        '\0');
    SendMessageA(l, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

void init(HWND page, const Settings& s) {
    addLockButton(page, IDC_DESTINATION_ENTRY, IDC_DESTINATION_LOCK, s);
    limitAddressEdit(page, IDC_DESTINATION_ENTRY);
    tick(page, IDC_ENABLE_ADDITIONAL_PATH, s.EnableAdditionalPath != 0);
    HWND l = list(page);
    SendMessageA(l, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : joinedItems(s.Destinations.chars, "|"))
        if (SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())) < 0) break;
    // Runs after the tick and the list are set, since the enabled state is worked out from both.
    // Filling the list selects nothing, so Delete and Edit start disabled.
    applyRules(page);
}

void command(HWND page, int id, int code) {
    // The list's notifications are handled before the BN_CLICKED test, because their codes differ
    // from it and a new selection must update the buttons.
    if (id == IDC_DESTINATIONS) {
        selectionRules(page);
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_ENABLE_ADDITIONAL_PATH:
        applyRules(page);
        pageChanged(page);
        break;
    case IDC_DESTINATION_ADD_FOLDER: {
        char title[MAX_PATH];
        char path[MAX_PATH] = "";
        // browseForFolder leaves `path` alone when cancelled, so nothing is added then. The empty
        // `path` makes it start at the current folder.
        if (stringText(destinationFolderTitle, title, sizeof title) &&
            browseForFolder(page, path, title))
            addEntry(page, path);
        break;
    }
    case IDC_DESTINATION_ADD: {
        char typed[MAX_PATH];
        controlText(page, IDC_DESTINATION_ENTRY, typed, sizeof typed);
        std::string entry;
        // The typed text goes into the list only when acceptDestinationEntry agrees, and in the
        // form it puts into `entry`.
        if (acceptDestinationEntry(typed, entry)) addEntry(page, entry);
        break;
    }
    case IDC_DESTINATION_DELETE:
        deleteSelected(page);
        break;
    case IDC_DESTINATION_EDIT:
        // Editing moves the entry out of the list into the edit field. The text must be copied
        // before deleteSelected, which selects a neighbour. The entry is back in the list only
        // after Add, so applying before that saves the list without it.
        if (selected(page)) {
            SetDlgItemTextA(page, IDC_DESTINATION_ENTRY, selectedText(page).c_str());
            deleteSelected(page);
        }
        break;
    case IDC_DESTINATION_LOCK: {
        char typed[MAX_PATH];
        controlText(page, IDC_DESTINATION_ENTRY, typed, sizeof typed);
        Str address = fromText(typed, true);
        // The order matters: only an address is scrambled, and lockedAddressFits must see the
        // scrambled text. If one test fails, the field keeps what was typed.
        if (looksLikeUrl(typed) && scrambleUrlCredentials(address) &&
            lockedAddressFits(page, address))
            SetDlgItemTextA(page, IDC_DESTINATION_ENTRY, address.chars);
        break;
    }
    default:
        break;
    }
}

// Joins the entries with "|", the separator init splits at: "C:\A\" and "D:\B\" are saved as
// "C:\A\|D:\B\". An empty list saves an empty text.
void apply(HWND page) {
    // The page's values; savePageKeys takes only this page's keys from it.
    LoadedSettings edited(1);
    Settings& s = edited.values;
    s.EnableAdditionalPath = isTicked(page, IDC_ENABLE_ADDITIONAL_PATH);
    HWND l = list(page);
    LRESULT count = SendMessageA(l, LB_GETCOUNT, 0, 0);
    std::string joined;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageA(l, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // Skips empty entries and LB_ERR, so no empty item gets between two separators and no
        // negative length reaches the string's size.
        if (length <= 0) continue;
        std::string item(static_cast<std::size_t>(length) + 1, '\0');
        SendMessageA(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        if (!joined.empty()) joined += '|';
        joined += item;
    }
    s.Destinations.assignText(joined.c_str());
    savePageKeys(SettingsPage::distribution, s);
}

// Ties the page's number, its translated controls and the three handlers together for the shared
// pageProcedure.
const PageDefinition definition{
    2, translated, sizeof translated / sizeof translated[0], init, command, apply, nullptr};

} // namespace

INT_PTR CALLBACK distributionPageProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    return pageProcedure(definition, window, message, wParam, lParam);
}
