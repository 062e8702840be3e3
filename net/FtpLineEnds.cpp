// Text files: which names count as text, and their line ends. Downloads move
// text files in binary and convert them here; uploads leave it to the server.
#include <cstring>

#include "core/PathParts.h"
#include "net/FtpClient.h"

bool isTextFileName(const Str& name) {
    Str path = fromStr(name, true); // zero-terminated
    const char* extension = extensionPart(path.text());
    char lower[8];
    std::size_t n = std::strlen(extension);
    if (n == 0 || n >= sizeof lower) return false;
    for (std::size_t i = 0; i <= n; ++i) {
        char c = extension[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const char* text : {"lst", "txt", "htm", "html", "shtml"})
        if (std::strcmp(lower, text) == 0) return true;
    return false;
}

void convertLineEnds(Str& text) {
    std::int32_t bare = 0;
    for (std::int32_t i = 0; i < text.length; ++i)
        if (text.chars[i] == '\n' && (i == 0 || text.chars[i - 1] != '\r')) ++bare;
    if (bare == 0) return;
    Str out;
    out.resize(text.length + bare);
    std::int32_t o = 0;
    for (std::int32_t i = 0; i < text.length; ++i) {
        char c = text.chars[i];
        if (c == '\n' && (i == 0 || text.chars[i - 1] != '\r')) out.chars[o++] = '\r';
        out.chars[o++] = c;
    }
    text = std::move(out);
}

int convertFileLineEnds(const char* path) {
    Str text;
    platform::FileTime time = 0;
    if (!text.readFile(path, &time)) return 0;
    convertLineEnds(text);
    return text.writeFile(path, &time);
}
