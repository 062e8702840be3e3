/*
 * Turns a list of masks separated by "|" into case-folded patterns once, then tests names against
 * them. Names are folded the same way, because wildcardMatch compares byte for byte. The first
 * mask that fits decides, so the order of the list matters.
 */
#include "update/ListFilterMasks.h"

#include <cstring>

#include "update/ListEntryFold.h"

namespace {

bool isBlank(char c) {
    // The cast keeps bytes from 0x80 up from becoming negative where char is signed and passing
    // for blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string trimmed(std::string text) {
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

// Iterative form of the recursive definition ("*" first tries to match nothing,
// then swallows one more character): only the last "*" needs a back-track
// point, so the cost stays linear in practice where recursion is exponential.
bool wildcardMatch(const char* pattern, const char* text) {
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*text) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starText = text;
        } else if (*pattern && (*pattern == '?' || *pattern == *text)) {
            ++pattern;
            ++text;
        } else if (starPattern) {
            // For "*ab" on "aab" the first "a" fits but the second is no "b", so matching starts
            // again one character later and succeeds.
            pattern = starPattern;
            text = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can match nothing, may be left.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

bool wildcardMatchNoCase(const char* pattern, const char* text) {
    const CaseFold& fold = CaseFold::instance();
    return wildcardMatch(fold.fold(pattern, std::strlen(pattern)).c_str(),
                         fold.fold(text, std::strlen(text)).c_str());
}

MaskList::MaskList(const Str& list, bool withDeletingMasks) {
    const std::string text(list.chars, static_cast<std::size_t>(list.length));
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        std::string item = text.substr(start, bar - start);
        start = bar + 1;

        bool deleting = false;
        // The minus is taken off before the quotes, so one inside quotes belongs to the mask.
        if (withDeletingMasks && !item.empty() && item[0] == '-') {
            deleting = true;
            item.erase(0, 1);
        }
        if (!item.empty() && (item[0] == '"' || item[0] == '\'')) {
            std::size_t close = item.find(item[0], 1);
            // An item whose quote is never closed is dropped; text after a closing quote is
            // ignored.
            if (close == std::string::npos) continue;
            item = item.substr(1, close - 1);
        }
        item = trimmed(item);
        if (item.empty()) continue;
        masks_.push_back({CaseFold::instance().fold(item), deleting});
    }
}

bool MaskList::matches(const Str& name, bool* deleting) const {
    if (masks_.empty()) return false;
    std::string folded = CaseFold::instance().fold(name);
    for (const Mask& mask : masks_) {
        if (wildcardMatch(mask.folded.c_str(), folded.c_str())) {
            // Written only on a match; otherwise the caller's value stays as it was.
            if (deleting) *deleting = mask.deleting;
            return true;
        }
    }
    return false;
}
