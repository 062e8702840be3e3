// zolkprobe.dll: loaded by zolkdriver into a running zolk.exe, reads the popup
// menu that process shows and writes it to %TEMP%\zolkprobe-PID.txt, one item
// a line: command number, "|", flags (S separator, G greyed, D default), "|",
// text. Then it unloads itself. Menus cannot be read from another process.
#include <windows.h>

#include <cstdio>

namespace {

// This library's own module handle, set in `DllMain` before the thread starts, because `probe`
// needs it to unload the library.
HMODULE self = nullptr;

struct Search {
    DWORD process;
    HWND found;
};

// "#32768" is the system's window class for popup menus. Returning FALSE ends the enumeration at
// the first visible one that belongs to this process.
BOOL CALLBACK findMenuWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    char name[32];
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && GetClassNameA(window, name, sizeof name) &&
        lstrcmpA(name, "#32768") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Writes under a ".part" name and renames at the end, since the driver polls for the final name
// and would otherwise read a half-written list.
void writeMenu(HMENU menu) {
    char folder[MAX_PATH], file[MAX_PATH], partial[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::snprintf(file, sizeof file, "%szolkprobe-%lu.txt", folder, GetCurrentProcessId());
    std::snprintf(partial, sizeof partial, "%s.part", file);
    FILE* out = std::fopen(partial, "wb");
    if (!out) return;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Text and structure are set up anew for each item: `GetMenuItemInfoA` overwrites `cch`,
        // and a separator must not show the previous item's text.
        char text[256] = "";
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = sizeof text;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &item)) continue;
        std::fprintf(out, "%u|%s%s%s|%s\n", item.wID, (item.fType & MFT_SEPARATOR) ? "S" : "",
                     (item.fState & MFS_GRAYED) ? "G" : "", (item.fState & MFS_DEFAULT) ? "D" : "",
                     text);
    }
    std::fclose(out);
    MoveFileExA(partial, file, MOVEFILE_REPLACE_EXISTING);
}

// Looks up to 100 times, 50 ms apart, so a menu may open about 5 seconds late. If none appears no
// file is written, and the driver runs into its own timeout.
DWORD WINAPI probe(void*) {
    Search search{GetCurrentProcessId(), nullptr};
    for (int wait = 0; wait < 100 && !search.found; ++wait) {
        EnumWindows(findMenuWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    if (search.found) {
        auto menu =
            reinterpret_cast<HMENU>(SendMessageA(search.found, 0x01E1 /* MN_GETHMENU */, 0, 0));
        if (menu) writeMenu(menu);
    }
    // Unloading and ending the thread must be one call: after a plain `FreeLibrary` the thread
    // would return into code no longer mapped. Once unloaded, the library can be loaded again for
    // the next menu.
    FreeLibraryAndExitThread(self, 0);
}

} // namespace

// The work runs in its own thread because `DllMain` is called under the loader lock, where waiting
// or sending messages can deadlock. Closing the handle does not stop the thread.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        HANDLE thread = CreateThread(nullptr, 0, probe, nullptr, 0, nullptr);
        if (thread) CloseHandle(thread);
    }
    return TRUE;
}
