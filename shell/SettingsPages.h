#pragma once
#include <windows.h>

#include "settings/Settings.h"

// The mechanics every page of the settings sheet shares. A page gets the
// sheet's settings record as its start values, translates its controls each
// time it becomes the active page, and on OK or Apply saves only its own keys.
struct PageDefinition {
    int index;             // 0-3, remembered as the last page shown
    const int* translated; // the controls the language file may rename
    int translatedCount;
    void (*init)(HWND page, const Settings& start);
    void (*command)(HWND page, int id, int code);
    void (*apply)(HWND page);
    void (*activated)(HWND page); // may be null
};

// The dialog procedure of a page, given its definition.
INT_PTR pageProcedure(const PageDefinition& page, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam);

// The pages' dialog procedures, in tab order.
INT_PTR CALLBACK mainPageProcedure(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK morePageProcedure(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK distributionPageProcedure(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK logPageProcedure(HWND, UINT, WPARAM, LPARAM);

// The sheet's settings record, as its pages got it.
const Settings& sheetSettings(HWND page);
// Tells the sheet that the page has changes (enables Apply).
void pageChanged(HWND page);

// A check box and the setting it shows: plain boxes 0 or 1, three-state
// boxes 0, 1 or 2 (clear, ticked, indeterminate).
struct BoxSetting {
    int id;
    std::int32_t Settings::*value;
    bool threeState;
};
// Ticks each box as its setting says.
void showBoxes(HWND page, const Settings& s, const BoxSetting* boxes, int count);
// Takes each setting from its box.
void takeBoxes(HWND page, Settings& s, const BoxSetting* boxes, int count);

bool isTicked(HWND page, int id);
void tick(HWND page, int id, int state);
void enable(HWND page, int id, bool on);
// The control's text, at most `size` - 1 characters.
void controlText(HWND page, int id, char* buffer, int size);
// The leading decimal digits of the first 19 characters of the control's text.
std::int32_t controlNumber(HWND page, int id);
