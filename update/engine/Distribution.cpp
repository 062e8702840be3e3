#include "update/engine/Distribution.h"

#include <cstring>

#include "core/FileChecksum.h"
#include "core/Paths.h"
#include "net/NetContext.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/UpdateMethods.h"
#include "update/engine/UpdateEngine.h"
#include "update/list/ListEntryFilter.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"

namespace {

const char* const listName = "drweb32.lst";

// File times in units of two seconds: what an FTP server's time keeps (its
// seconds are taken down to an even number), so a file stored with its own
// time is not later than the server's copy.
constexpr platform::FileTime twoSeconds = 20000000ULL;

} // namespace

bool uploadIfNewer(Cycle& cycle, const char* localName, const char* remoteName,
                   const Str& remoteFolder, bool& upToDate, bool force) {
    NetContext& context = cycle.net;
    upToDate = true;
    Str local = fromStr(context.localFolder, true);
    local.appendText(localName);
    std::uint32_t crc = 0;
    platform::FileTime localTime = 0;
    if (!fileCrc32(local.chars, crc, &localTime, nullptr)) return false;

    Str remotePath = fromStr(remoteFolder, true);
    remotePath.appendText(remoteName);
    platform::FileTime serverTime = 0;
    std::int32_t known = 0;
    // Through an HTTP proxy there is no FTP conversation to ask in.
    bool failed = context.transport != TransportKind::Ftp ||
                  context.ftp.ftpGetTime(remotePath, serverTime, known) != 0;
    if (!failed && !force && known && localTime / twoSeconds * twoSeconds <= serverTime)
        return true;

    upToDate = false;
    cycle.progress(ProgressKind::sending, remoteName);
    return context.storeFileReplacing(localName, remoteName);
}

bool uploadToServer(Cycle& cycle, Settings& s) {
    NetContext& context = cycle.net;
    Str localFolder = fromText(s.Source, true);
    addSeparator(localFolder);
    Str remoteBase = fromText(s.Destination, true);
    addSeparator(remoteBase);
    context.localFolder = fromStr(localFolder, true);
    // An unreachable server does not fail the cycle, but it is named: a LAN
    // mirror that silently goes stale is what an administrator must see.
    if (!context.openSource(remoteBase)) {
        cycle.log().event(LogKind::connectFailed, "", 0, s.Destination);
        return true;
    }
    const Str remoteFolder = fromStr(context.ftp.remotePath, true);

    Str list;
    if (!list.readFile(joinPath(s.Source, listName).chars)) return false;
    bool result = true;
    bool upToDate = true;
    EntryWalker walker(list, s, ListOrigin::installed);
    UpdateListEntry entry;
    while (!cycle.stopRequested && walker.next(entry)) {
        if (entry.marker == '-') continue;
        if (!uploadIfNewer(cycle, entry.name.chars, entry.name.chars, remoteFolder, upToDate,
                           false)) {
            result = false;
            cycle.log().event(LogKind::deliveryFailed, entry.name, 0, s.Destination);
            break;
        }
        if (!upToDate) cycle.log().event(LogKind::delivered, entry.name, 0, s.Destination);
    }
    if (cycle.stopRequested || !result) return result;

    // The list goes last, so a machine fetching meanwhile never sees it name a
    // file that is not there yet.
    if (!uploadIfNewer(cycle, listName, listName, remoteFolder, upToDate, true)) {
        if (s.LogEmptyUpdates)
            cycle.log().event(LogKind::deliveryFailed, listName, 0, s.Destination);
        return false;
    }
    if (s.LogEmptyUpdates) cycle.log().event(LogKind::delivered, listName, 0, s.Destination);
    return true;
}

bool distributeUpdate(Cycle& cycle, Settings& s) {
    if (!s.EnableAdditionalPath || s.Destinations.empty()) return true;
    storePath(s.Source, s.Destination);
    Str items = fromStr(s.Destinations, true);
    bool result = true;
    for (const char* p = items.chars; *p;) {
        const char* bar = std::strchr(p, '|');
        std::size_t n = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
        Str item = fromBytes(p, static_cast<std::int32_t>(n), true);
        p += bar ? n + 1 : n;
        if (item.empty()) continue;
        if (cycle.stopRequested) break;
        // Only a hand-edited settings file holds a longer item: it cannot be the
        // cycle's destination whole, so it is not served in part either.
        if (item.length >= pathBufferSize) {
            cycle.log().event(LogKind::deliveryFailed, listName, 0, item.chars);
            result = false;
            continue;
        }
        storePath(s.Destination, item.chars);
        int served = looksLikeUrl(s.Destination)
                         ? uploadToServer(cycle, s)
                         : cycle.engine.methods().folderListUpdate(cycle, s, true, false);
        if (!served) result = false;
    }
    return result;
}
