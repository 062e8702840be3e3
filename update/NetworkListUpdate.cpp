#include "update/NetworkListUpdate.h"

#include <cstring>
#include <string>

#include "core/FileChecksum.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "net/NetContext.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/Cycle.h"
#include "update/FolderReachable.h"
#include "update/ListEntryFilter.h"
#include "update/ListInstall.h"
#include "update/Log.h"

namespace {

const char* const listName = "drweb32.lst";

bool sameNameNoCase(const char* a, const char* b) {
    std::size_t n = std::strlen(a);
    return n == std::strlen(b) && compareNoCase(a, b, static_cast<std::int32_t>(n)) == 0;
}

// The downloaded temporary file must carry the listed CRC before it may replace
// the installed file; a wrong one is deleted and the installed file stays.
int commitChecked(const std::string& temp, bool checkCrc, std::uint32_t expectedCrc) {
    if (checkCrc) {
        std::uint32_t crc = 0;
        if (!fileCrc32(temp.c_str(), crc, nullptr, nullptr) || crc != expectedCrc) {
            platform::deleteFile(temp.c_str());
            return -1;
        }
    }
    char buffer[pathBufferSize];
    if (temp.size() >= sizeof buffer) return 0;
    std::memcpy(buffer, temp.c_str(), temp.size() + 1);
    return commitTempFile(buffer, 1) ? 1 : 0;
}

// The packed form: name + ".lzma" fetched into the temporary name, renamed to
// the packed name and unpacked into the temporary name. 1 done, 0 fall back to
// the plain form, -1 give up (a stop was requested, or a cut download whose
// part is kept for the next run), -2 wrong CRC.
int fetchPacked(Cycle& cycle, const char* name, Str* memory, bool checkCrc,
                std::uint32_t expectedCrc) {
    NetContext& c = cycle.net;
    std::string packedName = std::string(name) + ".lzma";
    std::string tempName = std::string(name) + tempSuffix;
    std::string folder = c.localFolder.chars;
    std::string temp = folder + tempName;
    std::string packed = folder + packedName;
    if (!memory) cycle.progress(ProgressKind::fetching, packedName.c_str());
    int fetched = c.fetchToFile(tempName.c_str(), packedName.c_str());
    if (cycle.stopRequested) return -1;
    // A cut download keeps its packed part under the temporary name: the plain
    // form must not resume it with its own bytes; the next run resumes it packed.
    if (fetched && c.errorFlag) return -1;
    if (!fetched || c.errorFlag) {
        // A source without a packed list has no packed files at all.
        if (sameNameNoCase(name, listName)) cycle.unpacker.unload();
        return 0;
    }
    platform::deleteFile(packed.c_str());
    if (!platform::renameFile(temp.c_str(), packed.c_str())) return 0;
    bool unpacked = cycle.unpacker.unpackFile(packed.c_str(), temp.c_str());
    platform::deleteFile(packed.c_str());
    if (!unpacked) {
        platform::deleteFile(temp.c_str());
        return 0;
    }
    if (memory) {
        int read = memory->readFile(temp.c_str());
        platform::deleteFile(temp.c_str());
        return read ? 1 : 0;
    }
    int committed = commitChecked(temp, checkCrc, expectedCrc);
    return committed < 0 ? -2 : committed;
}

} // namespace

int fetchListedFile(Cycle& cycle, const char* name, Str* memory, bool checkCrc,
                    std::uint32_t expectedCrc) {
    NetContext& c = cycle.net;
    Str ext = fromText(extensionPart(name), true);
    if (cycle.unpacker.loaded() && !sameNameNoCase(ext.chars, "vdb")) {
        int packed = fetchPacked(cycle, name, memory, checkCrc, expectedCrc);
        if (packed == 1) return 1;
        if (packed == -1) return 0;
        if (packed == -2) return -1;
    }
    if (memory) return c.fetchToMemory(name, *memory) ? 1 : 0;

    std::string tempName = std::string(name) + tempSuffix;
    cycle.progress(ProgressKind::fetching, name);
    int fetched = c.fetchToFile(tempName.c_str(), name);
    if (cycle.stopRequested) return 0;
    // A failed download keeps its temporary file, which the next run resumes.
    if (!fetched || c.errorFlag) return 0;
    return commitChecked(std::string(c.localFolder.chars) + tempName, checkCrc, expectedCrc);
}

