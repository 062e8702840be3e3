// Commands that read what the program left in the system: the Startup
// shortcut and the service's configuration.
#include <windows.h>

#include <aclapi.h>
#include <objbase.h>
#include <psapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "Commands.h"
#include "DriverHelpers.h"

namespace {

int startupFolder(int, char**) {
    char folder[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_STARTUP, FALSE)) return 1;
    std::printf("%s\n", folder);
    return 0;
}

// Prints a shortcut's target, arguments, working folder and description, one
// "name: value" a line.
int shortcut(int argc, char** argv) {
    if (argc != 1) return 2;
    CoInitialize(nullptr);
    int code = 1;
    IShellLinkA* link = nullptr;
    IPersistFile* persist = nullptr;
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, argv[0], -1, wide, MAX_PATH);
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(wide, STGM_READ))) {
        char text[1024];
        link->GetPath(text, sizeof text, nullptr, 0);
        std::printf("target: %s\n", text);
        link->GetArguments(text, sizeof text);
        std::printf("arguments: %s\n", text);
        link->GetWorkingDirectory(text, sizeof text);
        std::printf("folder: %s\n", text);
        link->GetDescription(text, sizeof text);
        std::printf("description: %s\n", text);
        code = 0;
    }
    if (persist) persist->Release();
    if (link) link->Release();
    CoUninitialize();
    return code;
}

// Prints a service's command line, its type, its state and its process.
int service(int argc, char** argv) {
    if (argc != 1) return 2;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE handle =
        manager ? OpenServiceA(manager, argv[0], SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS)
                : nullptr;
    int code = 1;
    if (handle) {
        union {
            QUERY_SERVICE_CONFIGA config;
            char bytes[8192];
        } buffer;
        DWORD needed = 0;
        SERVICE_STATUS status{};
        if (QueryServiceConfigA(handle, &buffer.config, sizeof buffer, &needed) &&
            QueryServiceStatus(handle, &status)) {
            std::printf("command: %s\n", buffer.config.lpBinaryPathName);
            std::printf("interactive: %d\n",
                        (buffer.config.dwServiceType & SERVICE_INTERACTIVE_PROCESS) ? 1 : 0);
            std::printf("start: %lu\n", buffer.config.dwStartType);
            std::printf("state: %lu\n", status.dwCurrentState);
            SERVICE_STATUS_PROCESS process{};
            if (QueryServiceStatusEx(handle, SC_STATUS_PROCESS_INFO,
                                     reinterpret_cast<BYTE*>(&process), sizeof process, &needed))
                std::printf("pid: %lu\n", process.dwProcessId);
            code = 0;
        } else {
            std::printf("query failed: error %lu\n", GetLastError());
        }
        CloseServiceHandle(handle);
    } else if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) {
        std::printf("no service\n");
    } else {
        std::printf("no service: error %lu\n", GetLastError());
    }
    if (manager) CloseServiceHandle(manager);
    return code;
}

// Prints the access list of a named file mapping or event, in SDDL.
int objectSecurity(int argc, char** argv) {
    if (argc != 1) return 2;
    HANDLE object = OpenFileMappingA(READ_CONTROL, FALSE, argv[0]);
    if (!object) object = OpenEventA(READ_CONTROL, FALSE, argv[0]);
    if (!object) {
        std::printf("no object\n");
        return 1;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    char* text = nullptr;
    int code = 1;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
        ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        std::printf("%s\n", text);
        code = 0;
    }
    if (text) LocalFree(text);
    if (descriptor) LocalFree(descriptor);
    CloseHandle(object);
    return code;
}

BOOL CALLBACK printWindow(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = "";
    if (owner == static_cast<DWORD>(processId) && GetClassNameA(window, name, sizeof name))
        std::printf("%s %s\n", name, IsWindowVisible(window) ? "visible" : "hidden");
    return TRUE;
}

// Prints each top-level window of a process: its class, then "visible" or
// "hidden", a line each.
int processWindows(int argc, char** argv) {
    if (argc != 1) return 2;
    EnumWindows(printWindow, static_cast<LPARAM>(std::strtoul(argv[0], nullptr, 10)));
    return 0;
}

// Prints what the running program holds, for a soak run: its GDI and USER
// objects, its kernel handles, its private bytes and its process id.
int resources(int, char**) {
    HWND window = findZolkWindow(20000);
    DWORD processId = 0;
    if (window) GetWindowThreadProcessId(window, &processId);
    HANDLE process =
        processId ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)
                  : nullptr;
    if (!process) {
        std::printf("no Zolk process\n");
        return 1;
    }
    DWORD handles = 0;
    GetProcessHandleCount(process, &handles);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    std::printf("gdi %lu user %lu handles %lu private_kib %llu pid %lu\n",
                GetGuiResources(process, GR_GDIOBJECTS), GetGuiResources(process, GR_USEROBJECTS),
                handles, static_cast<unsigned long long>(memory.PrivateUsage / 1024), processId);
    CloseHandle(process);
    return 0;
}

// Plays an instance that is ending, with a control block NAME of its own:
// it waits up to OPEN_MS for a start to write a command (it reads none), then
// sets the block's closing flag and keeps the block HOLD_MS longer. Prints the
// command text a start left in the block ("text: ..."), if any.
int endingInstance(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE block =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, argv[0]);
    if (!block || GetLastError() == ERROR_ALREADY_EXISTS) {
        std::printf("the block exists or cannot be made\n");
        if (block) CloseHandle(block);
        return 1;
    }
    auto* view = static_cast<char*>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0));
    if (!view) {
        CloseHandle(block);
        return 1;
    }
    auto* flags = reinterpret_cast<volatile LONG*>(view);
    for (int waited = 0; waited < std::atoi(argv[1]) && !view[4]; waited += 20)
        Sleep(20);
    InterlockedOr(flags, 4);
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    if (view[4]) std::printf("text: %.100s\n", view + 4);
    UnmapViewOfFile(view);
    CloseHandle(block);
    return 0;
}

// Keeps the script's desktop open until the process is killed. wineserver
// closes a desktop one second after the last program on it (explorer aside)
// has gone, and a program started in that second lands on the closing
// desktop, where the driver, started after it, never sees its windows. A
// hidden window of this process keeps a user on the desktop.
int holdDesktop(int argc, char**) {
    if (argc != 0) return 2;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZolkDriverDesktopHold";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

const Command commands[] = {
    {"startup-folder", "  print the user's Startup folder", startupFolder},
    {"shortcut", "FILE  print a shortcut's target, arguments, folder, description", shortcut},
    {"service", "NAME  print a service's command line, type and state", service},
    {"security", "NAME  print the access list of a named mapping or event", objectSecurity},
    {"windows", "PID  print a process's top-level windows: class, visible or hidden",
     processWindows},
    {"resources", "  print the program's GDI and USER objects, handles and private bytes",
     resources},
    {"ending-instance", "NAME OPEN_MS HOLD_MS  play an instance that ends without taking commands",
     endingInstance},
    {"hold-desktop", "  keep the desktop open until killed", holdDesktop},
};

} // namespace

std::span<const Command> systemCommands() {
    return commands;
}
