#include "update/methods/FolderListUpdate.h"

#include <cstring>

#include "core/FileChecksum.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/FolderReachable.h"
#include "update/list/ListEntryFilter.h"
#include "update/methods/ListInstall.h"
#include "update/log/Log.h"

namespace {

const char* const listName = "drweb32.lst";

bool reachableFolder(const char* path, const Settings& s) {
    std::uint32_t attributes =
        folderReachable(path, static_cast<std::uint32_t>(s.ShareTimeout) * 1000u);
    return attributes != platform::invalidFileAttributes &&
           (attributes & platform::attributeDirectory);
}

// A failed fetch or delivery of `name`.
void logFailure(const char* name, const Settings& s, bool distribution) {
    if (distribution)
        logEvent(logKind::deliveryFailed, name, 0, s.Destination);
    else
        logEvent(logKind::fetchFailed, name, 0, nullptr);
}

// Copies `from` over `to` through `to` + ".Zolk". In update mode the copy must
// carry the listed CRC-32 before it replaces anything, so a damaged source file
// never replaces an installed base. 1 copied, 0 failed, -1 wrong CRC.
int copyThroughTemp(const char* from, const char* to, const UpdateListEntry& entry, bool checkCrc) {
    char temp[pathBufferSize];
    std::size_t n = std::strlen(to);
    if (n + std::strlen(tempSuffix) >= static_cast<std::size_t>(pathBufferSize)) return 0;
    std::memcpy(temp, to, n + 1);
    appendTempSuffix(temp);
    if (!platform::copyFile(from, temp)) {
        platform::deleteFile(temp);
        return 0;
    }
    if (checkCrc && entry.crcPresent) {
        std::uint32_t crc = 0;
        if (!fileCrc32(temp, crc, nullptr, nullptr) || crc != entry.crc) {
            platform::deleteFile(temp);
            return -1;
        }
    }
    if (!commitTempFile(temp, 1)) {
        platform::deleteFile(temp);
        return 0;
    }
    return 1;
}

} // namespace

int folderListUpdate(Cycle& cycle, Settings& s, bool distribution, bool moreSources) {
    // 1-2. Both folders must be there.
    if (!reachableFolder(s.Source, s)) {
        logEvent(logKind::connectFailed, "", 0, s.Source);
        return 0;
    }
    if (!reachableFolder(s.Destination, s)) {
        if (distribution) return 1;
        logEvent(logKind::text, messageText(message::noDestination), 0, nullptr);
        return 0;
    }

    // 3-4. Take the list and install it.
    Str sourceList = joinPath(s.Source, listName);
    Str list;
    platform::FileTime listTime = 0;
    if (!list.readFile(sourceList.chars, &listTime)) {
        if (!moreSources) logFailure(listName, s, distribution);
        return 0;
    }
    int written;
    if (distribution) {
        Str target = joinPath(s.Destination, listName);
        written = list.writeFile(target.chars, &listTime);
    } else {
        written = installList(cycle, s, list, &listTime);
    }
    if (!written) {
        logFailure(listName, s, distribution);
        return 0;
    }

    // 5. The report starts with the list itself.
    if (s.LogEmptyUpdates) {
        if (distribution)
            logEvent(logKind::delivered, listName, 0, s.Destination);
        else
            logEvent(logKind::ok, listName, 0, nullptr);
    }
    if (!distribution) {
        cycle.listedFiles.assignText(listName);
        cycle.updatedFiles.release();
    }

    // 6. Every accepted entry.
    int result = 1;
    EntryWalker walker(list, s);
    UpdateListEntry entry;
    while (!cycle.stopRequested && walker.next(entry)) {
        Str target = joinPath(s.Destination, entry.name.chars);
        if (entry.marker == '-') {
            deleteMatching(target.chars, nullptr);
            continue;
        }
        if (!distribution) {
            cycle.listedFiles.appendText("\r\n");
            cycle.listedFiles.appendStr(entry.name);
        }
        if (!isFileNeeded(target.chars, entry)) continue;

        Str source = joinPath(s.Source, entry.name.chars);
        cycle.progress(distribution ? ProgressKind::sending : ProgressKind::fetching,
                       entry.name.chars);
        int copied = copyThroughTemp(source.chars, target.chars, entry, !distribution);
        if (copied <= 0) {
            result = 0;
            if (copied < 0)
                logEvent(logKind::crcError, entry.name, 0, nullptr);
            else
                logFailure(entry.name.chars, s, distribution);
            continue;
        }
        if (distribution) {
            logEvent(logKind::delivered, entry.name, 0, s.Destination);
        } else {
            if (entry.ext.equalsText("vdb"))
                logEvent(logKind::okRecords, entry.name, baseRecordCount(source.chars), nullptr);
            else
                logEvent(logKind::ok, entry.name, 0, nullptr);
            cycle.updatedFiles.appendText("\r\n");
            cycle.updatedFiles.appendStr(entry.name);
        }
    }

    // 7. A non-empty report of replaced files starts with the list.
    if (!distribution && !cycle.updatedFiles.empty()) {
        Str report = fromText(listName, true);
        report.appendStr(cycle.updatedFiles);
        cycle.updatedFiles = std::move(report);
    }
    return result;
}
