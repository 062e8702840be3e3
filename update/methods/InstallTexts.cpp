#include "update/methods/InstallTexts.h"

#include "core/texts/Texts.h"

std::string installText(InstallText text) {
    char buffer[512];
    loadText(static_cast<int>(text), buffer, sizeof buffer);
    return buffer;
}
