/*
 * Tests a name in one pass, failing at the first forbidden byte; a name such as ".. " fails only
 * after the loop.
 */
#include "libs/nzip/ZipEntryName.h"

bool isSafeZipEntryName(const char* name, std::size_t length) {
    if (!name || length == 0) return false;
    bool onlyDotsAndBlanks = true;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
        if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}
