#include "update/methods/NetworkListUpdate.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/FileChecksum.h"
#include "core/PathParts.h"
#include "core/Paths.h"
#include "net/NetContext.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/FolderReachable.h"
#include "update/cycle/ServerWaitLine.h"
#include "update/list/ListEntryFilter.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"
#include "update/methods/ListedFiles.h"
#include "update/methods/StagedSet.h"

namespace {

const char* const listName = "drweb32.lst";

bool sameNameNoCase(const char* a, const char* b) {
    std::size_t n = std::strlen(a);
    return n == std::strlen(b) && compareNoCase(a, b, static_cast<std::int32_t>(n)) == 0;
}

// Whether `name` is fetched packed first: with the cycle's unpacking library
// loaded, every file but a "vdb" base.
bool fetchedPacked(Cycle& cycle, const char* name) {
    Str ext = fromText(extensionPart(name), true);
    return cycle.unpacker.loaded() && !sameNameNoCase(ext.chars, "vdb");
}

// The downloaded temporary file must carry the listed CRC before the cycle may
// commit it; a wrong one is deleted and the installed file stays. A file
// written as it arrived is held to the CRC taken on the way (`inFlight`),
// when the download knows it; an unpacked one is read. The connection that
// carried a wrong file is not trusted with the next one.
Brought checked(NetContext& c, const std::string& temp, const UpdateListEntry& entry,
                bool inFlight) {
    const std::uint32_t* known = inFlight && c.fetchedCrcKnown ? &c.fetchedCrc : nullptr;
    if (tempMatchesEntry(temp.c_str(), entry, known)) return Brought::done;
    // A wrong file that answered a request sent ahead may be another
    // request's answer (a peer on the way that mixes them up): from here on
    // one request at a time.
    if (c.transport == TransportKind::Http && c.http.answeredAhead()) c.http.stopSendingAhead();
    c.closeAll();
    return Brought::wrongCrc;
}

// How a packed fetch ended.
enum class Packed {
    done,
    tryPlain, // fetch the plain form instead
    giveUp,   // a stop was requested, or a cut download whose part is kept for
              // the next run
    wrongCrc,
};

// The packed form: name + ".lzma" fetched into the temporary name, renamed to
// the packed name and unpacked into the temporary name.
Packed fetchPacked(Cycle& cycle, const char* name, Str* memory, const UpdateListEntry* entry) {
    NetContext& c = cycle.net;
    std::string packedName = std::string(name) + ".lzma";
    std::string tempName = std::string(name) + tempSuffix;
    std::string folder = c.localFolder.chars;
    std::string temp = folder + tempName;
    std::string packed = folder + packedName;
    if (!memory) cycle.progress(ProgressKind::fetching, packedName.c_str());
    int fetched = c.fetchToFile(tempName.c_str(), packedName.c_str());
    if (cycle.stopRequested) return Packed::giveUp;
    // A cut download keeps its packed part under the temporary name: the plain
    // form must not resume it with its own bytes; the next run resumes it packed.
    if (fetched && c.errorFlag()) return Packed::giveUp;
    if (!fetched || c.errorFlag()) {
        // A source without a packed list has no packed files at all.
        if (sameNameNoCase(name, listName)) cycle.unpacker.unload();
        return Packed::tryPlain;
    }
    platform::deleteFile(packed.c_str());
    if (!platform::renameFile(temp.c_str(), packed.c_str())) return Packed::tryPlain;
    bool unpacked = cycle.unpacker.unpackFile(packed.c_str(), temp.c_str());
    platform::deleteFile(packed.c_str());
    if (!unpacked) {
        platform::deleteFile(temp.c_str());
        return Packed::tryPlain;
    }
    if (memory) {
        bool read = memory->readFile(temp.c_str());
        platform::deleteFile(temp.c_str());
        return read ? Packed::done : Packed::tryPlain;
    }
    if (!entry) return Packed::done;
    return checked(c, temp, *entry, false) == Brought::done ? Packed::done : Packed::wrongCrc;
}

// The network method's way of bringing a file: a fetch from the opened source.
class NetworkFetch : public ListedFileSource {
  public:
    explicit NetworkFetch(Cycle& cycle) : cycle_(cycle) {}

    void willBring(const std::vector<const UpdateListEntry*>& entries) override {
        std::vector<NetContext::PlannedFetch> plan;
        plan.reserve(entries.size());
        for (const UpdateListEntry* entry : entries) {
            std::string name(entry->name.chars, static_cast<std::size_t>(entry->name.length));
            std::string remote = fetchedPacked(cycle_, name.c_str()) ? name + ".lzma" : name;
            plan.push_back({std::move(remote), name + tempSuffix});
        }
        cycle_.net.planFetches(std::move(plan));
    }

    Brought bring(const UpdateListEntry& entry, const Str& target) override {
        Brought fetched = fetchListedFile(cycle_, entry.name.chars, nullptr, &entry);
        if (cycle_.stopRequested) return Brought::stopped;
        // A base (never fetched packed), every byte in this download: its
        // header passed by.
        if (fetched == Brought::done && entry.ext.equalsText("vdb") &&
            cycle_.net.fetchedLeadKnown) {
            const std::string& lead = cycle_.net.fetchedLead;
            counts_[&entry] =
                baseRecordCountOf(reinterpret_cast<const unsigned char*>(lead.data()), lead.size());
        }
        if (fetched == Brought::failed && outOfRoom(target)) return Brought::noRoom;
        // The files after it are not asked for before the server's time (each
        // fails at once); the wait is told once.
        if (fetched == Brought::failed && cycle_.net.http.retryAfter > 0 && !waitLogged_) {
            logServerWait(cycle_.log(), cycle_.net.http.retryAfter, cycle_.net.baseUrl.chars);
            waitLogged_ = true;
        }
        return fetched;
    }

