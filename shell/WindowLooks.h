#pragma once
#include <windows.h>

// Small touches shared by the program's windows; each looks up the optional
// system function it needs and does nothing without it.

// Makes `window` layered with the opacity `alpha` (0-255).
void makeTranslucent(HWND window, BYTE alpha);
// Gives a control the classic look when the visual-styles library is loaded.
void useClassicLook(HWND control);
// Both "IsAppThemed" and "IsThemeActive" report true (library already loaded).
bool visualStylesActive();
// Starts dragging `window` as if its caption had been pressed.
void dragWindow(HWND window);

// Subclassing: the previous procedure is kept in the property "ORIG_PROC" and
// put back by unsubclass (the subclass calls it on WM_DESTROY).
void subclass(HWND window, WNDPROC procedure);
LRESULT callOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void unsubclass(HWND window);
