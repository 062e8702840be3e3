#include "platform/Locale.h"

namespace platform {

namespace {

// cp1251 case folding: ASCII A-Z, Cyrillic А-Я (0xC0-0xDF) to а-я (0xE0-0xFF),
// Ё (0xA8) to ё (0xB8), and the other paired letters of the code page
// (Ђ/ђ, Ѓ/ѓ, Љ/љ, Њ/њ, Ќ/ќ, Ћ/ћ, Џ/џ, Ў/ў, Ј/ј, Ґ/ґ, Є/є, Ї/ї, І/і, Ѕ/ѕ).
struct FoldTable {
    unsigned char map[256];
    constexpr FoldTable() : map() {
        for (int i = 0; i < 256; ++i)
            map[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; ++c)
            map[c] = static_cast<unsigned char>(c + 32);
        for (int c = 0xC0; c <= 0xDF; ++c)
            map[c] = static_cast<unsigned char>(c + 32);
        const unsigned char pairs[][2] = {{0xA8, 0xB8}, {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A},
                                          {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
                                          {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xAA, 0xBA},
                                          {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
        for (const auto& p : pairs)
            map[p[0]] = p[1];
    }
};

constexpr FoldTable foldTable;

} // namespace

unsigned char foldCase(unsigned char c) {
    return foldTable.map[c];
}

int compareNoCase(const char* a, const char* b, int count) {
    if (count < 0) return 2;
    for (int i = 0; i < count; ++i) {
        unsigned char x = foldTable.map[static_cast<unsigned char>(a[i])];
        unsigned char y = foldTable.map[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace platform
