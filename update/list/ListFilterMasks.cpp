/*
 * Splits the setting into masks once, in the constructor, and stores them case-folded, so a lookup
 * has to fold only the name before trying the masks in list order. The first mask that fits
 * decides the answer, so the order of the items matters when a plain and a deleting mask fit the
 * same name.
 */
#include "update/list/ListFilterMasks.h"

#include <cstring>

#include "core/CaseFold.h"
#include "core/Text.h"

MaskList::MaskList(const Str& list, bool withDeletingMasks) {
    const std::string text(list.chars, static_cast<std::size_t>(list.length));
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t bar = text.find('|', start);
        // The last item has no bar after it; ending it at the text's size puts `start` past the
        // end, which stops the loop.
        if (bar == std::string::npos) bar = text.size();
        std::string item = text.substr(start, bar - start);
        start = bar + 1;

        bool deleting = false;
        if (withDeletingMasks && !item.empty() && item[0] == '-') {
            deleting = true;
            item.erase(0, 1);
        }
        if (!item.empty() && (item[0] == '"' || item[0] == '\'')) {
            std::size_t close = item.find(item[0], 1);
            if (close == std::string::npos) continue;
            item = item.substr(1, close - 1);
        }
        item = trimmed(std::string_view(item));
        if (item.empty()) continue;
        masks_.push_back({CaseFold::instance().fold(item), deleting});
    }
}

bool MaskList::matches(const Str& name, bool* deleting) const {
    if (masks_.empty()) return false;
    std::string folded = CaseFold::instance().fold(name);
    for (const Mask& mask : masks_) {
        if (wildcardMatch(mask.folded.c_str(), folded.c_str())) {
            // Written only on a match, so a caller must set its own starting value.
            if (deleting) *deleting = mask.deleting;
            return true;
        }
    }
    return false;
}
