/*
 * Holds window helpers of two kinds: looks that depend on functions found at run time, and
 * subclassing that keeps the earlier window procedure in a window property.
 */
#include "shell/WindowLooks.h"

namespace {

const char* const originalProcedure = "ORIG_PROC";

// Without `load` only a library already in the process is used. One loaded here is not freed, so
// the returned pointer stays valid.
template <typename Function>
Function systemFunction(const char* library, const char* name, bool load) {
    HMODULE module = GetModuleHandleA(library);
    if (!module && load) module = LoadLibraryA(library);
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

void makeTranslucent(HWND window, BYTE alpha) {
    using SetAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    auto set = systemFunction<SetAttributes>("user32.dll", "SetLayeredWindowAttributes", true);
    if (!set) return;
    // The layered style must be set first, or setting the opacity fails.
    SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_LAYERED);
    set(window, 0, alpha, LWA_ALPHA);
}

void useClassicLook(HWND control) {
    using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    if (auto set = systemFunction<SetTheme>("uxtheme.dll", "SetWindowTheme", false))
        set(control, L" ", L" ");
}

bool visualStylesActive() {
    using Query = BOOL(WINAPI*)();
    auto appThemed = systemFunction<Query>("uxtheme.dll", "IsAppThemed", false);
    auto themeActive = systemFunction<Query>("uxtheme.dll", "IsThemeActive", false);
    return appThemed && themeActive && appThemed() && themeActive();
}

void dragWindow(HWND window) {
    ReleaseCapture();
    // Posted, so the current mouse handler can return before the move loop starts.
    PostMessageA(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

// One property holds one earlier procedure, so a window can be subclassed this way only once at a
// time.
void subclass(HWND window, WNDPROC procedure) {
    LONG_PTR previous =
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    SetPropA(window, originalProcedure, reinterpret_cast<HANDLE>(previous));
}

LRESULT callOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, originalProcedure));
    if (!previous) return DefWindowProcA(window, message, wParam, lParam);
    // The stored value may be a special handle instead of a plain function address, so it must be
    // called through CallWindowProcA.
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

void unsubclass(HWND window) {
    // Taking the property away first makes a second call do nothing.
    HANDLE previous = RemovePropA(window, originalProcedure);
    if (previous) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}
