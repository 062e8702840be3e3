#include "platform/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::string ansiToUtf8(const char* text) {
    std::string out;
    std::size_t left = std::strlen(text);
    // ASCII reads the same in both, and opening a converter loads its module
    // (from disk, on a cold cache).
    std::size_t ascii = 0;
    while (ascii < left && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    if (ascii == left) return std::string(text, left);
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // Without the converter only the ASCII part is certain.
        for (const char* p = text; *p; ++p)
            out += static_cast<unsigned char>(*p) < 0x80 ? *p : '?';
        return out;
    }
    char* in = const_cast<char*>(text);
    char buffer[256];
    while (left > 0) {
        char* next = buffer;
        std::size_t room = sizeof buffer;
        std::size_t done = iconv(converter, &in, &left, &next, &room);
        out.append(buffer, static_cast<std::size_t>(next - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte cp1251 leaves undefined (0x98).
            out += '?';
            ++in;
            --left;
        }
    }
    iconv_close(converter);
    return out;
}

} // namespace platform
