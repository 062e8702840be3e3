#pragma once
#include <string>
#include <string_view>

#include "core/Str.h"

// Small text helpers shared by the settings, list and network code.

// A blank: a space or any control character (every byte up to 0x20), as the
// list and settings parsers treat them.
inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The text without blanks at either end.
Str trimmed(const Str& text);
std::string trimmed(std::string_view text);
// The same as a view into `text`.
inline std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The characters of `text`, without copying.
inline std::string_view textView(const Str& text) {
    return std::string_view(text.chars, static_cast<std::size_t>(text.length));
}

// Two characters compared for wildcard matching.
using CharsEqual = bool (*)(char a, char b);
inline bool sameChar(char a, char b) {
    return a == b;
}
// Equal when they differ only in the case of an ASCII letter.
bool sameCharAsciiNoCase(char a, char b);
// Equal without regard to case in the system's code page (CaseFold).
bool sameCharNoCase(char a, char b);

// `text` against `pattern`: "*" any run of characters, "?" exactly one,
// anything else a character that `equal` accepts. Unlike a file-system mask,
// "*.*" needs a dot. Linear in practice: only the last "*" is a back-track
// point, where the recursive definition would be exponential.
bool wildcardMatch(std::string_view pattern, std::string_view text, CharsEqual equal = sameChar);
// The same without regard to case in the system's code page.
inline bool wildcardMatchNoCase(std::string_view pattern, std::string_view text) {
    return wildcardMatch(pattern, text, sameCharNoCase);
}