    bool recordCount(const UpdateListEntry& entry, std::uint32_t& count) override {
        auto known = counts_.find(&entry);
        if (known == counts_.end()) return false;
        count = known->second;
        return true;
    }

  private:
    // A fetch that failed because the volume is full: the server announced
    // more bytes than the volume has left. The part already written goes too,
    // so the failed cycle leaves the volume as it found it.
    bool outOfRoom(const Str& target) {
        TransferState& t = cycle_.net.transfer();
        std::uint64_t free = 0;
        if (!t.sizeKnown || !platform::freeSpace(cycle_.net.localFolder.chars, free)) return false;
        std::string temp = std::string(target.chars) + tempSuffix;
        std::uint64_t have = 0;
        {
            platform::File file;
            if (file.openRead(temp.c_str(), platform::Share::readWrite)) file.size(have);
        }
        std::uint64_t need = t.totalSize > have ? t.totalSize - have : 0;
        if (need <= free) return false;
        missingRoom = need - free;
        platform::deleteFile(temp.c_str());
        return true;
    }

    Cycle& cycle_;
    bool waitLogged_ = false;
    std::unordered_map<const UpdateListEntry*, std::uint32_t> counts_;
};

} // namespace

Brought fetchListedFile(Cycle& cycle, const char* name, Str* memory, const UpdateListEntry* entry) {
    NetContext& c = cycle.net;
    if (fetchedPacked(cycle, name)) {
        switch (fetchPacked(cycle, name, memory, entry)) {
        case Packed::done:
            return Brought::done;
        case Packed::giveUp:
            return Brought::failed;
        case Packed::wrongCrc:
            return Brought::wrongCrc;
        case Packed::tryPlain:
            break;
        }
    }
    if (memory) return c.fetchToMemory(name, *memory) ? Brought::done : Brought::failed;

    std::string tempName = std::string(name) + tempSuffix;
    cycle.progress(ProgressKind::fetching, name);
    int fetched = c.fetchToFile(tempName.c_str(), name);
    if (cycle.stopRequested) return Brought::failed;
    // A failed download keeps its temporary file, which the next run resumes.
    if (!fetched || c.errorFlag()) return Brought::failed;
    return entry ? checked(c, std::string(c.localFolder.chars) + tempName, *entry, true)
                 : Brought::done;
}

bool networkListUpdate(Cycle& cycle, Settings& s, bool moreSources) {
    NetContext& c = cycle.net;
    // The anti-virus folder must be there.
    std::uint32_t attributes =
        folderReachable(s.Destination, static_cast<std::uint32_t>(s.ShareTimeout) * 1000u);
    if (attributes == platform::invalidFileAttributes ||
        !(attributes & platform::attributeDirectory)) {
        cycle.log().failure(messageText(message::noDestination), false);
        return false;
    }

    // A server that asked for patience is passed over until its time: a
    // mirror list goes on to the next mirror at once.
    Str sourceBase = fromText(s.Source, true);
    addSeparator(sourceBase);
    if (std::int64_t wait = c.serverWait(sourceBase); wait > 0) {
        logServerWait(cycle.log(), wait, sourceBase.chars);
        return false;
    }

    // The Internet; without it the cycle ends waiting for a retry.
    int available = c.checkInternetWithLimit(s.WaitInet) || cycle.stopRequested;
    if (!cycle.waitForInternet(available != 0)) return true;

    // Open the source.
    Str target = fromText(s.Destination, true);
    addSeparator(target);
    c.localFolder = fromStr(target, true);
    if (!c.openSource(sourceBase)) {
        cycle.log().event(LogKind::connectFailed, "", 0, sourceBase.chars);
        // Why an https source was refused (its certificate, the handshake).
        if (!c.tlsFailure().empty())
            cycle.progress(ProgressKind::connecting, sourceBase.text(),
                           fromStr(c.tlsFailure(), true).text());
        return false;
    }

    // Take the list and install it.
    Str list;
    if (fetchListedFile(cycle, listName, &list) != Brought::done) {
        if (c.http.retryAfter > 0) logServerWait(cycle.log(), c.http.retryAfter, sourceBase.chars);
        if (!moreSources) cycle.log().event(LogKind::fetchFailed, listName, 0, nullptr);
        return false;
    }
    platform::FileTime listTime = c.transfer().lastModified;
    // A list that could not be prepared (a merge past its bound) or written is
    // never walked: its entries would go in unfiltered.
    StagedSet staged(s.Destination);
    if (!installList(cycle, s, list, c.transfer().lastModifiedValid ? &listTime : nullptr,
                     staged)) {
        cycle.log().event(LogKind::fetchFailed, listName, 0, nullptr);
        return false;
    }

    // The report and every accepted entry.
    NetworkFetch fetch(cycle);
    return installListedFiles(cycle, s, list, fetch, &staged);
}
