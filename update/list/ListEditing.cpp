#include "update/list/ListEditing.h"

#include <cstring>

#include "core/CaseFold.h"
#include "core/Text.h"
#include "update/list/EditableList.h"
#include "update/list/KeyedEntryList.h"
#include "update/list/ListEntry.h"

namespace {

std::string_view view(const Str& text) {
    return std::string_view(text.chars, static_cast<std::size_t>(text.length));
}

} // namespace

void appendLineUnlessPresent(Str& list, const Str& line) {
    if (list.length == 0) {
        list = fromStr(line, true);
        return;
    }
    if (list.equals(line)) return;
    // Present: the line after a break that does not open the list.
    const std::string_view text = view(list);
    const std::string_view wanted = view(line);
    for (std::size_t at = text.find(wanted, 3); at != std::string_view::npos;
         at = text.find(wanted, at + 1))
        if (text[at - 2] == '\r' && text[at - 1] == '\n') return;
    // The break and the line in one piece: a Str grows by a copy of its text.
    Str grown;
    grown.resize(list.length + 2 + line.length);
    std::memcpy(grown.chars, list.chars, static_cast<std::size_t>(list.length));
    grown.chars[list.length] = '\r';
    grown.chars[list.length + 1] = '\n';
    if (line.length > 0)
        std::memcpy(grown.chars + list.length + 2, line.chars,
                    static_cast<std::size_t>(line.length));
    list = std::move(grown);
}

bool removeLine(Str& list, const char* line) {
    const CaseFold& fold = CaseFold::instance();
    const std::size_t length = std::strlen(line);
    const char* text = list.chars;
    const char* p = text;
    while (*p) {
        const char* start = p;
        const char* end = start + std::strcspn(start, "\r\n");
        const char* next = end;
        // The end test comes first to keep the scan from running past the terminator. An empty
        // line still moves forward here, because its break is blank.
        while (*next && isBlank(*next))
            ++next;
        if (end > start && static_cast<std::size_t>(end - start) == length &&
            fold.equal(start, line, length)) {
            // The line's own break goes with it: removing "B" from "A\r\nB\r\nC" leaves "A\r\nC".
            std::string rest(text, static_cast<std::size_t>(start - text));
            rest.append(next, static_cast<std::size_t>(list.length - (next - text)));
            list = fromBytes(rest.data(), static_cast<std::int32_t>(rest.size()), true);
            return true;
        }
        p = next;
    }
    return false;
}

std::int32_t findEntryKey(const Str& text, const Str& key, std::int32_t from) {
    if (key.length == 0 || from < 0) return -1;
    const CaseFold& fold = CaseFold::instance();
    std::string folded = fold.fold(text);
    std::string foldedKey = fold.fold(key);
    for (std::size_t at = folded.find(foldedKey, static_cast<std::size_t>(from));
         at != std::string::npos; at = folded.find(foldedKey, at + 1)) {
        // Positions in the folded text index the original, so folding must keep the length. For
        // "drw.vdb" in "+DRW.VDB, 1F" the hit is 1 and `after` is 8, the comma.
        std::size_t after = at + foldedKey.size();
        if (after >= folded.size()) return static_cast<std::int32_t>(at);
        char c = text.chars[after];
        if (isBlank(c) || c == ',' || c == '|') return static_cast<std::int32_t>(at);
    }
    return -1;
}

int mergeEntryLines(Str& target, const Str& source, MergeMode mode) {
    EditableList list(target);
    mergeEntryLines(list, source, mode);
    if (list.overflowed()) return 0;
    // Assigned only after the overflow test, which keeps the target intact on failure.
    target = list.text();
    return 1;
}

bool entryDiffers(const Str& list, const char* name, std::uint32_t crc) {
    const CaseFold& fold = CaseFold::instance();
    const std::size_t length = std::strlen(name);
    UpdateListEntry entry;
    for (const char* p = parseEntry(list.chars, entry); p; p = parseEntry(p, entry)) {
        // Equal lengths are required before comparing, so neither name is read past its end. The
        // marker plays no part.
        if (!entry.wellFormed || static_cast<std::size_t>(entry.name.length) != length) continue;
        if (fold.equal(entry.name.chars, name, length)) return entry.crc != crc;
    }
    return true;
}

void LineCollector::reserve(std::size_t lines, std::size_t bytes) {
    shaped_.reserve(lines);
    text_.reserve(bytes);
}

void LineCollector::add(std::string_view line) {
    if (text_.empty()) {
        text_ = line;
        return;
    }
    if (text_ == line) return;
    if (!anyOutOfShape_ && !KeyedEntryList::keyOf(line).empty()) {
        if (!shaped_.insert(line, 0)) return;
    } else {
        if (!anyOutOfShape_) {
            anyOutOfShape_ = true;
            shaped_.forEachKey([this](std::string_view kept) { ordered_.insert(kept); });
            shaped_.clear();
        }
        auto it = ordered_.lower_bound(line);
        if (it != ordered_.end() && it->compare(0, line.size(), line) == 0) return;
        ordered_.emplace(line);
    }
    text_ += "\r\n";
    text_ += line;
}
