#pragma once
#include <stdexcept>
#include <string>

// The cp1251 bytes of a UTF-8 text holding ASCII and Russian letters, so that
// tests can state the expected bytes of the program's texts readably. Any
// other character throws: it would be a mistake in the test.
inline std::string cp1251(const char8_t* utf8) {
    std::string out;
    for (const char8_t* p = utf8; *p;) {
        unsigned c = *p++;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if ((c & 0xE0) != 0xC0 || (*p & 0xC0) != 0x80) throw std::invalid_argument("not cp1251");
        unsigned code = ((c & 0x1F) << 6) | (*p++ & 0x3F);
        if (code >= 0x410 && code <= 0x44F)
            out += static_cast<char>(code - 0x410 + 0xC0);
        else if (code == 0x401)
            out += '\xA8'; // Ё
        else if (code == 0x451)
            out += '\xB8'; // ё
        else
            throw std::invalid_argument("not cp1251");
    }
    return out;
}
