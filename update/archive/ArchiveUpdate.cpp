#include "update/archive/ArchiveUpdate.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include "core/Lines.h"
#include "core/Paths.h"
#include "core/SafeName.h"
#include "net/NetContext.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "settings/Settings.h"
#include "update/archive/ArchiveExtraction.h"
#include "update/archive/ArchiveIndex.h"
#include "update/archive/ArchiveUpdateList.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/FollowedAddress.h"
#include "update/cycle/ServerWaitLine.h"
#include "update/list/ListEditing.h"
#include "update/list/ListFilterMasks.h"
#include "update/list/UpdateListVersions.h"
#include "update/log/Log.h"
#include "update/methods/FolderListUpdate.h"
#include "update/methods/ListInstall.h"

namespace {

const char* const indexName = "info.txt";

bool safeName(const Str& name) {
    return isSafeFileName(std::string_view(name.chars, static_cast<std::size_t>(name.length)));
}

// The archives a run leaves alone: unnamed or unsafely named ones, ignored
// ones, other versions, early new versions, and the main base when it is kept.
class ArchiveFilter {
  public:
    explicit ArchiveFilter(const Settings& s) : s_(s), ignore_(s.IgnoreList, true), rules_(s) {}
    bool skips(const Str& name) const {
        if (!safeName(name) || ignore_.matches(name)) return true;
        if (rules_.isOtherVersionArchive(name.chars) || rules_.isEarlyNewVersionArchive(name.chars))
            return true;
        return s_.SkipMainBase && wildcardMatchNoCase("drwebase.*", name.chars);
    }

  private:
    const Settings& s_;
    MaskList ignore_;
    VersionRules rules_;
};

void setSource(Settings& s, const Str& text) {
    storePath(s.Source, text.chars);
}

// The server's folder part of a URL: up to and including its last "/".
Str urlFolder(const Str& url) {
    std::int32_t slash = url.rfind("/");
    return url.substring(0, slash + 1, true);
}

// The URL of an item: its href, resolved against the source folder when it is
// relative, as folder listings write it ("name.zip", "/path/name.zip"). An
// absolute href comes from the index, which is outside input: empty when it
// may not be followed.
Str itemUrl(UpdateLog& log, const Str& href, const char* source) {
    if (href.find("://") >= 0)
        return mayFollowAddress(log, href.chars, isHttpsAddress(source)) ? fromStr(href, true)
                                                                         : Str();
    Str base = fromText(source, true);
    addSeparator(base);
    if (href.length > 0 && href.chars[0] == '/') {
        std::int32_t scheme = base.find("://");
        const char* host = scheme < 0 ? nullptr : std::strchr(base.chars + scheme + 3, '/');
        if (host) base = base.substring(0, static_cast<std::int32_t>(host - base.chars), true);
    }
    base.appendStr(href);
    return base;
}

// `ZipCache` when it names an existing folder, else "zip" in the anti-virus
// folder, created when missing. False when that cannot be created.
bool chooseCacheFolder(const Settings& s, Str& folder) {
    if (!s.ZipCache.empty()) {
        fullPath(folder, s.ZipCache.chars, s.Destination, false);
        if (folder.length > 1 && (folder.chars[folder.length - 1] == platform::pathSeparator()))
            folder.resize(folder.length - 1);
        if (platform::directoryExists(folder.chars)) return true;
    }
    folder = joinPath(s.Destination, "zip");
    return platform::directoryExists(folder.chars) || platform::createDirectory(folder.chars);
}

bool fetchIndexFromServer(NetContext& c, const Settings& s, Str& index, bool* composedUrls) {
    Str base = fromText(s.Source, true);
    addSeparator(base);
    Str urls[3] = {concat(base, Str::borrow(indexName)), fromStr(base, true),
                   base.substring(0, base.length - 1, true)};
    for (int i = 0; i < 3; ++i) {
        index.release();
        if (urls[i].empty() || !c.fetchUrlToMemory(urls[i], index)) continue;
        if (i > 0 && composedUrls) *composedUrls = false;
        return true;
    }
    index.release();
    return false;
}

bool fetchIndexFromFolder(const Settings& s, Str& index) {
    Str base = fromText(s.Source, true);
    addSeparator(base);
    std::vector<std::string> names;
    platform::listDirectory(base.chars, [&](const platform::DirectoryEntry& e) {
        if (!e.isDirectory && matchesMask(e.name.c_str(), "*.zip")) names.push_back(e.name);
        return true;
    });
    // In name order, as the system lists an NTFS folder.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compareNoCase(a.c_str(), b.c_str(), static_cast<std::int32_t>(a.size() + 1)) < 0;
    });
    Str today;
    for (const std::string& name : names) {
        Str line = localIndexLine(concat(base, Str::borrow(name.c_str())).chars);
        appendLineUnlessPresent(findTextNoCase(name.c_str(), "today") ? today : index, line);
    }
    Str line;
    for (const char* p = today.chars; (p = nextLine(p, line, true));)
        appendLineUnlessPresent(index, line);
    return !names.empty();
}

