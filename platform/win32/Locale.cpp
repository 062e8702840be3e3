#include "platform/Locale.h"

#include <windows.h>

namespace platform {

int compareNoCase(const char* a, const char* b, int count) {
    int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, count, b, count);
    return result == 0 ? 2 : result - 2;
}

unsigned char foldCase(unsigned char c) {
    // CharLowerBuffA folds in the system code page, as the comparison above does.
    char ch = static_cast<char>(c);
    CharLowerBuffA(&ch, 1);
    return static_cast<unsigned char>(ch);
}

} // namespace platform
