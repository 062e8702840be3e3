/*
 * Registers, removes and uses an event source in the Application log. Registration writes the
 * registry key that leads the Event Viewer to this program's message table; reportWarningEvent
 * then logs a text under that source. Each call opens and closes its own handle, so no state is
 * kept between calls.
 */
#include "shell/EventLog.h"

#include <windows.h>

#include <string>

#include "core/CommandLine.h"

namespace {

constexpr DWORD textMessage = 1;

std::string sourceKey(const char* source) {
    return std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + source;
}

} // namespace

bool registerEventSource(const char* source) {
    HKEY key = nullptr;
    // Opens the key if it exists, so registering again just overwrites both values. Writing under
    // HKEY_LOCAL_MACHINE normally needs administrator rights.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, sourceKey(source).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    bool written =
        RegSetValueExA(key, "EventMessageFile", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(moduleFileName),
                       static_cast<DWORD>(lstrlenA(moduleFileName) + 1)) == ERROR_SUCCESS &&
        RegSetValueExA(key, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                       sizeof types) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool removeEventSource(const char* source) {
    LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, sourceKey(source).c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool reportWarningEvent(const char* source, const char* text) {
    HANDLE log = RegisterEventSourceA(nullptr, source);
    if (!log) return false;
    const char* strings[] = {text};
    // The text is passed as the one insertion string of message 1, without a user SID or binary
    // data.
    bool reported = ReportEventA(log, EVENTLOG_WARNING_TYPE, 0, textMessage, nullptr, 1, 0, strings,
                                 nullptr) != 0;
    DeregisterEventSource(log);
    return reported;
}
