#include "shell/SelfReplacement.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstring>

#include "core/CommandLine.h"
#include "core/Paths.h"
#include "core/Str.h"
#include "core/texts/Texts.h"
#include "platform/Files.h"
#include "settings/LoadedSettings.h"
#include "settings/Settings.h"
#include "shell/Handles.h"
#include "shell/ShellState.h"
#include "shell/SignatureCheck.h"
#include "shell/UpdateCopy.h"
#include "update/cycle/AntivirusDetection.h"
#include "update/log/Log.h"

namespace {

bool startProcess(const char* program, const char* commandLine) {
    Str line;
    line.assignText(commandLine);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program, line.chars, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process))
        return false;
    OwnedHandle thread(process.hThread), child(process.hProcess);
    return true;
}

bool endsInUpd(const char* path) {
    std::size_t length = std::strlen(path);
    return length >= 3 && lstrcmpiA(path + length - 3, "upd") == 0;
}

// The file's version is at least the running program's. A file without
// version information is not taken for a newer program.
bool notOlder(const char* path) {
    int order = compareProductVersions(moduleFileName, path);
    return order == -1 || order == 0;
}

// Writes a log line outside a cycle, when the settings keep a log.
void logLine(const Settings& settings, int textNumber) {
    if (!settings.loggingEnabled) return;
    char text[256];
    loadText(textNumber, text, sizeof text);
    logEventNow(LogKind::text, text, 0, nullptr, settings.LogLimited ? settings.LogLimit : 0);
}

// The anti-virus folder's file NAME ("Zolk.upd", ...); false when the settings
// give no anti-virus folder.
bool updateFile(Settings& settings, char (&path)[pathBufferSize], const char* name) {
    detectAntivirusFolder(settings);
    if (!settings.Destination[0]) return false;
    storePath(path, settings.Destination);
    addSeparator(path);
    if (std::strlen(path) + std::strlen(name) >= sizeof path) return false;
    std::strcat(path, name);
    return true;
}

// The program that started this copy quits right after; its file stays busy
// until it has ended. Waits for it, within a bound: a stuck program must not
// keep the copy forever (the copy then fails and says so).
void waitForStarter() {
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    DWORD own = GetCurrentProcessId(), starter = 0;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry))
        if (entry.th32ProcessID == own) starter = entry.th32ParentProcessID;
    if (!starter) return;
    OwnedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, starter));
    if (!process) return; // ended already
    // A process started after this one only reuses the ended starter's number.
    FILETIME created, ownCreated, unused1, unused2, unused3;
    if (GetProcessTimes(process.get(), &created, &unused1, &unused2, &unused3) &&
        GetProcessTimes(GetCurrentProcess(), &ownCreated, &unused1, &unused2, &unused3) &&
        CompareFileTime(&created, &ownCreated) > 0)
        return;
    WaitForSingleObject(process.get(), starterWaitMilliseconds);
}

// A replacement that failed: the update file is renamed (or, failing that,
// deleted) so that the program, started again, does not hand over to it once
// more; the log says why. False when the update file stays.
bool setUpdateAside() {
    LoadedSettings loaded;
    Settings& settings = loaded.values;
    char update[pathBufferSize], aside[pathBufferSize];
    if (!updateFile(settings, update, "Zolk.upd") || !updateFile(settings, aside, failedUpdateName))
        return false;
    logLine(settings, 1136);
    return MoveFileExA(update, aside, MOVEFILE_REPLACE_EXISTING) || DeleteFileA(update) ||
           !platform::fileExists(update);
}

} // namespace

int replaceOldProgram() {
    if (!endsInUpd(moduleFileName)) return -1;
    const char* text = programArgumentsText.text();
    while (*text == ' ')
        ++text;
    const char* carriageReturn = std::strchr(text, '\r');
    if (!carriageReturn) return 1;
    char oldProgram[pathBufferSize];
    storePath(oldProgram, text, static_cast<std::size_t>(carriageReturn - text));
    waitForStarter();
    bool copied = false;
    for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
        // The file may stay busy for a moment after its process has ended.
        if (attempt) Sleep(20);
        copied = CopyFileA(moduleFileName, oldProgram, FALSE) != 0;
    }
    // Started again either way, with the command it was given: replaced or
    // not, the program goes on, and the command still reaches it. Only an
    // update file that stays in place would make it hand over again and again.
    if (!copied && !setUpdateAside()) return 1;
    bool restarted = startProcess(oldProgram, carriageReturn + 1);
    return copied && restarted ? 0 : 1;
}

bool startNewerCopy() {
    if (serviceMode) return false;
    removeLeftoverCopies();
    LoadedSettings loaded;
    Settings& settings = loaded.values;
    if (!settings.UseZolkLst) return false;
    char update[pathBufferSize];
    if (!updateFile(settings, update, "Zolk.upd")) return false;
    if (!platform::fileExists(update) || !notOlder(update)) return false;
    Str own, delivered;
    platform::FileTime ownTime = 0, deliveredTime = 0;
    if (!own.readFile(moduleFileName, &ownTime) || !delivered.readFile(update, &deliveredTime))
        return false;
    if (own.equals(delivered) || !(ownTime < deliveredTime)) return false;

    // From here on only the private copy counts: Zolk.upd may change at any time.
    UpdateCopy copy(delivered, deliveredTime);
    if (!copy.ready()) {
        logLine(settings, 1135);
        return false;
    }
    if (!notOlder(copy.path())) return false;
    int reason = 0;
    switch (judgeUpdateSignature(moduleFileName, copy.path(), copy.file(), reason)) {
    case SignatureVerdict::refused:
        logLine(settings, reason);
        return false;
    case SignatureVerdict::unsigned_:
        // Nothing vouches for an unsigned program's update: only the
        // administrator's explicit setting lets one start.
        if (!settings.AllowUnsignedUpd.equalsText("1")) {
            logLine(settings, 1133);
            return false;
        }
        logLine(settings, 1134);
        break;
    case SignatureVerdict::trusted:
        break;
    }
    Str commandLine;
    commandLine.assignText(" ");
    commandLine.appendText(moduleFileName);
    commandLine.appendText("\r");
    commandLine.appendStr(programArgumentsText);
    if (!startProcess(copy.path(), commandLine.text())) return false;
    copy.keep();
    return true;
}

void checkSelfReplacement() {
    if (startNewerCopy()) PostQuitMessage(0);
}
