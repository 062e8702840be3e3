// Downloads: resume from a partial file's trailer, the start of the transfer
// by HTTP, FTP or a file copy, and the body into a file or memory.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/CaseFold.h"
#include "core/Crc32.h"
#include "net/BlockSize.h"
#include "net/BodyFile.h"
#include "net/NetContext.h"
#include "net/ResumeTrailer.h"
#include "net/Url.h"
#include "platform/Files.h"

namespace {

Str joined(const Str& base, const char* name) {
    Str out = fromStr(base, true);
    out.appendText(name);
    return out;
}

} // namespace

Str NetContext::urlOf(const char* name) const {
    if (transport == TransportKind::LocalFile) return joined(baseUrl, name);
    // A name is one file of the opened folder, taken literally: it never
    // reaches into another folder, and a "%" in it is a character, not an
    // escape that the URL's decoding would turn into a separator.
    if (!name || std::strpbrk(name, "/\\")) return Str();
    Str encoded = fromText(name, true);
    percentEncode(encoded);
    return concat(baseUrl, encoded);
}

std::int32_t NetContext::readResumeTrailer(const char* path) {
    if (transport == TransportKind::LocalFile) return 1;
    transfer().resumeOffset = 0;
    transfer().expectedTotal = 0;
    platform::File file;
    if (!file.openRead(path, platform::Share::read)) return 0;
    std::uint64_t size = 0;
    unsigned char trailer[resumeTrailerSize];
    if (!file.size(size) || size <= static_cast<std::uint64_t>(resumeTrailerSize) ||
        !file.seek(size - resumeTrailerSize) ||
        file.read(trailer, sizeof trailer) != static_cast<long long>(sizeof trailer))
        return 0;
    std::uint32_t total = 0, received = 0;
    // A trailer stands right after the data it counts; one anywhere else was
    // not written by a receive (a file that merely ends in such bytes), and
    // resuming from it would write far from the data.
    if (!decodeResumeTrailer(trailer, total, received) || received != size - resumeTrailerSize)
        return 0;
    if (received < total) {
        transfer().expectedTotal = total;
        transfer().resumeOffset = received;
    }
    return 1;
}

std::int32_t NetContext::startDownload(const Str& url) {
    switch (transport) {
    case TransportKind::Http:
        for (;;) {
            if (http.buildRequest(url, RequestKind::get) < 0) return 0;
            if (http.exchange() != 0) return 0;
            TransferState& t = http.transfer;
            // The server resumed a resource whose size is no longer the one
            // recorded in the partial file: start over without a range.
            if (t.sizeKnown && t.position != 0 && t.expectedTotal != 0 &&
                t.expectedTotal != t.totalSize) {
                t.expectedTotal = 0;
                t.resumeOffset = 0;
                http.connection.close();
                continue;
            }
            return 1;
        }
    case TransportKind::Ftp:
        return ftp.ftpStartRetrieve(url);
    case TransportKind::LocalFile:
        localPath = fromStr(url, true);
        return 1;
    }
    return 0;
}

void NetContext::chooseBufferSize() {
    BodyPump& pump = transport == TransportKind::Ftp ? ftp.pump : http.pump;
    pump.bufferSize = chooseBlockSize(transfer().sizeKnown != 0, transfer().totalSize);
}

