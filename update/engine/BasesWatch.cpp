#include "update/engine/BasesWatch.h"

#include <cstring>

#include "core/IsoTime.h"
#include "core/Paths.h"
#include "core/texts/Texts.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/Locale.h"
#include "platform/TextEncoding.h"
#include "update/engine/ProgramVersion.h"
#include "update/log/Log.h"

namespace {

// File times count 100-nanosecond ticks: 24 * 3600 * 10,000,000 = 864,000,000,000 a day.
constexpr platform::FileTime ticksPerDay = 864000000000ull;

// The length test keeps the pointer inside the name and refuses a bare ".vdb"; case does not
// matter, so "A.VDB" counts.
bool hasBaseExtension(const std::string& name) {
    return name.size() > 4 &&
           platform::compareNoCase(name.c_str() + name.size() - 4, ".vdb", 4) == 0;
}

std::optional<platform::FileTime> plausible(const std::optional<platform::FileTime>& time,
                                            platform::FileTime now) {
    if (time && *time <= now + ticksPerDay) return time;
    return std::nullopt;
}

// The local day of `now`, "YYYY-MM-DD".
std::string localDay(platform::FileTime now) {
    return formatIsoTime(now, platform::utcOffsetMinutes(now)).substr(0, 10);
}

std::optional<std::int64_t> daysOf(const BasesAge& age) {
    if (!age.known) return std::nullopt;
    return age.days;
}

// The count and total size of the files a cycle's report names after the
// list's own line, as they lie in `folder` now.
void countInstalled(const std::string& report, const std::string& folder, CycleStatus& status) {
    std::size_t position = report.find("\r\n");
    while (position != std::string::npos) {
        position += 2;
        std::size_t end = report.find("\r\n", position);
        std::string name =
            report.substr(position, end == std::string::npos ? std::string::npos : end - position);
        position = end;
        if (name.empty()) continue;
        ++status.files;
        Str path = fromText(folder.c_str(), true);
        addSeparator(path);
        path.appendText(name.c_str());
        std::uint64_t size = 0;
        if (platform::fileSize(path.text(), size)) status.bytes += size;
    }
}

} // namespace

std::optional<platform::FileTime> newestBaseTime(const char* folder) {
    std::optional<platform::FileTime> newest;
    if (!folder || !folder[0]) return newest;
    platform::listDirectory(folder, [&newest](const platform::DirectoryEntry& entry) {
        if (!entry.isDirectory && hasBaseExtension(entry.name) &&
            (!newest || entry.lastWrite > *newest))
            newest = entry.lastWrite;
        return true;
    });
    return newest;
}

std::optional<platform::FileTime> ageReference(const CycleStatus& status, platform::FileTime now) {
    // An implausible last success does not end the search: the recorded bases time gets the same
    // test before the age counts as not known.
    if (auto success = plausible(status.lastSuccess, now)) return success;
    return plausible(status.basesTime, now);
}

Str staleBasesText(std::int64_t days) {
    std::string text = loadedText(1170) + std::to_string(days) + loadedText(1171);
    return fromText(text.c_str(), true);
}

BasesWatch watchBases(const Settings& settings, platform::FileTime now) {
    BasesWatch watch;
    CycleStatus status = readStatusFile();
    // Without a status file no cycle has run here yet: nothing to tell.
    if (!status.lastAttempt) return watch;
    watch.age = basesAge(now, ageReference(status, now), staleBasesLimit(settings));
    // Must be compared before the next two lines overwrite the old values.
    bool changed = status.stale != watch.age.stale || status.basesAgeDays != daysOf(watch.age);
    status.stale = watch.age.stale;
    status.basesAgeDays = daysOf(watch.age);
    std::string today = localDay(now);
    // Bases that recover and turn stale again on the same local day bring no second warning.
    if (watch.age.stale && status.staleLogged != today) {
        if (settings.loggingEnabled)
            logEventNow(LogKind::text, staleBasesText(watch.age.days).chars, 0, nullptr,
                        settings.LogLimited ? settings.LogLimit : 0);
        status.staleLogged = today;
        watch.announced = true;
        changed = true;
    }
    if (changed) writeStatusFile(status);
    return watch;
}

CycleStatus recordCycleStatus(const CycleRecord& record, const Settings& settings,
                              platform::FileTime now) {
    CycleStatus old = readStatusFile();
    CycleStatus status;
    status.lastAttempt = now;
    // A cycle that did not succeed carries the earlier success forward, so the age keeps growing
    // from it.
    status.lastSuccess = record.result == CycleResult::success ? std::optional(now)
                                                               : plausible(old.lastSuccess, now);
    status.result = record.result;
    status.source = platform::ansiToUtf8(record.source.c_str());
    countInstalled(record.updatedFiles, record.folder, status);
    status.basesTime = status.lastSuccess;
    if (!status.basesTime) status.basesTime = newestBaseTime(record.folder.c_str());
    BasesAge age = basesAge(now, status.basesTime, staleBasesLimit(settings));
    status.basesAgeDays = daysOf(age);
    status.stale = age.stale;
    status.version = programVersionText();
    status.lastError = platform::ansiToUtf8(record.lastError.c_str());
    // Without this, each cycle's new status would forget the warning and the next look would log
    // it again the same day.
    status.staleLogged = old.staleLogged;
    writeStatusFile(status);
    return status;
}
