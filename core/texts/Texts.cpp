#include "core/texts/Texts.h"

void selectLanguage(const char*) {}

int loadText(int, char* buffer, int size) {
    if (size > 0) buffer[0] = 0;
    return 0;
}
