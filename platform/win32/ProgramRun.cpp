#include "platform/ProgramRun.h"

#include "platform/Files.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

namespace platform {

namespace {

// COM for the shell's execute operation on this thread, while it lives.
struct ComScope {
    bool initialized;
    // S_FALSE, for COM already set up on this thread, counts as success and needs its own
    // CoUninitialize. A failed call must not be paired with one.
    ComScope()
        : initialized(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (initialized) CoUninitialize();
    }
};

} // namespace

void ProgramRunner::terminate(std::intptr_t process) {
    TerminateProcess(reinterpret_cast<HANDLE>(process), 0);
}

bool ProgramRunner::run(const char* path, const char* parameters, const char* workFolder,
                        bool visible, std::uint32_t limitSeconds) {
    noteFileChange();
    ComScope com;
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask =
        SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_NO_UI;
    // From Vista on the program asks for the rights it needs: the bases belong
    // to the administrators.
    info.lpVerb = LOBYTE(LOWORD(GetVersion())) >= 6 ? "runas" : "open";
    info.lpFile = path;
    info.lpParameters = parameters && *parameters ? parameters : nullptr;
    info.lpDirectory = workFolder && *workFolder ? workFolder : nullptr;
    info.nShow = visible ? SW_SHOW : SW_HIDE;
    if (!ShellExecuteExA(&info) || reinterpret_cast<INT_PTR>(info.hInstApp) <= 32 ||
        !info.hProcess) {
        if (info.hProcess) CloseHandle(info.hProcess);
        return false;
    }
    bool waited = publish(reinterpret_cast<std::intptr_t>(info.hProcess));
    if (waited) {
        DWORD ms = INFINITE;
        if (limitSeconds) ms = limitSeconds >= 4294967u ? INFINITE - 1 : limitSeconds * 1000u;
        if (WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0)
            terminate(reinterpret_cast<std::intptr_t>(info.hProcess));
    }
    unpublish();
    CloseHandle(info.hProcess);
    return waited;
}

} // namespace platform
