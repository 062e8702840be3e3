#include "update/list/ListEntry.h"

#include <cstring>
#include <functional>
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

bool borrowsFrom(const Str& part, const char* data, std::size_t size) {
    return !part.owned && part.length > 0 && part.chars >= data && part.chars < data + size;
}

} // namespace

UpdateListEntry::UpdateListEntry(const UpdateListEntry& other) {
    *this = other;
}

UpdateListEntry& UpdateListEntry::operator=(const UpdateListEntry& other) {
    if (this == &other) return *this;
    // The parts as they are (a borrowed one still points into `other`), then
    // those borrowed from other's storage into this copy of it.
    ListEntryParts::operator=(other);
    storage_ = other.storage_;
    rebind(other.storage_.data(), other.storage_.size());
    return *this;
}

std::size_t UpdateListEntry::store(std::string_view part) {
    const char* oldData = storage_.data();
    const std::size_t at = storage_.size();
    storage_.append(part);
    storage_.push_back('\0');
    if (storage_.data() != oldData) rebind(oldData, at);
    return at;
}

void UpdateListEntry::rebind(const char* oldData, std::size_t oldSize) {
    for (Str* part : {&name, &head, &path, &ext})
        if (borrowsFrom(*part, oldData, oldSize))
            *part = Str::borrow(storage_.data() + (part->chars - oldData), part->length);
}

void UpdateListEntry::setPath(std::string_view folder, std::string_view file) {
    const char* oldData = storage_.data();
    const std::size_t at = storage_.size();
    // The file is mostly the entry's own name, which the growth could move.
    const std::less<const char*> before;
    const bool fileInside = !before(file.data(), oldData) && before(file.data(), oldData + at);
    const std::size_t fileAt = fileInside ? static_cast<std::size_t>(file.data() - oldData) : 0;
    storage_.reserve(at + folder.size() + file.size() + 1);
    if (storage_.data() != oldData) rebind(oldData, at);
    if (fileInside) file = std::string_view(storage_.data() + fileAt, file.size());
    storage_.append(folder);
    storage_.append(file);
    storage_.push_back('\0');
    path =
        Str::borrow(storage_.data() + at, static_cast<std::int32_t>(folder.size() + file.size()));
}

int parseEntryLine(const Str& line, UpdateListEntry& entry) {
    return parseEntryLine(textView(line), entry);
}

int parseEntryLine(std::string_view line, UpdateListEntry& entry) {
    // Every part afresh; the storage keeps its room.
    static_cast<ListEntryParts&>(entry) = ListEntryParts();
    entry.storage_.clear();
    // Read in place: a list walk parses every line, and copies of its parts
    // would cost more than the parse.
    const std::string_view t = trimmedView(line);
    const char* s = t.data();
    const auto n = static_cast<std::int32_t>(t.size());

    const char* firstComma =
        static_cast<const char*>(std::memchr(s, ',', static_cast<std::size_t>(n)));
    const auto headLength = firstComma ? static_cast<std::int32_t>(firstComma - s) : n;
    // The parts, with room for all of them, so that no store moves another.
    entry.storage_.reserve(2 * static_cast<std::size_t>(n) + 16);
    const std::size_t headAt =
        entry.store(std::string_view(s, static_cast<std::size_t>(headLength)));
    entry.head = Str::borrow(entry.storage_.data() + headAt, headLength);
    entry.marker = n > 0 ? s[0] : 0;

    std::int32_t i = n > 0 ? 1 : 0;
    if (i < n && s[i] == '<') {
        const char* close = static_cast<const char*>(
            std::memchr(s + i + 1, '>', static_cast<std::size_t>(n - i - 1)));
        if (!close) return 0;
        std::int32_t length = static_cast<std::int32_t>(close - (s + i + 1));
        std::string condition =
            CaseFold::instance().fold(s + i + 1, static_cast<std::size_t>(length));
        if (condition == "wnt")
            entry.osCondition = 1;
        else if (condition == "w95")
            entry.osCondition = 2;
        i = static_cast<std::int32_t>(close - s) + 1;
    }
    std::string macro;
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

    std::string_view pathPart =
        trimmedView(std::string_view(s + i, static_cast<std::size_t>(comma - (s + i))));
    std::string_view pathText = pathPart;
    if (!macro.empty()) {
        macro += pathPart;
        pathText = macro;
    }
    pathText = pathText.substr(0, pathText.find('|'));
    const std::size_t pathAt = entry.store(pathText);
    const char* stored = entry.storage_.data() + pathAt;
    entry.path = Str::borrow(stored, static_cast<std::int32_t>(pathText.size()));
    entry.hasDir = pathText.find('\\') != std::string_view::npos ? 1 : 0;
    const char* name = entry.hasDir ? fileNamePart(stored) : stored;
    // The name is the path's end, zero-terminated with it.
    entry.name = Str::borrow(name, static_cast<std::int32_t>(std::strlen(name)));
    const char* ext = extensionPart(name);
    const std::size_t extLength = std::strlen(ext);
    const std::size_t extAt = entry.store(CaseFold::instance().fold(ext, extLength));
    entry.ext = Str::borrow(entry.storage_.data() + extAt, static_cast<std::int32_t>(extLength));

    const char* crc = comma + 1;
    const char* end = s + n;
    entry.crcPresent = crc < end ? 1 : 0;
    while (crc < end && isBlank(*crc))
        ++crc;
    // The digits end with the trimmed line, whatever follows it in memory.
    char digits[32];
    const std::size_t count = static_cast<std::size_t>(end - crc);
    if (count < sizeof digits) {
        std::memcpy(digits, crc, count);
        digits[count] = 0;
        parseNumber(digits, entry.crc, 16);
    } else {
        const std::string longDigits(crc, end);
        parseNumber(longDigits.c_str(), entry.crc, 16);
    }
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

namespace {
// A CRC-32 as a list writes it: eight upper-case hexadecimal digits at `out`.
void putCrcColumn(char* out, std::uint32_t crc) {
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = static_cast<char>(digitChar(static_cast<int>(crc >> shift & 15)));
}
} // namespace

Str crcColumn(std::uint32_t crc) {
    Str text;
    text.resize(8);
    putCrcColumn(text.chars, crc);
    return text;
}

Str entryLineFor(const Str& name, std::uint32_t crc) {
    // Made in one piece: the archive method makes a line for every entry.
    const std::int32_t blanks = name.length > 13 ? 1 : 13 - name.length;
    Str line;
    line.resize(1 + name.length + 1 + blanks + 8);
    char* at = line.chars;
    *at++ = '+';
    if (name.length > 0) std::memcpy(at, name.chars, static_cast<std::size_t>(name.length));
    at += name.length;
    *at++ = ',';
    std::memset(at, ' ', static_cast<std::size_t>(blanks));
    putCrcColumn(at + blanks, crc);
    return line;
}
