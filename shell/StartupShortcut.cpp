/*
 * Keeps a .lnk file in the user's Startup folder in step with the Boot setting. The same file name
 * is built for writing and for deleting, so clearing the setting finds the shortcut made earlier
 * for that configuration folder. Errors are silent: without a folder, a COM object or a
 * convertible path the function just returns.
 */
#include "shell/StartupShortcut.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include "core/CommandLine.h"
#include "core/Paths.h"
#include "core/Str.h"
#include "shell/TrayIcon.h"

namespace {

// The per-user Startup folder, not created when missing; false when neither
// the shell nor the registry names one.
bool startupFolder(char* folder) {
    folder[0] = 0;
    using GetFolder = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
    HMODULE shell = LoadLibraryA("shell32.dll");
    auto get = shell ? reinterpret_cast<GetFolder>(reinterpret_cast<void*>(
                           GetProcAddress(shell, "SHGetSpecialFolderPathA")))
                     : nullptr;
    bool found = false;
    // The registry is asked only when the shell function cannot be found, not when its call fails.
    if (get) {
        found = get(nullptr, folder, CSIDL_STARTUP, FALSE) && folder[0];
    } else {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            // One byte is held back because registry text may come without its terminator; the
            // zero is then written at folder[size]. A size of 1 is an empty string and counts as
            // not found.
            DWORD size = pathBufferSize - 1, type = 0;
            found = RegQueryValueExA(key, "Startup", nullptr, &type,
                                     reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS &&
                    type == REG_SZ && size > 1;
            folder[found ? size : 0] = 0;
            RegCloseKey(key);
        }
    }
    if (shell) FreeLibrary(shell);
    return found;
}

// Owns one reference. In writeShortcut these objects are declared after ComScope, so they are
// released before COM is closed.
template <class T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
};

struct ComScope {
    // S_FALSE, COM already initialized on this thread, also counts as success and needs its own
    // CoUninitialize; a failed call must not be balanced.
    bool ready = SUCCEEDED(CoInitialize(nullptr));
    ~ComScope() {
        if (ready) CoUninitialize();
    }
};

void writeShortcut(const char* file, const char* arguments, const char* workFolder) {
    ComScope com;
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link.p))))
        return;
    link.p->SetPath(moduleFileName);
    link.p->SetArguments(arguments);
    link.p->SetWorkingDirectory(workFolder);
    link.p->SetDescription("Zolk");
    if (iconLibraryPath()[0]) link.p->SetIconLocation(iconLibraryPath(), 0);
    ComPtr<IPersistFile> persist;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist.p))))
        return;
    wchar_t wide[MAX_PATH];
    // Save takes a wide path. A path that does not fit in MAX_PATH characters fails here and no
    // shortcut is written.
    if (!MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH)) return;
    persist.p->Save(wide, TRUE);
}

} // namespace

void maintainStartupShortcut(bool boot) {
    char folder[pathBufferSize];
    if (!startupFolder(folder)) return;
    char config[pathBufferSize], executable[pathBufferSize];
    programDirectory(config, pathBufferSize, true);
    programDirectory(executable, pathBufferSize, false);
    Str name, arguments;
    name.assignText("Zolk");
    // Only a separate configuration folder needs the argument and a name of its own. With D:\Zolk
    // the name becomes "Zolk (D--Zolk)", since colon and backslash cannot stand in a file name.
    if (lstrcmpiA(config, executable) != 0) {
        arguments.assignText("/dir:\"");
        arguments.appendText(config);
        arguments.appendText("\"");
        name.appendText(" (");
        name.appendText(config);
        name.appendText(")");
        for (int i = 0; i < name.length; ++i)
            if (name.chars[i] == '\\' || name.chars[i] == ':') name.chars[i] = '-';
    }
    Str file;
    file.assignText(folder);
    addSeparator(file);
    file.appendStr(name);
    file.appendText(".lnk");
    if (boot)
        writeShortcut(file.text(), arguments.text(), executable);
    else
        DeleteFileA(file.text());
}