int networkListUpdate(Cycle& cycle, Settings& s, bool moreSources) {
    NetContext& c = cycle.net;
    int result = 1;
    // 2. The anti-virus folder must be there.
    std::uint32_t attributes =
        folderReachable(s.Destination, static_cast<std::uint32_t>(s.ShareTimeout) * 1000u);
    if (attributes == platform::invalidFileAttributes ||
        !(attributes & platform::attributeDirectory)) {
        logEvent(logKind::text, messageText(message::noDestination), 0, nullptr);
        return 0;
    }

    // 3. The Internet; without it the cycle ends waiting for a retry.
    int available = c.checkInternetWithLimit(s.WaitInet) || cycle.stopRequested;
    if (!cycle.waitForInternet(available != 0)) return 1;

    // 4. Open the source.
    Str target = fromText(s.Destination, true);
    addSeparator(target);
    Str sourceBase = fromText(s.Source, true);
    addSeparator(sourceBase);
    c.localFolder = fromStr(target, true);
    if (!c.openSource(sourceBase)) {
        logEvent(logKind::connectFailed, "", 0, sourceBase.chars);
        // Why an https source was refused (its certificate, the handshake).
        if (!c.tlsFailure.empty())
            cycle.progress(ProgressKind::connecting, sourceBase.text(),
                           fromStr(c.tlsFailure, true).text());
        return 0;
    }

    // 5-7. Take the list and install it.
    Str list;
    if (fetchListedFile(cycle, listName, &list) != 1) {
        if (!moreSources) logEvent(logKind::fetchFailed, listName, 0, nullptr);
        return 0;
    }
    platform::FileTime listTime = c.transfer.lastModified;
    // A list that could not be prepared (a merge past its bound) or written is
    // never walked: its entries would go in unfiltered.
    if (!installList(cycle, s, list, c.transfer.lastModifiedValid ? &listTime : nullptr)) {
        logEvent(logKind::fetchFailed, listName, 0, nullptr);
        return 0;
    }
    if (s.LogEmptyUpdates) logEvent(logKind::ok, listName, 0, nullptr);
    cycle.listedFiles.assignText(listName);
    cycle.updatedFiles.release();

    // 8. Every accepted entry.
    EntryWalker walker(list, s);
    UpdateListEntry entry;
    while (!cycle.stopRequested && walker.next(entry)) {
        Str local = fromStr(target, true);
        local.appendStr(entry.name);
        if (entry.marker == '-') {
            deleteMatching(local.chars, nullptr);
            continue;
        }
        cycle.listedFiles.appendText("\r\n");
        cycle.listedFiles.appendStr(entry.name);
        if (!isFileNeeded(local.chars, entry)) continue;

        int fetched =
            fetchListedFile(cycle, entry.name.chars, nullptr, entry.crcPresent != 0, entry.crc);
        if (cycle.stopRequested) break;
        if (fetched == 0) {
            result = 0;
            logEvent(logKind::fetchFailed, entry.name, 0, nullptr);
            continue;
        }
        if (fetched < 0) {
            // The download did not match the list: the installed file stays.
            result = 0;
            logEvent(logKind::crcError, entry.name, 0, nullptr);
            continue;
        }
        // A listed CRC was checked on the temporary file before it replaced the
        // installed one; only an entry without one is checked here.
        std::uint32_t crc = 0;
        if (!entry.crcPresent && !fileCrc32(local.chars, crc, nullptr, nullptr)) {
            result = 0;
            logEvent(logKind::notFound, entry.name, 0, nullptr);
            continue;
        }
        if (!entry.crcPresent && crc != entry.crc) {
            result = 0;
            logEvent(logKind::crcError, entry.name, 0, nullptr);
            continue;
        }
        if (entry.ext.equalsText("vdb"))
            logEvent(logKind::okRecords, entry.name, baseRecordCount(local.chars), nullptr);
        else
            logEvent(logKind::ok, entry.name, 0, nullptr);
        cycle.updatedFiles.appendText("\r\n");
        cycle.updatedFiles.appendStr(entry.name);
    }

    // 9. A non-empty report of replaced files starts with the list.
    if (!cycle.updatedFiles.empty()) {
        Str report = fromText(listName, true);
        report.appendStr(cycle.updatedFiles);
        cycle.updatedFiles = std::move(report);
    }
    return result;
}
