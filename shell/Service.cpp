#include "shell/Service.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/CommandLine.h"
#include "core/Str.h"
#include "shell/Application.h"
#include "shell/EventLog.h"
#include "shell/Handles.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"

// Threads: the dispatcher calls serviceControl on the process's first thread
// (the one waiting in runAsService), while serviceMain, and with it the main
// window and its message loop, runs on a thread the dispatcher made. The two
// meet in the status handle, which serviceMain registers before anything else
// and the handler only reads, in the status reports, which go through one
// lock so that they reach the service manager in the order they were made,
// and in the main window, which the handler reaches only through
// `mainWindow` (a synchronous quit: the window thread stops the cycle).
namespace {

std::atomic<SERVICE_STATUS_HANDLE> statusHandle{nullptr};
std::mutex reportLock;

// The service's command line: the program, "/$ervice" with the name unless it
// is the default, and the configuration folder.
Str serviceCommandLine(const char* name) {
    Str line;
    bool quote = std::strchr(moduleFileName, ' ') != nullptr;
    if (quote) line.appendText("\"");
    line.appendText(moduleFileName);
    if (quote) line.appendText("\"");
    if (lstrcmpiA(name, "Zolk") == 0) {
        line.appendText(" /$ervice");
    } else {
        line.appendText(" /$ervice:");
        line.appendText(name);
    }
    if (configDirectory[0]) {
        line.appendText(" /dir:\"");
        line.appendText(configDirectory);
        line.appendText("\"");
    }
    return line;
}

void setDescription(SC_HANDLE service, const char* description) {
    using Change = BOOL(WINAPI*)(SC_HANDLE, DWORD, void*);
    HMODULE advapi = GetModuleHandleA("advapi32.dll");
    auto change = advapi ? reinterpret_cast<Change>(reinterpret_cast<void*>(
                               GetProcAddress(advapi, "ChangeServiceConfig2A")))
                         : nullptr;
    if (!change) return;
    SERVICE_DESCRIPTIONA text{const_cast<char*>(description)};
    change(service, SERVICE_CONFIG_DESCRIPTION, &text);
}

void WINAPI serviceControl(DWORD code);

// A report before the handle exists (a control that arrives while serviceMain
// is still registering) is dropped: serviceMain reports right after.
bool reportServiceStatus(DWORD state, DWORD exitCode, DWORD specificCode) {
    std::lock_guard<std::mutex> guard(reportLock);
    SERVICE_STATUS_HANDLE handle = statusHandle.load();
    if (!handle) return false;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state == static_cast<DWORD>(-1) ? SERVICE_RUNNING : state;
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    status.dwWin32ExitCode = exitCode;
    status.dwServiceSpecificExitCode = specificCode;
    return SetServiceStatus(handle, &status) != 0;
}

void WINAPI serviceControl(DWORD code) {
    if (code == SERVICE_CONTROL_STOP) {
        if (mainWindow.get()) {
            reportServiceStatus(SERVICE_STOP_PENDING, 0, 0);
            sendQuit();
        }
        reportServiceStatus(SERVICE_STOPPED, 0, 0);
    } else {
        reportServiceStatus(SERVICE_RUNNING, 0, 0);
    }
}

void WINAPI serviceMain(DWORD, char**) {
    statusHandle = RegisterServiceCtrlHandlerA("Zolk", serviceControl);
    if (!reportServiceStatus(SERVICE_RUNNING, 0, 0)) return;
    serviceMode = true;
    // A window of a process running as the local system account would hand
    // that account to whoever uses the desktop (the settings' folder browsers,
    // the version label's web page). Even a service installed by an older
    // version with desktop interaction shows none; "/setup" from a user opens
    // the settings in the user's own process.
    interactive = false;
    int code = runApplication();
    reportServiceStatus(SERVICE_STOPPED, static_cast<DWORD>(code), 0);
}

} // namespace

bool installService(const char* name, const char* description, bool start) {
    Str commandLine = serviceCommandLine(name);
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return false;
    // Never with desktop interaction: the service shows no window.
    ServiceHandle service(CreateServiceA(manager.get(), name, name, SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                         SERVICE_ERROR_IGNORE, commandLine.text(), nullptr, nullptr,
                                         nullptr, nullptr, nullptr));
    // The service's warnings (old bases) go to the Application log under its name.
    registerEventSource(name);
    if (service) {
        setDescription(service.get(), description);
        if (start) StartServiceA(service.get(), 0, nullptr);
        return true;
    }
    if (GetLastError() == ERROR_SERVICE_EXISTS) {
        // An existing service keeps its configuration; it is only started.
        ServiceHandle existing(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
        SERVICE_STATUS status{};
        if (existing && QueryServiceStatus(existing.get(), &status) &&
            status.dwCurrentState != SERVICE_RUNNING)
            StartServiceA(existing.get(), 0, nullptr);
    }
    return true;
}

bool removeService(const char* name) {
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return false;
    ServiceHandle service(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
    if (!service) return false;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return false;
    if (status.dwCurrentState != SERVICE_STOPPED) {
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        for (int check = 0; check < 10 && status.dwCurrentState != SERVICE_STOPPED; ++check) {
            Sleep(500);
            if (!QueryServiceStatus(service.get(), &status)) break;
        }
        if (status.dwCurrentState != SERVICE_STOPPED) return false;
    }
    if (!DeleteService(service.get())) return false;
    removeEventSource(name);
    return true;
}

bool runAsService(const char* name) {
    lstrcpynA(serviceName, name, sizeof serviceName);
    char tableName[] = "Zolk";
    SERVICE_TABLE_ENTRYA table[] = {{tableName, serviceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) != 0;
}
