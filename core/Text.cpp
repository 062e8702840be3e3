/*
 * Trims texts and matches wildcard patterns, with the character comparison passed in by the
 * caller.
 */
#include "core/Text.h"

#include "core/CaseFold.h"

Str trimmed(const Str& text) {
    Str out = fromStr(text, true);
    out.trimLeft();
    out.trimRight();
    return out;
}

std::string trimmed(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

bool sameCharAsciiNoCase(char a, char b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(a) == upper(b);
}

bool sameCharNoCase(char a, char b) {
    const CaseFold& fold = CaseFold::instance();
    return fold(a) == fold(b);
}

bool wildcardMatch(std::string_view pattern, std::string_view text, CharsEqual equal) {
    // `starP` and `starT` remember the last "*" and where its run ends in the text. For "a*c" on
    // "abcc" the star first takes nothing, then "b", then "bc", until the final "c" fits the end.
    std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // Tested before `equal`, so a "*" in the text cannot use up the pattern's star as a plain
        // character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || equal(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