// Download phase: the server's index and the changed archives into the cache.
// False when the run is over (its result in `result`).
bool downloadPhase(Cycle& cycle, Settings& s, bool& composedUrls, Str& freshIndex, Str& cache,
                   bool& result) {
    NetContext& c = cycle.net;
    int available = c.checkInternetWithLimit(s.WaitInet) || cycle.stopRequested;
    if (!cycle.waitForInternet(available != 0)) return result = true, false;
    if (!fetchArchiveIndex(c, s, freshIndex, &composedUrls)) {
        if (c.http.retryAfter > 0) logServerWait(cycle.log(), c.http.retryAfter, s.Source);
        cycle.log().event(LogKind::fetchFailed, indexName, 0, nullptr);
        return result = false, false;
    }
    if (!chooseCacheFolder(s, cache)) return result = false, false;
    cycle.fileStates.trustFolder(cache.chars);
    Str indexCopy = joinPath(cache.chars, indexName);
    Str oldIndex;
    platform::FileTime oldIndexTime = 0;
    const bool haveOldIndex = oldIndex.readFile(indexCopy.chars, &oldIndexTime) != 0;

    ArchiveFilter filter(s);
    bool downloaded = true;
    IndexItem item;
    int sizeCheck = 0;
    for (std::int32_t at = 0; (at = nextIndexItem(freshIndex, at, item, &oldIndex, cache.chars,
                                                  &sizeCheck, &cycle.fileStates)) >= 0;) {
        if (cycle.stopRequested) break;
        if (filter.skips(item.name)) continue;
        cycle.progress(ProgressKind::searching);
        Str url;
        if (composedUrls) {
            url = fromText(s.Source, true);
            addSeparator(url);
            url.appendStr(item.name);
        } else {
            url = itemUrl(cycle.log(), item.href, s.Source);
            if (url.empty()) continue;
        }
        downloaded = downloadArchive(cycle, url, cache.chars, sizeCheck);
        if (!downloaded) break;
    }
    if (cycle.stopRequested) {
        platform::deleteFile(indexCopy.chars);
        return result = true, false;
    }
    // The copy stands for a cache that holds everything it names; one that
    // already holds the text and time is left as it is.
    const platform::FileTime* indexTime =
        c.transfer().lastModifiedValid ? &c.transfer().lastModified : nullptr;
    if (!downloaded)
        platform::deleteFile(indexCopy.chars);
    else if (!haveOldIndex || !oldIndex.equals(freshIndex) ||
             (indexTime && *indexTime != oldIndexTime))
        freshIndex.writeFile(indexCopy.chars, indexTime);
    return true;
}

// The work list and its installation from the work folder, which goes
// afterwards. While the folder may hold files, the list is written there, in
// place of any extracted file of that name, and read back from there. Into a
// folder this run made and left empty it is handed over as it is made: the
// write would be a change of the program's own, after which every installed
// base is looked at again.
bool installFromWorkFolder(Cycle& cycle, Settings& s, const Str& work, Str& lines, bool keyedLines,
                           bool workEmpty) {
    buildArchiveUpdateList(s, lines, keyedLines);
    if (!workEmpty) lines.writeFile(joinPath(work.chars, "drweb32.lst").chars);
    // Made just now: its time says nothing, and an unchanged installed list
    // keeps its own (a distribution by time then sends it no more).
    bool result = folderListUpdate(cycle, s, false, false, false, workEmpty ? &lines : nullptr);
    Str all = joinPath(work.chars, "*.*");
    deleteMatching(all.chars, nullptr);
    platform::removeDirectory(work.chars);
    return result;
}

} // namespace

bool fetchArchiveIndex(NetContext& c, const Settings& s, Str& index, bool* composedUrls) {
    index.release();
    if (looksLikeUrl(s.Source)) return fetchIndexFromServer(c, s, index, composedUrls);
    return fetchIndexFromFolder(s, index);
}

bool downloadArchive(Cycle& cycle, const Str& url, const char* targetFolder, int sizeCheck) {
    NetContext& c = cycle.net;
    std::int32_t slash = url.rfind("/");
    if (slash < 0) return false;
    Str name = url.substring(slash + 1, -1, true);
    // The index is outside input: its last URL part must name a file of the folder.
    if (!safeName(name)) return false;
    Str local;
    fullPath(local, name.chars, targetFolder, false);
    char temp[pathBufferSize];
    if (local.length + static_cast<std::int32_t>(std::strlen(tempSuffix)) >= pathBufferSize)
        return false;
    storePath(temp, local.chars);
    appendTempSuffix(temp);

    platform::File existing;
    std::uint64_t size = 0;
    bool present =
        existing.openRead(local.chars, platform::Share::readWrite) && existing.size(size);
    existing.close();
    c.skipIfSameSize = present ? sizeCheck : 0;
    c.localSize = static_cast<std::uint32_t>(size);
    cycle.progress(ProgressKind::fetchingFrom, name.chars, urlFolder(url).chars);
    int fetched = c.fetchUrlToFile(url, temp);
    c.skipIfSameSize = 0;
    if (cycle.stopRequested) return false;
    if (c.skipped) return true;
    return commitTempFile(temp, fetched && !c.errorFlag() ? 1 : 0) != 0;
}

