/*
 * Carries out an update list against the destination folder, with a ListedFileSource doing the
 * actual transfers. Without a StagedSet, one pass deletes and replaces files as it meets them.
 * With one, the work runs in phases: a walk that only collects steps, a check for room, the
 * transfers to staged names, one commit, and then the success lines and the report. The order
 * matters, because a stop or failure before the commit must leave the installed files alone, and
 * the success lines describe files already in place.
 */
#include "update/methods/ListedFiles.h"

#include <string>
#include <vector>

#include "core/CaseFold.h"
#include "core/FileChecksum.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/list/ListEntryFilter.h"
#include "update/log/Log.h"
#include "update/methods/InstallTexts.h"
#include "update/methods/ListInstall.h"
#include "update/methods/StagedSet.h"

namespace {

const char* const listName = "drweb32.lst";

// In update mode this must run after the commit: when the source has no record count, the count is
// read from `target`, which holds the new base only by then.
void logBrought(UpdateLog& log, const UpdateListEntry& entry, const Str& target, const Settings& s,
                bool distribution, ListedFileSource* source = nullptr) {
    if (distribution) {
        log.event(LogKind::delivered, entry.name, 0, s.Destination);
    } else if (entry.ext.equalsText("vdb")) {
        std::uint32_t count = 0;
        if (!source || !source->recordCount(entry, count)) count = baseRecordCount(target.chars);
        log.event(LogKind::okRecords, entry.name, count, nullptr);
    } else {
        log.event(LogKind::ok, entry.name, 0, nullptr);
    }
}

void logNotBrought(UpdateLog& log, const UpdateListEntry& entry, Brought brought, const Settings& s,
                   bool distribution) {
    // Tested before the mode, so a wrong CRC is logged as such in a distribution too, without
    // naming the destination.
    if (brought == Brought::wrongCrc)
        log.event(LogKind::crcError, entry.name, 0, nullptr);
    else if (distribution)
        log.event(LogKind::deliveryFailed, entry.name, 0, s.Destination);
    else
        log.event(LogKind::fetchFailed, entry.name, 0, nullptr);
}

// A Str grows by a copy of the whole text: a list of thousands of files is
// collected here and handed over once.
void appendLine(std::string& report, const Str& name) {
    // The line break goes before the name, so the report must get the list's own name in front:
    // "drweb32.lst", then CR LF and the first file.
    report += "\r\n";
    report.append(name.chars, static_cast<std::size_t>(name.length));
}

// The per-file walk of a distribution: each file replaces its copy as it comes.
bool distributeListedFiles(Cycle& cycle, const Settings& s, const Str& list,
                           ListedFileSource& source) {
    if (s.LogEmptyUpdates) cycle.log().event(LogKind::delivered, listName, 0, s.Destination);
    bool allBrought = true;
    EntryWalker walker(list, s, ListOrigin::installed);
    UpdateListEntry entry;
    // A stop ends the walk between two files. It does not count as a failure: the result then
    // tells only whether the files tried so far arrived.
    while (!cycle.stopRequested && walker.next(entry)) {
        if (entry.marker == '-') {
            walker.deleteMatchingFiles(entry);
            continue;
        }
        Str target = joinPath(s.Destination, entry.name.chars);
        if (!isFileNeeded(target.chars, entry, &cycle.fileStates)) continue;
        Brought brought = source.bring(entry, target);
        if (brought == Brought::stopped) break;
        if (brought != Brought::done) {
            allBrought = false;
            logNotBrought(cycle.log(), entry, brought, s, true);
            continue;
        }
        logBrought(cycle.log(), entry, target, s, true);
    }
    return allBrought;
}

// One step of an update walk, in list order: a needed file, or a file to delete.
struct WalkStep {
    // Copied, not referenced: the walker refills its one entry on each turn, while the steps are
    // used after the walk has ended.
    UpdateListEntry entry; // a needed file when `deleted` is empty
    std::string deleted;
};

// Takes back the deletions of `name` collected so far, ignoring case. A "-" entry further down the
// list is not affected, as its step does not exist yet. The lengths are compared first because the
// folded comparison reads `n` characters from both names.
void dropDeletion(std::vector<WalkStep>& steps, const Str& name) {
    const CaseFold& fold = CaseFold::instance();
    std::size_t n = static_cast<std::size_t>(name.length);
    for (auto it = steps.begin(); it != steps.end();) {
        if (it->deleted.size() == n && fold.equal(it->deleted.data(), name.chars, n))
            it = steps.erase(it);
        else
            ++it;
    }
}

} // namespace

void logMissingRoom(Cycle& cycle, std::uint64_t missing) {
    std::string line = installText(InstallText::noRoom);
    // Rounded up to whole kilobytes, so a small shortage never shows as 0: 1 byte gives 1, 1024
    // bytes give 1, 1025 give 2.
    line += std::to_string((missing + 1023) / 1024);
    cycle.log().event(LogKind::text, line.c_str(), 0, nullptr);
}

