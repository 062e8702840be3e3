#include "core/PathParts.h"

#include <cstring>

const char* fileNamePart(const char* path) {
    // A backslash anywhere wins over any slash.
    const char* slash = std::strrchr(path, '\\');
    if (!slash) slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* extensionPart(const char* path) {
    const char* name = fileNamePart(path);
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name + std::strlen(name);
}

// With a start marker the text is taken from just after its first occurrence;
// with an end marker up to its first occurrence in the rest, else to the end.
// Returns a pointer just after the end marker, or to the terminator.
const char* between(Str& out, const char* text, const char* start, const char* end) {
    const char* from = text;
    if (start) {
        from = std::strstr(text, start);
        if (!from) return nullptr;
        from += std::strlen(start);
    }
    const char* to = from + std::strlen(from);
    const char* next = to;
    if (end) {
        to = std::strstr(from, end);
        if (!to) return nullptr;
        next = to + std::strlen(end);
    }
    out = fromBytes(from, static_cast<std::int32_t>(to - from), true);
    return next;
}
