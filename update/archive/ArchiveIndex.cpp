#include "update/archive/ArchiveIndex.h"

#include <cctype>
#include <string_view>

#include "core/FileStateCache.h"
#include "core/Paths.h"
#include "platform/Files.h"
#include "update/methods/ListInstall.h"

namespace {

constexpr const char* itemStart = "<li><a href=";
// An item whose "</li>" is not this close runs to the end of its line.
constexpr std::size_t itemWindow = 1000;

std::string_view view(const Str& s) {
    return std::string_view(s.chars, static_cast<std::size_t>(s.length));
}

Str toStr(std::string_view s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

// The text between the last `open` and the last `close`, when both are there
// and the second lies after the first.
// Where an index item gives the archive's MD5 digest ("MD5:" and the digits),
// or null.
const char* digestField(const Str& itemText) {
    return findTextNoCase(itemText.chars, "MD5:");
}

// The text between the last `open` and the last `close`, when both are there
// and the second lies after the first.
bool descriptor(std::string_view text, std::string_view open, char close, std::string_view& out) {
    // In "(a, b: 12)", "(" with ',' gives "a", and ": " with ')' gives "12". When the pair is not
    // found, `out` keeps the caller's value.
    std::size_t a = text.rfind(open);
    std::size_t b = text.rfind(close);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + open.size())
        return false;
    out = text.substr(a + open.size(), b - a - open.size());
    return true;
}

bool descriptorsMatch(std::string_view item, std::string_view old) {
    // The starting values differ on purpose: a descriptor missing from both texts then counts as a
    // mismatch, not as equal.
    std::string_view itemDate = "1", oldDate = "2", itemSize = "1", oldSize = "2";
    descriptor(item, "(", ',', itemDate);
    descriptor(old, "(", ',', oldDate);
    descriptor(item, ": ", ')', itemSize);
    descriptor(old, ": ", ')', oldSize);
    return itemDate == oldDate && itemSize == oldSize;
}

std::string hexDigits(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        // High half first, so byte 0x3F gives "3F"; capitals, because the listed digest is
        // upper-cased before the comparison.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The item text at `start` (where "<li><a href=" begins) and the position the
// scan resumes at.
std::string_view itemTextAt(std::string_view index, std::size_t start, std::size_t& resume) {
    std::string_view window = index.substr(start, itemWindow);
    std::size_t close = window.find("</li>");
    if (close != std::string_view::npos) {
        close += start;
        std::size_t open = index.find("<li>", start);
        // For `<li><a href="a.zip"></li>` at position 0 the close is at 20: the text is positions
        // 4 to 19 and the scan resumes at 25. The search for "<li>" is case-sensitive, so a start
        // tag in capitals falls back to skipping four characters.
        std::size_t from = open != std::string_view::npos && open < close ? open + 4 : start + 4;
        resume = close + 5;
        return index.substr(from, close - from);
    }
    // Without a close in the window the item ends at its line's end and keeps its "<li>"; the
    // blanks and line breaks after it are skipped.
    std::size_t end = index.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = index.size();
    resume = end;
    while (resume < index.size() && static_cast<unsigned char>(index[resume]) <= 0x20)
        ++resume;
    return index.substr(start, end - start);
}

} // namespace

std::int32_t nextIndexItem(const Str& index, std::int32_t from, IndexItem& item,
                           const Str* oldIndex, const char* cacheFolder, int* sizeCheck,
                           FileStateCache* states) {
    std::string_view text = view(index);
    // The search stops at a zero byte, as the text is read as a string.
    text = text.substr(0, std::string_view(index.chars).size());
    while (from >= 0 && static_cast<std::size_t>(from) < text.size()) {
        const char* found = findTextNoCase(index.chars + from, itemStart);
        if (!found) return -1;
        std::size_t start = static_cast<std::size_t>(found - index.chars);
        std::size_t resume = start;
        std::string_view itemText = itemTextAt(text, start, resume);
        from = static_cast<std::int32_t>(resume);

        std::size_t q1 = itemText.find('"');
        std::size_t q2 = q1 == std::string_view::npos ? q1 : itemText.find('"', q1 + 1);
        if (q2 == std::string_view::npos) continue;
        std::string_view href = itemText.substr(q1 + 1, q2 - q1 - 1);
        std::size_t slash = href.find_last_of("\\/");
        std::string_view name = slash == std::string_view::npos ? href : href.substr(slash + 1);
        item.href = toStr(href);
        item.name = toStr(name);
        item.text = toStr(itemText);

        if (oldIndex && cacheFolder) {
            Str local = joinPath(cacheFolder, item.name.chars);
            int r = compareIndexItem(local.chars, item.name, item.text, *oldIndex, states);
            // A digest that matched was taken of the file itself: it is there.
            if (r == 1 && (digestField(item.text) || platform::fileExists(local.chars))) continue;
            if (sizeCheck) *sizeCheck = oldIndex->empty() || r == 3 ? 1 : 0;
        }
        return from;
    }
    return -1;
}

int compareIndexItem(const char* localPath, const Str& name, const Str& itemText,
                     const Str& oldIndex, FileStateCache* states) {
    std::string_view item = view(itemText);
    const char* md5 = digestField(itemText);
    if (md5) {
        std::size_t at = static_cast<std::size_t>(md5 - itemText.chars) + 4;
        while (at < item.size() && item[at] >= 1 && item[at] <= 32)
            ++at;
        std::string listed(item.substr(at, 32));
        for (char& c : listed)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        unsigned char digest[16];
        if (!md5Through(states, localPath, digest)) return 3;
        return hexDigits(digest, 16) == listed ? 1 : 2;
    }
    std::string_view old = view(oldIndex);
    if (old.find(item) != std::string_view::npos) return 1;
    std::size_t at = name.empty() ? std::string_view::npos : old.find(view(name));
    if (at == std::string_view::npos) return 3;
    std::size_t end = old.find_first_of("\r\n", at);
    std::string_view oldLine = old.substr(at, end == std::string_view::npos ? end : end - at);
    return descriptorsMatch(item, oldLine) ? 1 : 2;
}

Str localIndexLine(const char* path) {
    Str line = fromText("<li><a href=\"", true);
    line.appendText(path);
    line.appendText("\"></li>");
    return line;
}