bool redownloadArchive(Cycle& cycle, const char* archivePath, const Str& freshIndex,
                       const Str& sourceUrl, bool composedUrls) {
    if (sourceUrl.empty()) return false;
    const char* cut = std::strrchr(archivePath, platform::pathSeparator());
    if (!cut) return false;
    Str folder = fromBytes(archivePath, static_cast<std::int32_t>(cut - archivePath), true);
    Str name = fromText(cut + 1, true);
    Str url;
    if (composedUrls) {
        url = fromStr(sourceUrl, true);
        addSeparator(url);
        url.appendStr(name);
    } else {
        std::int32_t at = freshIndex.findNoCase(name.chars);
        if (at < 0) return false;
        while (at > 0 && static_cast<unsigned char>(freshIndex.chars[at - 1]) >= 32)
            --at;
        IndexItem item;
        if (nextIndexItem(freshIndex, at, item) < 0) return false;
        if (item.name.length != name.length ||
            compareNoCase(item.name.chars, name.chars, name.length) != 0)
            return false;
        url = itemUrl(cycle.log(), item.href, sourceUrl.chars);
    }
    return downloadArchive(cycle, url, folder.chars, 0);
}

bool runArchiveUpdate(Cycle& cycle, Settings& s, bool composedUrls) {
    NetContext& c = cycle.net;
    const bool server = looksLikeUrl(s.Source);
    const Str sourceUrl = server ? fromText(s.Source, true) : Str();
    // The unzip library loads on a thread of its own while the server answers.
    // Until get(), that thread alone touches cycle.unzip.
    std::future<bool> unzipLoading;
    if (server) {
        try {
            unzipLoading =
                std::async(std::launch::async, [&unzip = cycle.unzip] { return unzip.load(); });
        } catch (const std::system_error&) {
            // No thread: it loads below, in turn.
        }
    }
    // However the method ends, it leaves the library unloaded, as it did when
    // the load came only before the extraction.
    struct UnzipRelease {
        std::future<bool>& loading;
        UnzipLibrary& unzip;
        ~UnzipRelease() {
            if (loading.valid()) loading.wait();
            unzip.free();
        }
    } release{unzipLoading, cycle.unzip};
    Str freshIndex;
    Str cache;
    if (server) {
        bool result = true;
        if (!downloadPhase(cycle, s, composedUrls, freshIndex, cache, result)) return result;
    } else {
        cache = fromText(s.Source, true);
    }

    // The archives of the cache, and the work folder.
    setSource(s, cache);
    Str localIndex;
    if (!fetchArchiveIndex(c, s, localIndex, nullptr)) return false;
    Str work = joinPath(s.Destination, "unzip");
    // A work folder left by an earlier run may still hold what it extracted.
    bool workEmpty = false;
    if (!platform::directoryExists(work.chars)) workEmpty = platform::createDirectory(work.chars);
    setSource(s, work);

    // Extraction, in index order.
    CollectedEntries collected;
    const bool unzipLoaded = unzipLoading.valid() ? unzipLoading.get() : cycle.unzip.load();
    if (!unzipLoaded) {
        cycle.log().event(LogKind::noUnzipLibrary, "", 0, nullptr);
    } else {
        ArchiveFilter filter(s);
        IndexItem item;
        for (std::int32_t at = 0; (at = nextIndexItem(localIndex, at, item)) >= 0;) {
            if (cycle.stopRequested) break;
            if (item.name.empty()) continue;
            if (server && freshIndex.find(item.name.chars) < 0) continue;
            if (filter.skips(item.name)) continue;
            if (extractChangedEntries(cycle.unzip, item.href.chars, work.chars, collected,
                                      s.Destination, &cycle.fileStates, &workEmpty))
                continue;
            if (redownloadArchive(cycle, item.href.chars, freshIndex, sourceUrl, composedUrls))
                extractChangedEntries(cycle.unzip, item.href.chars, work.chars, collected,
                                      s.Destination, &cycle.fileStates, &workEmpty);
        }
    }

    // Installation of what was extracted; an empty work folder just goes.
    cycle.unzip.free();
    if (cycle.stopRequested) return true;
    Str lines = collected.text();
    if (lines.empty()) {
        platform::removeDirectory(work.chars);
        return true;
    }
    return installFromWorkFolder(cycle, s, work, lines, collected.inShape(), workEmpty);
}
