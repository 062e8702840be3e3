#include "update/list/UpdateListSections.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/CaseFold.h"
#include "core/Lines.h"
#include "core/Text.h"
#include "update/list/ListEditing.h"

namespace {

const char listStart[] = "[DrWebUpdateList]";
const char listEnd[] = "[DrWebUpdateListEnd]";

std::string_view view(const Str& text) {
    return std::string_view(text.chars, static_cast<std::size_t>(text.length));
}

Str toStr(std::string_view text) {
    return fromBytes(text.data(), static_cast<std::int32_t>(text.size()), true);
}

// Walks back over blanks to a line break or the start of the text. In "  [444]" the "[" passes; in
// "+<[Zolk.lst]>x.dll" the "<" before it stops the walk with false.
bool beginsLine(std::string_view text, std::size_t at) {
    while (at > 0) {
        char c = text[--at];
        if (c == '\r' || c == '\n') return true;
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// The next `header` at or after `from` that begins a line.
std::size_t findHeader(std::string_view text, std::string_view header, std::size_t from) {
    for (std::size_t at = text.find(header, from); at != std::string_view::npos;
         at = text.find(header, at + 1))
        if (beginsLine(text, at)) return at;
    return std::string_view::npos;
}

// Sections of text[from, to).
std::vector<SectionSpan> sectionsIn(std::string_view text, std::size_t from, std::size_t to) {
    std::vector<SectionSpan> sections;
    std::size_t open = findSectionStart(text, from);
    while (open != std::string_view::npos && open < to) {
        std::size_t next = findSectionStart(text, open + 1);
        // A section that would run past `to` is cut off there, which keeps the end marker and what
        // follows out of the body's last section.
        std::size_t end = next == std::string_view::npos || next > to ? to : next;
        std::size_t close = text.find(']', open + 1);
        // Without a "]" inside the section, the name runs to the section's end.
        std::size_t nameEnd = close == std::string_view::npos || close > end ? end : close;
        sections.push_back({static_cast<std::int32_t>(open), static_cast<std::int32_t>(end),
                            std::string(text.substr(open + 1, nameEnd - open - 1))});
        open = next == std::string_view::npos || next >= to ? std::string_view::npos : next;
    }
    return sections;
}

// Whether the folded `text` holds `folded`, without folding a copy of it.
bool containsFolded(const CaseFold& fold, std::string_view text, std::string_view folded) {
    for (std::size_t at = 0; at + folded.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < folded.size() && fold(text[at + i]) == static_cast<unsigned char>(folded[i]))
            ++i;
        if (i == folded.size()) return true;
    }
    return false;
}

bool endsInControl(const std::string& text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // control characters.
    return !text.empty() && static_cast<unsigned char>(text.back()) < 0x20;
}

void appendBlock(std::string& out, const Str& block) {
    if (block.length == 0) return;
    // A line break is added only where the text so far doesn't end in one, so a block's header
    // begins a line and can be found again.
    if (!out.empty() && !endsInControl(out)) out += "\r\n";
    out.append(block.chars, static_cast<std::size_t>(block.length));
}

} // namespace

std::size_t findSectionStart(std::string_view text, std::size_t from) {
    return findHeader(text, "[", from);
}

std::vector<SectionSpan> sectionsOf(const Str& text) {
    return sectionsIn(view(text), 0, static_cast<std::size_t>(text.length));
}

bool isVersionSectionName(const std::string& name) {
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        // Leading zeros are passed over until a non-zero digit settles it: "0444" and "444x" are
        // version names, while "000", "info" and an empty name are not.
        if (c != '0') return true;
    }
    return false;
}

