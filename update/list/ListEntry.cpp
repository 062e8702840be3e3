/*
 * Splits a list line into its parts and writes lines in the same layout. parseEntry() takes the
 * next line from a text and gives it to parseEntryLine(), which moves an index past marker,
 * condition and macro, then cuts path, name, extension and CRC from the rest. In the other
 * direction, entryLineFor() puts crcColumn() behind the padded name.
 */
#include "update/list/ListEntry.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/Numbers.h"
#include "core/PathParts.h"
#include "core/Text.h"
#include "platform/SystemFolders.h"

namespace {

// The value a "%name%" macro stands for.
std::string macroValue(const char* name, std::int32_t count) {
    std::string folded = CaseFold::instance().fold(name, static_cast<std::size_t>(count));
    if (folded == "sysdir") return platform::systemDirectory();
    if (folded == "windir") return platform::windowsDirectory();
    // An unknown macro stands for its own folded name: "%Foo%\a.sys" gives the path "foo\a.sys".
    return folded;
}

// The text without blanks at either end, in place.
std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

int parseEntryLine(const Str& line, UpdateListEntry& entry) {
    // The early returns below leave later fields untouched, so nothing from an earlier line may
    // remain when a caller reuses the entry.
    entry = UpdateListEntry();
    // Read in place: a list walk parses every line, and copies of its parts
    // would cost more than the parse.
    const std::string_view t = trimmedView(textView(line));
    const char* s = t.data();
    const auto n = static_cast<std::int32_t>(t.size());

    const char* firstComma =
        static_cast<const char*>(std::memchr(s, ',', static_cast<std::size_t>(n)));
    // Head and marker are set before anything can fail, so a malformed line still carries them.
    entry.head = fromBytes(s, firstComma ? static_cast<std::int32_t>(firstComma - s) : n, true);
    entry.marker = n > 0 ? s[0] : 0;

    // The first character is taken as the marker whatever it is. No blanks are skipped after it,
    // so "+ <wnt>" has no condition.
    std::int32_t i = n > 0 ? 1 : 0;
    if (i < n && s[i] == '<') {
        const char* close = static_cast<const char*>(
            std::memchr(s + i + 1, '>', static_cast<std::size_t>(n - i - 1)));
        // Returns with `wellFormed` still 0.
        if (!close) return 0;
        std::int32_t length = static_cast<std::int32_t>(close - (s + i + 1));
        std::string condition =
            CaseFold::instance().fold(s + i + 1, static_cast<std::size_t>(length));
        // Any other condition is accepted and leaves `osCondition` at 0, as if there were none.
        if (condition == "wnt")
            entry.osCondition = 1;
        else if (condition == "w95")
            entry.osCondition = 2;
        i = static_cast<std::int32_t>(close - s) + 1;
    }
    std::string macro;
    // In "+<wnt>%SYSDIR%\a.sys, 1F" the index is 6 here and 14 after the macro, at the backslash.
    if (i < n && s[i] == '%') {
        const char* close = static_cast<const char*>(
            std::memchr(s + i + 1, '%', static_cast<std::size_t>(n - i - 1)));
        if (!close) return 0;
        macro = macroValue(s + i + 1, static_cast<std::int32_t>(close - (s + i + 1)));
        i = static_cast<std::int32_t>(close - s) + 1;
    }
    entry.wellFormed = 1;

    const char* comma =
        static_cast<const char*>(std::memchr(s + i, ',', static_cast<std::size_t>(n - i)));
    if (!comma) return 1; // no path, no name, no CRC

    std::string path = macro;
    path += trimmedView(std::string_view(s + i, static_cast<std::size_t>(comma - (s + i))));
    // The cut comes before the name is taken, so "a.vdb|x" yields the name "a.vdb", and a
    // backslash after the bar does not set `hasDir`.
    std::size_t bar = path.find('|');
    if (bar != std::string::npos) path.resize(bar);
    entry.path = fromBytes(path.data(), static_cast<std::int32_t>(path.size()), true);
    entry.hasDir = path.find('\\') != std::string::npos ? 1 : 0;
    const char* name = entry.hasDir ? fileNamePart(entry.path.chars) : entry.path.chars;
    entry.name = fromText(name, true);
    const char* ext = extensionPart(entry.name.chars);
    entry.ext = fromText(CaseFold::instance().fold(ext, std::strlen(ext)).c_str(), true);

    const char* crc = comma + 1;
    const char* end = s + n;
    // The line is trimmed, so anything after the comma includes a non-blank character. Whether it
    // is a number is not tested: "+a.vdb, zz" also sets the flag.
    entry.crcPresent = crc < end ? 1 : 0;
    while (crc < end && isBlank(*crc))
        ++crc;
    // The digits end with the trimmed line, whatever follows it in memory.
    const std::string digits(crc, end);
    parseNumber(digits.c_str(), entry.crc, 16);
    return 1;
}

const char* parseEntry(const char* text, UpdateListEntry& entry) {
    Str line;
    const char* next = nextLine(text, line, true);
    if (!next) return nullptr;
    // The result is not passed on: a malformed line still returns a position so that the walk
    // continues, and callers must look at `wellFormed`.
    parseEntryLine(line, entry);
    return next;
}

Str crcColumn(std::uint32_t crc) {
    Str text;
    numberToText(crc, text, 16, 8);
    return text;
}

Str entryLineFor(const Str& name, std::uint32_t crc) {
    Str line = fromText("+", true);
    line.appendStr(name);
    line.appendText(",");
    // With the "+" and "," the CRC starts at offset 15 for names of up to 13 characters: "abc.vdb"
    // has 7 and gets 6 blanks. A longer name pushes it right.
    std::int32_t blanks = name.length > 13 ? 1 : 13 - name.length;
    std::string spaces(static_cast<std::size_t>(blanks), ' ');
    line.append(spaces.data(), blanks);
    line.appendStr(crcColumn(crc));
    return line;
}
