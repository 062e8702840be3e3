/*
 * Runs the dialog procedure that the settings pages share, along with the small control helpers
 * they call. When a page is created, the address of the settings record arrives in its
 * PROPSHEETPAGE and is stored in the window's DWLP_USER slot, where sheetSettings finds it again.
 * Commands and notifications then go through the function pointers of the PageDefinition, so a
 * page supplies just its tables and handlers. Box values travel from a record to the screen in
 * showBoxes and back in takeBoxes.
 */
#include "shell/SettingsPages.h"

#include <commctrl.h>

#include "core/Numbers.h"
#include "shell/LanguageControls.h"
#include "shell/SettingsSheet.h"
#include "shell/WindowLooks.h"

INT_PTR pageProcedure(const PageDefinition& page, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* sheetPage = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
        // This has to come before page.init, which gets the record through sheetSettings. Only the
        // address is kept, so the record must outlive the page.
        SetWindowLongPtrA(window, DWLP_USER, sheetPage->lParam);
        page.init(window, sheetSettings(window));
        // Filling the controls is no change of the user's.
        PropSheet_UnChanged(GetParent(window), window);
        return TRUE;
    }
    case WM_COMMAND:
        page.command(window, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == PSN_SETACTIVE) {
            translateControls(window, page.translated, page.translatedCount);
            rememberPage(page.index);
            if (page.activated) page.activated(window);
            // A dialog procedure answers a notification through DWLP_MSGRESULT, and returning TRUE
            // says that the answer is set. Here 0 accepts the activation.
            SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (header->code == PSN_APPLY) {
            page.apply(window);
            SetWindowLongPtrA(window, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        }
        return FALSE;
    }
    case WM_LBUTTONDOWN:
        dragWindow(GetParent(window));
        return TRUE;
    default:
        return FALSE;
    }
}

const Settings& sheetSettings(HWND page) {
    return *reinterpret_cast<const Settings*>(GetWindowLongPtrA(page, DWLP_USER));
}

void pageChanged(HWND page) {
    PropSheet_Changed(GetParent(page), page);
}

void showBoxes(HWND page, const Settings& s, const BoxSetting* boxes, int count) {
    for (int i = 0; i < count; ++i) {
        std::int32_t value = s.*boxes[i].value;
        // A three-state value outside 0 to 2, such as 5, shows as clear. A plain box shows 5 as
        // ticked, and takeBoxes then stores it as 1.
        if (boxes[i].threeState)
            tick(page, boxes[i].id, value >= 0 && value <= 2 ? value : 0);
        else
            tick(page, boxes[i].id, value != 0);
    }
}

void takeBoxes(HWND page, Settings& s, const BoxSetting* boxes, int count) {
    for (int i = 0; i < count; ++i) {
        switch (IsDlgButtonChecked(page, boxes[i].id)) {
        case BST_CHECKED:
            s.*boxes[i].value = 1;
            break;
        case BST_INDETERMINATE:
            s.*boxes[i].value = 2;
            break;
        default:
            s.*boxes[i].value = 0;
            break;
        }
    }
}

bool isTicked(HWND page, int id) {
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void tick(HWND page, int id, int state) {
    CheckDlgButton(page, id, static_cast<UINT>(state));
}

void enable(HWND page, int id, bool on) {
    if (HWND control = GetDlgItem(page, id)) EnableWindow(control, on ? TRUE : FALSE);
}

void controlText(HWND page, int id, char* buffer, int size) {
    // Cleared first, so the caller gets an empty string when the control does not exist.
    buffer[0] = 0;
    GetDlgItemTextA(page, id, buffer, size);
}

std::int32_t controlNumber(HWND page, int id) {
    char text[20];
    controlText(page, id, text, sizeof text);
    std::uint32_t value = 0;
    parseNumber(text, value, 10);
    return static_cast<std::int32_t>(value);
}
