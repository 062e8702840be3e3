#include "shell/SelfReplacement.h"

#include <windows.h>

#include <cstring>

#include "core/CommandLine.h"
#include "core/Paths.h"
#include "core/Str.h"
#include "core/texts/Texts.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "shell/Handles.h"
#include "shell/LoadedSettings.h"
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
    bool copied = false;
    for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
        // The old program may still be ending.
        if (attempt) Sleep(10);
        copied = CopyFileA(moduleFileName, oldProgram, FALSE) != 0;
    }
    if (!copied) return 1;
    return startProcess(oldProgram, carriageReturn + 1) ? 0 : 1;
}

bool startNewerCopy() {
    if (serviceMode) return false;
    removeLeftoverCopies();
    LoadedSettings loaded;
    Settings& settings = loaded.values;
    if (!settings.UseZolkLst) return false;
    detectAntivirusFolder(settings);
    if (!settings.Destination[0]) return false;
    char update[pathBufferSize];
    storePath(update, settings.Destination);
    addSeparator(update);
    if (std::strlen(update) + 8 >= sizeof update) return false;
    std::strcat(update, "Zolk.upd");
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
