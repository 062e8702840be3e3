/*
 * Folds case through a 256-entry table filled once from the platform's folding, so later folds and
 * comparisons are plain lookups, one byte at a time.
 */
#include "core/CaseFold.h"

#include "platform/Locale.h"

CaseFold::CaseFold() {
    for (int c = 0; c < 256; ++c)
        map_[c] = platform::foldCase(static_cast<unsigned char>(c));
}

const CaseFold& CaseFold::instance() {
    static const CaseFold table;
    return table;
}

std::string CaseFold::fold(const char* text, std::size_t count) const {
    std::string out(text, count);
    // The cast to unsigned char keeps bytes above 127 from becoming negative indexes where char is
    // signed.
    for (char& c : out)
        c = static_cast<char>(map_[static_cast<unsigned char>(c)]);
    return out;
}

// Both buffers must hold count bytes unless an earlier difference ends the loop; a count of 0
// compares equal.
bool CaseFold::equal(const char* a, const char* b, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (map_[static_cast<unsigned char>(a[i])] != map_[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}