namespace {

// Folds the kept part of a resumed file, its first `count` bytes, into the
// body's register, reading them once; false when they cannot all be read.
bool checksumKeptPart(BodyFile& body, std::uint64_t count) {
    crc32Begin(body.crc);
    body.crcBytes = 0;
    if (!body.file->seek(0)) return false;
    std::vector<char> block(static_cast<std::size_t>(count < 65536 ? count : 65536));
    while (body.crcBytes < count) {
        std::uint64_t left = count - body.crcBytes;
        std::size_t want = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        long long n = body.file->read(block.data(), want);
        if (n <= 0) return false;
        crc32Update(body.crc, block.data(), static_cast<std::size_t>(n));
        body.crcBytes += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

std::int32_t NetContext::receiveToFile(const char* path) {
    skipped = 0;
    fetchedCrcKnown = false;
    fetchedLeadKnown = false;
    if (skipIfSameSize && transfer().sizeKnown && localSize == transfer().totalSize) {
        closeAll();
        skipped = 1;
        return 1;
    }
    if (transport == TransportKind::LocalFile) {
        Str from = fromStr(localPath, true);
        return platform::copyFile(from.text(), path) ? 1 : 0;
    }
    platform::File file;
    bool fresh = transfer().position == 0;
    bool opened = fresh ? file.create(path) : file.openReadWrite(path, true, platform::Share::none);
    if (!opened) {
        closeAll();
        return 0;
    }
    BodyFile body{&file, transfer().position};
    if (fresh) {
        body.end = 0;
        crc32Begin(body.crc);
        body.crcKnown = true;
    } else {
        // A resumed file: the kept part counts first, then the new bytes.
        body.crcKnown = checksumKeptPart(body, body.offset);
    }
    if (transport == TransportKind::Http)
        http.receiveBody(&body, nullptr);
    else
        ftp.ftpReceive(&body, nullptr);
    if (transfer().lastModifiedValid)
        file.setTimes(transfer().lastModified, transfer().lastModified, transfer().lastModified);
    file.close();
    if (errorFlag()) {
        if (transfer().sizeKnown) return 1; // the part stays, with its trailer
        platform::deleteFile(path);
        return 0;
    }
    if (transport == TransportKind::Ftp && transfer().textMode) {
        convertFileLineEnds(path); // other bytes than those received
    } else if (body.crcKnown && body.crcBytes == body.offset && body.end == body.offset) {
        fetchedCrc = body.crc;
        crc32End(fetchedCrc);
        fetchedCrcKnown = true;
        std::uint64_t whole = body.offset < BodyFile::leadSize ? body.offset : BodyFile::leadSize;
        fetchedLeadKnown = body.leadBytes == whole;
        if (fetchedLeadKnown)
            fetchedLead.assign(reinterpret_cast<const char*>(body.lead), body.leadBytes);
    }
    return 1;
}

std::int32_t NetContext::receiveToMemory(Str& out) {
    out = Str();
    switch (transport) {
    case TransportKind::Http:
        return http.receiveBody(nullptr, &out) < 0 ? 0 : 1;
    case TransportKind::LocalFile: {
        Str from = fromStr(localPath, true);
        return out.readFile(from.text());
    }
    case TransportKind::Ftp:
        if (ftp.ftpReceive(nullptr, &out) != 0) return 0;
        if (transfer().textMode) convertLineEnds(out);
        return 1;
    }
    return 0;
}

void NetContext::planFetches(std::vector<PlannedFetch> plan) {
    plan_ = std::move(plan);
    planNext_ = 0;
    // Which local files are there, from one listing of the folder instead of
    // a look for each (a name in another case counts as there: on Windows it
    // is the same file).
    std::vector<std::string> names;
    if (!platform::listNames(localFolder.text(), names)) {
        for (PlannedFetch& fetch : plan_)
            fetch.absent = !platform::pathExists(joined(localFolder, fetch.local.c_str()).text());
        return;
    }
    const CaseFold& fold = CaseFold::instance();
    std::unordered_set<std::string> present;
    for (const std::string& name : names)
        present.insert(fold.fold(name));
    for (PlannedFetch& fetch : plan_)
        fetch.absent = present.count(fold.fold(fetch.local)) == 0;
}

std::size_t NetContext::plannedFetch(const char* name, const char* remoteName) const {
    // A fetch out of plan (the plain form after a packed one failed, say)
    // is none of them.
    std::size_t window = static_cast<std::size_t>(HttpClient::maxAhead) + 1;
    for (std::size_t i = planNext_; i < plan_.size() && i < planNext_ + window; ++i)
        if (plan_[i].remote == remoteName && plan_[i].local == name) return i;
    return plan_.size();
}

void NetContext::sendPlannedAhead(std::size_t at) {
    if (at < plan_.size()) planNext_ = at + 1;
    // Requests go in batches, when half of those sent ahead are answered:
    // one write for several instead of one per answer.
    std::int32_t sent = http.aheadCount();
    if (sent > HttpClient::maxAhead / 2) return;
    std::size_t room = static_cast<std::size_t>(HttpClient::maxAhead - sent);
    std::vector<Str> urls;
    std::size_t first = planNext_ + static_cast<std::size_t>(sent);
    for (std::size_t i = first; i < plan_.size() && urls.size() < room; ++i) {
        // A partial file's request asks for the rest: it goes in its turn.
        if (!plan_[i].absent) break;
        Str url = urlOf(plan_[i].remote.c_str());
        if (url.empty()) break;
        urls.push_back(std::move(url));
    }
    if (!urls.empty()) http.sendAhead(urls);
}

std::int32_t NetContext::fetchToFile(const char* name, const char* remoteName) {
    fetchedCrcKnown = false;
    fetchedLeadKnown = false;
    Str path = joined(localFolder, name);
    const char* remote = remoteName ? remoteName : name;
    std::size_t planned = plannedFetch(name, remote);
    // A file missing when the plan was made has no part to resume: only this
    // fetch writes it.
    if (planned < plan_.size() && plan_[planned].absent) {
        transfer().resumeOffset = 0;
        transfer().expectedTotal = 0;
    } else {
        readResumeTrailer(path.text());
    }
    Str url = urlOf(remote);
    if (url.empty() || !startDownload(url)) return 0;
    if (transport == TransportKind::Http) sendPlannedAhead(planned);
    chooseBufferSize();
    return receiveToFile(path.text());
}

std::int32_t NetContext::fetchUrlToFile(const Str& url, const char* path) {
    fetchedCrcKnown = false;
    fetchedLeadKnown = false;
    if (!openSource(url)) return 0;
    readResumeTrailer(path);
    if (!startDownload(url)) return 0;
    chooseBufferSize();
    return receiveToFile(path);
}

std::int32_t NetContext::fetchToMemory(const char* name, Str& out) {
    transfer().expectedTotal = 0;
    transfer().resumeOffset = 0;
    Str url = urlOf(name);
    if (url.empty() || !startDownload(url)) return 0;
    chooseBufferSize();
    return receiveToMemory(out);
}

std::int32_t NetContext::fetchUrlToMemory(const Str& url, Str& out) {
    if (!openSource(url)) return 0;
    transfer().expectedTotal = 0;
    transfer().resumeOffset = 0;
    if (!startDownload(url)) return 0;
    chooseBufferSize();
    return receiveToMemory(out);
}
