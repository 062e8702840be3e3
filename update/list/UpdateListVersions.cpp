#include "update/list/UpdateListVersions.h"

#include <cstring>
#include <string>

#include "core/CaseFold.h"
#include "settings/Settings.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::uint32_t digitsValue(const char* text, int most) {
    std::uint32_t value = 0;
    // Stops at the first character that is no digit, the closing zero included, so a short name
    // isn't read past its end.
    for (int i = 0; i < most && isDigit(text[i]); ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return value;
}

struct NameVersion {
    bool qualifies = false;
    std::uint32_t version = 0;
    bool hasSequence = false;
    std::uint32_t sequence = 0;
};

// The name qualifies when its last "drw" (any case) is at its start and a digit
// follows; the version is up to three digits from there, the sequence number
// up to two digits from the seventh character.
NameVersion nameVersion(const char* name) {
    NameVersion v;
    std::size_t length = std::strlen(name);
    // Folded byte by byte, as the whole name would be: no copy of it.
    const CaseFold& fold = CaseFold::instance();
    if (length < 4 || fold(name[0]) != 'd' || fold(name[1]) != 'r' || fold(name[2]) != 'w' ||
        !isDigit(name[3]))
        return v;
    v.qualifies = true;
    v.version = digitsValue(name + 3, 3);
    if (length > 6 && isDigit(name[6])) {
        v.hasSequence = true;
        v.sequence = digitsValue(name + 6, 2);
    }
    return v;
}

} // namespace

VersionRules::VersionRules(const Settings& settings)
    : saveOldBases_(settings.SaveOldBases != 0), skipFirstBase_(settings.SkipFirstBase != 0),
      skipFirstBefore_(settings.SkipFirstBefore) {
    const Str& text = settings.DrWebVer;
    known_ = text.length > 0 && isDigit(text.chars[0]);
    // Reads the leading digits only, so "444a" counts as 444.
    for (std::int32_t i = 0; known_ && i < text.length && isDigit(text.chars[i]); ++i)
        installed_ = installed_ * 10 + static_cast<std::uint32_t>(text.chars[i] - '0');
}

bool VersionRules::isOtherVersionArchive(const char* name) const {
    if (!known_) return false;
    NameVersion v = nameVersion(name);
    return v.qualifies && v.version != installed_ && !saveOldBases_;
}

bool VersionRules::isEarlyNewVersionArchive(const char* name) const {
    if (!known_ || !skipFirstBase_) return false;
    NameVersion v = nameVersion(name);
    if (!v.qualifies || v.version == installed_) return false;
    // An older version counts as early whether or not old bases are kept; only newer ones depend
    // on that.
    if (v.version < installed_) return true;
    // With 444 installed and a limit of 3, drw45002 is early and drw45003 is not. Comparing as
    // signed 64-bit values keeps a negative limit from turning into a huge one.
    return v.hasSequence && static_cast<std::int64_t>(v.sequence) < skipFirstBefore_ &&
           saveOldBases_;
}

bool isOtherVersionArchive(const Settings& settings, const char* name) {
    return VersionRules(settings).isOtherVersionArchive(name);
}

bool isEarlyNewVersionArchive(const Settings& settings, const char* name) {
    return VersionRules(settings).isEarlyNewVersionArchive(name);
}
