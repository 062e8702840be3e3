#include "update/methods/ListedFiles.h"

#include "core/FileChecksum.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/list/ListEntryFilter.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"

namespace {

const char* const listName = "drweb32.lst";

void logBrought(UpdateLog& log, const UpdateListEntry& entry, const Str& target, const Settings& s,
                bool distribution) {
    if (distribution)
        log.event(LogKind::delivered, entry.name, 0, s.Destination);
    else if (entry.ext.equalsText("vdb"))
        log.event(LogKind::okRecords, entry.name, baseRecordCount(target.chars), nullptr);
    else
        log.event(LogKind::ok, entry.name, 0, nullptr);
}

void logNotBrought(UpdateLog& log, const UpdateListEntry& entry, Brought brought, const Settings& s,
                   bool distribution) {
    if (brought == Brought::wrongCrc)
        log.event(LogKind::crcError, entry.name, 0, nullptr);
    else if (distribution)
        log.event(LogKind::deliveryFailed, entry.name, 0, s.Destination);
    else
        log.event(LogKind::fetchFailed, entry.name, 0, nullptr);
}

void appendLine(Str& report, const Str& name) {
    report.appendText("\r\n");
    report.appendStr(name);
}

} // namespace

bool installListedFiles(Cycle& cycle, const Settings& s, const Str& list, ListedFileSource& source,
                        bool distribution) {
    // The report starts with the list itself.
    if (s.LogEmptyUpdates) {
        if (distribution)
            cycle.log().event(LogKind::delivered, listName, 0, s.Destination);
        else
            cycle.log().event(LogKind::ok, listName, 0, nullptr);
    }
    if (!distribution) {
        cycle.listedFiles.assignText(listName);
        cycle.updatedFiles.release();
    }

    bool allBrought = true;
    // A distribution walks the list this machine installed; an update walks
    // what came from the source.
    EntryWalker walker(list, s, distribution ? ListOrigin::installed : ListOrigin::fetched);
    UpdateListEntry entry;
    while (!cycle.stopRequested && walker.next(entry)) {
        if (entry.marker == '-') {
            walker.deleteMatchingFiles(entry);
            continue;
        }
        Str target = joinPath(s.Destination, entry.name.chars);
        if (!distribution) appendLine(cycle.listedFiles, entry.name);
        if (!isFileNeeded(target.chars, entry, &cycle.fileStates)) continue;

        Brought brought = source.bring(entry, target);
        if (brought == Brought::stopped) break;
        if (brought != Brought::done) {
            allBrought = false;
            logNotBrought(cycle.log(), entry, brought, s, distribution);
            continue;
        }
        logBrought(cycle.log(), entry, target, s, distribution);
        if (!distribution) appendLine(cycle.updatedFiles, entry.name);
    }

    // A non-empty report of replaced files starts with the list.
    if (!distribution && !cycle.updatedFiles.empty()) {
        Str report = fromText(listName, true);
        report.appendStr(cycle.updatedFiles);
        cycle.updatedFiles = std::move(report);
    }
    return allBrought;
}

bool tempMatchesEntry(const char* temp, const UpdateListEntry& entry) {
    if (!entry.crcPresent) return true;
    std::uint32_t crc = 0;
    if (fileCrc32(temp, crc, nullptr, nullptr) && crc == entry.crc) return true;
    platform::deleteFile(temp);
    return false;
}
