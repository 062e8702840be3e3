/*
 * Shows the shell's folder dialog and returns the chosen folder as a path. browseForFolder works
 * out the start folder, holds COM for the call and passes the start folder to browserCallback,
 * which adapts the dialog once it exists and shows the selected path in it. browserSubclass then
 * handles the dialog's mouse and context menu messages until it is destroyed.
 */
#include "shell/FolderBrowser.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>

#include "core/Paths.h"
#include "shell/LanguageControls.h"
#include "shell/WindowLooks.h"

namespace {

constexpr int folderBrowserCaption = 1117;

LRESULT CALLBACK browserSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONTEXTMENU:
        return 0;
    case WM_LBUTTONDOWN:
        dragWindow(window);
        return 0;
    case WM_DESTROY: {
        // The original procedure handles the message first, while the subclass is still in place.
        LRESULT result = callOriginal(window, message, wParam, lParam);
        unsubclass(window);
        return result;
    }
    default:
        return callOriginal(window, message, wParam, lParam);
    }
}

int CALLBACK browserCallback(HWND window, UINT message, LPARAM lParam, LPARAM start) {
    if (message == BFFM_INITIALIZED) {
        SetWindowLongPtrA(window, GWL_EXSTYLE,
                          GetWindowLongPtrA(window, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
        subclass(window, browserSubclass);
        const int buttons[] = {IDOK, IDCANCEL};
        translateControls(window, buttons, 2);
        // TRUE says that `start` is a path and not an item list; it is the pointer given in
        // info.lParam.
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, start);
        char caption[128];
        if (stringText(folderBrowserCaption, caption, sizeof caption))
            SetWindowTextA(window, caption);
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        // Virtual folders have no file system path; the status line is then emptied.
        if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) path[0] = 0;
        SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

// Releases the COM library when the browser is done.
struct ComUse {
    // Each successful CoInitialize, S_FALSE included, needs its own CoUninitialize; a failed one
    // must have none.
    HRESULT result = CoInitialize(nullptr);
    ~ComUse() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
};

} // namespace

bool browseForFolder(HWND owner, char* path, const char* title) {
    char start[MAX_PATH];
    const char* from = path[0] && !looksLikeUrl(path) ? path : ".";
    DWORD n = GetFullPathNameA(from, MAX_PATH, start, nullptr);
    // A result of MAX_PATH or more is the size needed, and `start` holds no path then.
    if (n == 0 || n >= MAX_PATH) return false;
    // "C:\Data\" (8 characters) becomes "C:\Data", but "C:\" (3) keeps its backslash, since "C:"
    // alone means the drive's current folder.
    if (n > 3 && start[n - 1] == '\\') start[n - 1] = 0;

    // Without COM there is no browser, and nothing was chosen. S_FALSE: this
    // thread had COM already, which serves as well.
    ComUse com;
    if (FAILED(com.result)) return false;
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = browserCallback;
    info.lParam = reinterpret_cast<LPARAM>(start);
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return false;
    char folder[MAX_PATH];
    bool found = SHGetPathFromIDListA(chosen, folder) != FALSE;
    // The item list belongs to the caller and is freed before the result is tested, so both
    // outcomes release it.
    CoTaskMemFree(chosen);
    if (!found || !folder[0]) return false;
    addSeparator(folder);
    std::strcpy(path, folder);
    return true;
}
