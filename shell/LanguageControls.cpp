/*
 * Puts language-file texts into dialog controls, fills the language combo box and fetches single
 * strings for callers that bring their own buffer.
 */
#include "shell/LanguageControls.h"

#include <vector>

#include "core/texts/Texts.h"

void translateControls(HWND window, const int* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        Str text;
        if (!lookupLanguageText(numbers[i], text)) continue;
        // Control id and text number are the same value; a number without a control in this window
        // is passed over.
        if (HWND control = GetDlgItem(window, numbers[i])) SetWindowTextA(control, text.chars);
    }
}

void fillLanguageList(HWND dialog, int comboId, const char* current) {
    HWND combo = GetDlgItem(dialog, comboId);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EnableWindow(combo, FALSE);
    std::vector<Str> names = languageNames();
    for (const Str& name : names)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.chars));
    if (names.empty()) return;
    EnableWindow(combo, TRUE);
    if (current && *current) {
        // -1 starts the search at the first item.
        LRESULT found = SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(current));
        if (found != CB_ERR) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
}

bool stringText(int number, char* buffer, int size) {
    // Leaves an empty string when loadText writes nothing, so `size` must be at least 1.
    buffer[0] = 0;
    return loadText(number, buffer, size) > 0 && buffer[0];
}
