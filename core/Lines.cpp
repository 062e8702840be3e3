#include "core/Lines.h"

#include <cstring>

const char* nextLine(const char* text, Str& line, bool skipEmpty) {
    std::string_view view;
    const char* next = nextLine(text, view, skipEmpty);
    if (next) line = fromBytes(view.data(), static_cast<std::int32_t>(view.size()), true);
    return next;
}

const char* nextLine(const char* text, std::string_view& line, bool skipEmpty) {
    for (;;) {
        if (!text || *text == 0) return nullptr;
        const char* end = text + std::strcspn(text, "\r\n");
        bool empty = end == text;
        line = std::string_view(text, static_cast<std::size_t>(end - text));
        while (*end && static_cast<unsigned char>(*end) <= 0x20)
            ++end;
        text = end;
        if (!(skipEmpty && empty)) return text;
    }
}

const char* firstToken(Str& token, const char* text) {
    if (*text == '"') {
        const char* close = std::strchr(text + 1, '"');
        if (!close) return nullptr;
        token = fromBytes(text + 1, static_cast<std::int32_t>(close - text - 1), true);
        return close + 1;
    }
    const char* blank = std::strchr(text, ' ');
    const char* end = blank ? blank : text + std::strlen(text);
    token = fromBytes(text, static_cast<std::int32_t>(end - text), true);
    return end;
}

void listItem(Str& item, int index, const char* text, const char* separator) {
    std::size_t separatorLength = std::strlen(separator);
    const char* start = text;
    for (int i = 0; i < index; ++i) {
        // strstr finds an empty separator at once, without moving on, so such a text counts as a
        // single item.
        const char* next = separatorLength ? std::strstr(start, separator) : nullptr;
        if (!next) {
            item.release();
            return;
        }
        start = next + separatorLength;
    }
    if (*start == 0) {
        item.release();
        return;
    }
    const char* end = separatorLength ? std::strstr(start, separator) : nullptr;
    if (!end) end = start + std::strlen(start);
    item = fromBytes(start, static_cast<std::int32_t>(end - start), true);
}
