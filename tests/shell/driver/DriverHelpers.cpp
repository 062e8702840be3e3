/*
 * Finds and reads the windows of a running zolk.exe from outside. The waiting functions poll
 * `findWindows` every 50 ms and count their sleeps as elapsed time, so a timeout of 0 still looks
 * once. Menus take a longer path: `readOpenMenu` has `loadProbe` start a library inside the target
 * process, then waits for the text file that library leaves in the temporary folder and parses it.
 */
#include "DriverHelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct Collect {
    const char* className;
    std::vector<HWND>* out;
};

// Returns TRUE even after a match so that the enumeration goes on and gathers every window of the
// class.
BOOL CALLBACK collect(HWND window, LPARAM parameter) {
    auto* c = reinterpret_cast<Collect*>(parameter);
    char name[64];
    if (GetClassNameA(window, name, sizeof name) && lstrcmpA(name, c->className) == 0)
        c->out->push_back(window);
    return TRUE;
}

// The probe library's path: beside this program.
std::string probePath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, n);
    // Keeps the folder with its backslash: C:\t\zolkdriver.exe gives C:\t\zolkprobe.dll.
    return text.substr(0, text.find_last_of('\\') + 1) + "zolkprobe.dll";
}

// Starts a thread in the target whose start routine is `LoadLibraryA` and whose argument is the
// path. This relies on kernel32.dll sitting at the same address in both processes, so both must
// have the same bitness. True means the thread was started, not that the library loaded; the
// caller learns that from the result file.
bool loadProbe(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (!process) return false;
    std::string path = probePath();
    // The path has to be copied, terminator included, because the new thread cannot see this
    // process's memory.
    void* remote =
        VirtualAllocEx(process, nullptr, path.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, path.c_str(), path.size() + 1, nullptr);
    if (ok) {
        auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
        HANDLE thread = CreateRemoteThread(process, nullptr, 0, load, remote, 0, nullptr);
        ok = thread != nullptr;
        if (thread) {
            // The remote thread reads the path from the block freed below, so it gets up to 5
            // seconds to finish first.
            WaitForSingleObject(thread, 5000);
            CloseHandle(thread);
        }
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

} // namespace

std::vector<HWND> findWindows(const char* className) {
    std::vector<HWND> found;
    Collect c{className, &found};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&c));
    // `EnumWindows` skips message-only windows, so these are walked separately, each call
    // continuing after the window found before.
    for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, className, nullptr); w;
         w = FindWindowExA(HWND_MESSAGE, w, className, nullptr))
        found.push_back(w);
    return found;
}

HWND findZolkWindow(int timeoutMs) {
    for (int waited = 0;; waited += 50) {
        std::vector<HWND> windows = findWindows("Zolk");
        if (!windows.empty()) return windows.front();
        if (waited >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

// The count must match exactly; 0 waits until the last such window is gone.
bool waitForZolkCount(size_t count, int timeoutMs) {
    for (int waited = 0;; waited += 50) {
        if (findWindows("Zolk").size() == count) return true;
        if (waited >= timeoutMs) return false;
        Sleep(50);
    }
}

HWND waitForWindow(const char* className, DWORD processId, int timeoutMs) {
    for (int waited = 0;; waited += 50) {
        for (HWND w : findWindows(className)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (processId == 0 || owner == processId) return w;
        }
        if (waited >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

HWND findControl(HWND parent, int id) {
    return GetDlgItem(parent, id);
}

std::string windowText(HWND window) {
    char text[4096] = "";
    DWORD_PTR copied = 0;
    // A window that hangs must not hang the driver.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    // `copied` stays 0 when the call times out, which gives an empty string. The count leaves out
    // the terminator, so a valid one is below the buffer size.
    return std::string(text, copied < sizeof text ? copied : 0);
}

bool readOpenMenu(DWORD processId, std::vector<MenuItemState>& items, int timeoutMs) {
    char folder[MAX_PATH], file[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::snprintf(file, sizeof file, "%szolkprobe-%lu.txt", folder, processId);
    // A result left from an earlier read would end the wait below at once and pass for the current
    // menu.
    DeleteFileA(file);
    if (!loadProbe(processId)) return false;
    // The probe renames its finished file to this name, so once the file exists it is complete.
    for (int waited = 0; GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES; waited += 50) {
        if (waited >= timeoutMs) return false;
        Sleep(50);
    }
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        MenuItemState item;
        // Only the first two bars separate, so the text may contain more: "40006|GD|A|B" gives id
        // 40006, greyed and default, with text "A|B". Lines with fewer bars are skipped.
        size_t first = line.find('|'), second = line.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        item.id = static_cast<UINT>(std::strtoul(line.substr(0, first).c_str(), nullptr, 10));
        std::string flags = line.substr(first + 1, second - first - 1);
        item.separator = flags.find('S') != std::string::npos;
        item.grayed = flags.find('G') != std::string::npos;
        item.isDefault = flags.find('D') != std::string::npos;
        item.text = line.substr(second + 1);
        items.push_back(item);
    }
    in.close();
    DeleteFileA(file);
    return true;
}

// Base 0 also accepts prefixes: "0x10" is 16 and "010" is 8. Empty text, trailing characters and
// overflow are refused; `errno` is cleared first because `strtoll` sets it on overflow but does
// not reset it. `value` is written even on failure.
bool parseNumber(const char* text, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 0);
    return end != text && *end == 0 && errno == 0;
}
