#pragma once
#include <windows.h>

// Gives each listed child control of `window` the language file's text for
// its number; controls the file does not name keep their resource texts.
void translateControls(HWND window, const int* numbers, int count);

// Fills the combo box `comboId` of `dialog` with the display names of the
// language files and selects `current`; empty and disabled without any.
void fillLanguageList(HWND dialog, int comboId, const char* current);

// The text of string `number` in the current language, at most `size` - 1
// characters; false when there is none.
bool stringText(int number, char* buffer, int size);