bool installListedFiles(Cycle& cycle, const Settings& s, const Str& list, ListedFileSource& source,
                        StagedSet* staged) {
    if (!staged) return distributeListedFiles(cycle, s, list, source);
    std::string listed = listName;
    // Emptied at the start, so a run that stops, fails or brings nothing does not leave an earlier
    // run's files in the report.
    cycle.updatedFiles.release();

    // The walk learns what the cycle needs; installed files are only read.
    std::vector<WalkStep> steps;
    std::vector<std::string> deletions;
    std::uint64_t room = 0;
    {
        EntryWalker walker(list, s, ListOrigin::fetched);
        // Makes the walker hand over the names to delete instead of deleting them, since installed
        // files must stay untouched until the commit.
        walker.deferDeletions(&deletions);
        UpdateListEntry entry;
        while (!cycle.stopRequested && walker.next(entry)) {
            if (entry.marker == '-') walker.deleteMatchingFiles(entry);
            // Moved over on each turn, before the entry's own step is added, so the steps keep the
            // list's order. The vector is then cleared, or the next turn would add the same names
            // again.
            for (std::string& name : deletions)
                steps.push_back({UpdateListEntry{}, std::move(name)});
            deletions.clear();
            if (entry.marker == '-') continue;
            appendLine(listed, entry.name);
            Str target = joinPath(s.Destination, entry.name.chars);
            bool needed = isFileNeeded(target.chars, entry, &cycle.fileStates);
            // A file an earlier "-" entry deletes: an installed copy that is
            // as listed simply stays, any other is fetched anew.
            if (!needed) dropDeletion(steps, entry.name);
            if (!needed) continue;
            // A source that does not know its sizes adds 0 here. If the sum stays 0, the check for
            // room below is skipped.
            room += source.sizeAtSource(entry);
            steps.push_back({entry, std::string()});
        }
    }
    // Set before the stop is looked at, so a stopped walk still reports the names it had reached.
    cycle.listedFiles = fromBytes(listed.data(), static_cast<std::int32_t>(listed.size()), true);
    if (cycle.stopRequested) return true;

    // Room for the staged copies, where the sizes are known up front.
    std::uint64_t free = 0;
    // If the free space cannot be read, the run goes on without this check. With 5000 bytes needed
    // and 3000 free, 2000 are missing and the log line says 2.
    if (room && platform::freeSpace(s.Destination, free) && free < room) {
        logMissingRoom(cycle, room - free);
        return false;
    }

    // Bring every needed file to its staged name.
    std::vector<const UpdateListEntry*> planned;
    // `planned` and `brought` hold pointers into `steps`, so from here on `steps` must not grow,
    // shrink or be reordered. The names left out here are the ones the loop below skips, which
    // keeps the announced order equal to the order of the bring calls.
    for (const WalkStep& step : steps)
        if (step.deleted.empty() && !isCommitOwnName(step.entry.name.text()))
            planned.push_back(&step.entry);
    source.willBring(planned);
    bool allBrought = true;
    std::vector<const UpdateListEntry*> brought;
    for (const WalkStep& step : steps) {
        if (cycle.stopRequested) break;
        if (!step.deleted.empty()) {
            staged->remove(step.deleted);
            continue;
        }
        const UpdateListEntry& entry = step.entry;
        // A name the commit uses for itself is passed over without a log line and does not count
        // as a failure.
        if (isCommitOwnName(entry.name.text())) continue;
        Str target = joinPath(s.Destination, entry.name.chars);
        Brought result = source.bring(entry, target);
        if (result == Brought::stopped) break;
        // Ends the walk at once, unlike the other failures, after which the remaining files are
        // still tried so that each problem gets its line.
        if (result == Brought::noRoom) {
            logMissingRoom(cycle, source.missingRoom);
            return false;
        }
        if (result != Brought::done) {
            allBrought = false;
            logNotBrought(cycle.log(), entry, result, s, false);
            continue;
        }
        // Added only after the source reports success, when the staged copy exists and has passed
        // its CRC check.
        staged->put(std::string(entry.name.chars, static_cast<std::size_t>(entry.name.length)));
        brought.push_back(&entry);
    }
    // A stop or a failure leaves the installed set as it was.
    if (cycle.stopRequested) return true;
    if (!allBrought) return false;

    // Reached even when no file was brought, because the list itself and the deletions are staged
    // too. Only `done` goes on to the report; both other results log one line and fail the run.
    switch (staged->commit()) {
    case SetCommitted::done:
        break;
    case SetCommitted::undone:
        cycle.log().event(LogKind::text, installText(InstallText::notInstalled).c_str(), 0,
                          nullptr);
        return false;
    case SetCommitted::stuck:
        cycle.log().event(LogKind::text, installText(InstallText::leftForRestart).c_str(), 0,
                          nullptr);
        return false;
    }

    // The report: the list, then each committed file in list order, written
    // to the log file together.
    HeldLogLines held(cycle.log());
    if (s.LogEmptyUpdates) cycle.log().event(LogKind::ok, listName, 0, nullptr);
    std::string updated;
    for (const UpdateListEntry* entry : brought) {
        logBrought(cycle.log(), *entry, joinPath(s.Destination, entry->name.chars), s, false,
                   &source);
        appendLine(updated, entry->name);
    }
    // With no file brought the report stays empty, even if the commit changed the list. Otherwise
    // the list's name goes first, as appendLine expects.
    if (!updated.empty()) {
        updated.insert(0, listName);
        cycle.updatedFiles =
            fromBytes(updated.data(), static_cast<std::int32_t>(updated.size()), true);
    }
    return true;
}

bool tempMatchesEntry(const char* temp, const UpdateListEntry& entry,
                      const std::uint32_t* knownCrc) {
    if (!entry.crcPresent) return true;
    std::uint32_t crc = 0;
    // With a known CRC the file is not opened, and a mismatch goes straight to the deletion.
    // Without one, a copy that cannot be read is treated like one with the wrong CRC.
    if (knownCrc) {
        if (*knownCrc == entry.crc) return true;
    } else if (fileCrc32(temp, crc, nullptr, nullptr) && crc == entry.crc) {
        return true;
    }
    platform::deleteFile(temp);
    return false;
}
