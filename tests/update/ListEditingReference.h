/*
 * Merges the lines of one update list into another held as a plain std::string. mergeEntryLines
 * works on its own copy of the target and feeds the source line by line to mergeLine, which edits
 * that copy in place; the mode decides whether a hit is replaced, given a new CRC or erased. Every
 * edit shifts the text behind it, so mergeLine searches anew after each one instead of keeping
 * offsets.
 */
#pragma once
// The list editing operations written out step by step over plain text, with a
// locale comparison at every search position: slow, but easy to check against
// the description. Tests hold the indexed implementation to the same results;
// the benchmark measures it as the baseline.
#include <cstdint>
#include <string>

#include "core/Lines.h"
#include "core/Str.h"
#include "update/list/ListEditing.h"
#include "update/list/ListEntry.h"

namespace reference {

inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

inline Str toStr(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

// Where the line reader would continue after the line at `at`.
inline std::size_t nextLineStart(const std::string& text, std::size_t at) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) return text.size();
    // Skips empty lines and the next line's indentation too: for "a\r\n\r\n  b" the result is 7,
    // so erasing up to it leaves no gap.
    while (end < text.size() && isBlank(text[end]))
        ++end;
    return end;
}

inline std::size_t lineEnd(const std::string& text, std::size_t at) {
    std::size_t end = text.find_first_of("\r\n", at);
    return end == std::string::npos ? text.size() : end;
}

inline long findEntryKey(const std::string& text, const std::string& key, std::size_t from) {
    if (key.empty()) return -1;
    for (std::size_t i = from; i + key.size() <= text.size(); ++i) {
        if (compareNoCase(text.data() + i, key.data(), static_cast<std::int32_t>(key.size())) != 0)
            continue;
        std::size_t after = i + key.size();
        // The key must end here, so "+a" matches "+a,1" but not "+ab,1". The character before the
        // hit is not checked, which lets UpdateCrc find a bare name behind its marker.
        if (after == text.size() || isBlank(text[after]) || text[after] == ',' ||
            text[after] == '|')
            return static_cast<long>(i);
    }
    return -1;
}

inline void trimEnd(std::string& text) {
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
}

inline void appendLineUnlessPresent(std::string& list, const std::string& line) {
    if (list.empty()) {
        list = line;
        return;
    }
    if (list == line) return;
    std::string pattern = "\r\n" + line;
    std::size_t hit = list.find(pattern);
    // A hit at offset 0 does not count as present; only a later one prevents the append.
    if (hit == 0) hit = list.find(pattern, 1);
    if (hit == std::string::npos) list += pattern;
}

inline void mergeLine(std::string& target, const std::string& line, MergeMode mode) {
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first]))
        ++first;
    if (mode == MergeMode::AddOrReplace && first < line.size() && line[first] == ';') {
        target += target.empty() ? line : "\r\n" + line;
        return;
    }
    UpdateListEntry e;
    if (!parseEntryLine(toStr(line), e)) return;
    if (mode == MergeMode::UpdateCrc && !e.crcPresent) return;
    std::string name(e.name.chars, static_cast<std::size_t>(e.name.length));
    std::string head(e.head.chars, static_cast<std::size_t>(e.head.length));
    std::string opposite;
    if (mode == MergeMode::AddOrReplace) {
        if (e.marker == '+' || e.marker == '!' || e.marker == '=') opposite = "-" + name;
        if (e.marker == '-') opposite = "+" + name;
    }
    const std::string& key = mode == MergeMode::UpdateCrc ? name : head;
    std::size_t c = 0;
    bool replaced = false;
    for (;;) {
        // Runs before the key search because erasing moves the offsets behind it, and before the
        // break so that it also works when the key is absent: merging "+a,2" into "-a,\r\n+b,1"
        // drops the first line, then appends, giving "+b,1\r\n+a,2".
        if (!opposite.empty()) {
            long at = findEntryKey(target, opposite, c);
            if (at >= 0) {
                std::size_t p = static_cast<std::size_t>(at);
                target.erase(p, nextLineStart(target, p) - p);
                trimEnd(target);
            }
        }
        long found = findEntryKey(target, key, c);
        if (found < 0) break;
        std::size_t h = static_cast<std::size_t>(found);
        std::string replacement;
        if (mode == MergeMode::Remove) {
            target.erase(h, nextLineStart(target, h) - h);
        } else {
            std::size_t end = lineEnd(target, h);
            if (mode == MergeMode::AddOrReplace) {
                replacement = line;
            } else {
                std::string own = target.substr(h, end - h);
                own = own.substr(0, own.find(','));
                trimEnd(own);
                // Pads to a fixed column: an 8-character name gets a comma and 5 blanks, so the
                // CRC starts at offset 14. Names of 12 characters or more get one blank.
                int blanks = 13 - static_cast<int>(own.size());
                Str crc = crcColumn(e.crc);
                replacement = own + "," + std::string(blanks < 1 ? 1 : blanks, ' ') +
                              std::string(crc.chars, static_cast<std::size_t>(crc.length));
            }
            target.replace(h, end - h, replacement);
        }
        trimEnd(target);
        replaced = true;
        // Resuming behind the inserted text keeps the loop finite, since the replacement can
        // contain the key itself. Remove inserts nothing, so the search resumes where the erased
        // line began.
        c = h + replacement.size();
    }
    if (mode == MergeMode::AddOrReplace && !replaced) appendLineUnlessPresent(target, line);
}

inline std::string mergeEntryLines(std::string target, const std::string& source, MergeMode mode) {
    Str src = toStr(source);
    Str line;
    // Later source lines see the edits of earlier ones, so their order matters.
    for (const char* p = nextLine(src.chars, line, true); p; p = nextLine(p, line, true))
        mergeLine(target, std::string(line.chars, static_cast<std::size_t>(line.length)), mode);
    return target;
}

} // namespace reference