Str cutSection(Str& text, const char* name) {
    std::string_view all = view(text);
    // The closing "]" is part of the search, so "44" doesn't find "[444]".
    std::string header = std::string("[") + name + "]";
    std::size_t start = findHeader(all, header, 0);
    if (start == std::string_view::npos) return Str();
    std::size_t end = findSectionStart(all, start + header.size());
    if (end == std::string_view::npos) end = all.size();
    // Both pieces are copied out before `text` is assigned, because `all` points into its old
    // bytes.
    Str section = toStr(all.substr(start, end - start));
    std::string rest(all.substr(0, start));
    rest.append(all.substr(end));
    text = toStr(rest);
    return section;
}

void wrapBareList(Str& text) {
    if (text.length <= 5 || view(text).find('[') != std::string_view::npos) return;
    std::string folded = CaseFold::instance().fold(text);
    std::string version = "999";
    std::size_t from = 0;
    for (;;) {
        std::size_t plus = folded.find("+d", from);
        if (plus == std::string::npos) break;
        // In "+drw44401.vdb" the "+" is at 0, so `at` is 4 and the version is "444".
        // "+drwebase.vdb" has an "e" there, and the search goes on from that place.
        std::size_t at = plus + 4;
        if (at < folded.size() && folded[at] >= '0' && folded[at] <= '9') {
            // The offset was found in the folded text but is used on the original, which relies on
            // folding to keep byte positions.
            version = std::string(view(text).substr(at, 3));
            break;
        }
        from = at;
    }
    std::string wrapped = "[" + version + "]\r\n";
    wrapped.append(text.chars, static_cast<std::size_t>(text.length));
    text = toStr(wrapped);
}

void splitList(Str& text, ListParts& parts) {
    std::string_view all = view(text);
    std::size_t bodyStart = 0;
    std::size_t startLine = findHeader(all, listStart, 0);
    if (startLine == std::string_view::npos) {
        parts.head = fromText("[DrWebUpdateList]\r\n", true);
    } else {
        // Lines between the start line and the next section stay in the head. If no section
        // follows, the whole text is head and the body is empty.
        bodyStart = findSectionStart(all, startLine + std::strlen(listStart));
        if (bodyStart == std::string_view::npos) bodyStart = all.size();
        parts.head = toStr(all.substr(0, bodyStart));
    }
    std::size_t bodyEnd = findHeader(all, listEnd, bodyStart);
    if (bodyEnd == std::string_view::npos) {
        bodyEnd = all.size();
        parts.tail = fromText("\r\n[DrWebUpdateListEnd]", true);
    } else {
        parts.tail = toStr(all.substr(bodyEnd));
    }
    std::string versions;
    std::string extras;
    for (const SectionSpan& s : sectionsIn(all, bodyStart, bodyEnd)) {
        std::string_view section = all.substr(static_cast<std::size_t>(s.start),
                                              static_cast<std::size_t>(s.end - s.start));
        (isVersionSectionName(s.name) ? versions : extras).append(section);
    }
    parts.extras = toStr(extras);
    // Assigned last, since `all` and the sections cut from it point into the old text.
    text = toStr(versions);
}

Str reassembleList(const ListParts& parts, const Str& body, const Str& zolkSection,
                   std::int32_t useZolkLst) {
    const CaseFold& fold = CaseFold::instance();
    LineCollector others;
    LineCollector today;
    const std::string_view all = view(body);
    others.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1,
                   all.size());
    std::string_view line;
    for (const char* p = nextLine(body.chars, line, true); p; p = nextLine(p, line, true)) {
        line = trimmedView(line);
        if (line.empty()) continue;
        (containsFolded(fold, line, "drwtoday.") ? today : others).add(line);
    }
    std::string lines = others.text();
    if (!today.text().empty()) {
        if (!lines.empty()) lines += "\r\n";
        lines += today.text();
    }

    std::string out(parts.head.chars, static_cast<std::size_t>(parts.head.length));
    out += lines;
    appendBlock(out, parts.extras);
    if (useZolkLst == 2) appendBlock(out, zolkSection);
    appendBlock(out, parts.tail);
    if (useZolkLst == 1) appendBlock(out, zolkSection);
    return toStr(out);
}
